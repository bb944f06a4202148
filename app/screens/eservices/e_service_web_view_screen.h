#pragma once
// A government portal inside the program: the portal screen, signed in as far as a script may
// go, and the pop-up screen for each new window its pages open.
#include <QtWidgets/QWidget>

#include <functional>

#include "models/e_service_credential.h"
#include "screens/eservices/e_service_web_view_state.h"

class QBoxLayout;
class QLabel;
class QProgressBar;
class QStackedLayout;
class QToolButton;

namespace orvanta {

// One portal or pop-up screen as its downloads see it.
struct PortalDownloadsSite {
    QWidget* screen = nullptr;      // the downloads live as long as it
    PortalViewState* view = nullptr;  // the screen's view, a child of the screen
    bool popup = false;
    // Shows an outcome in the screen's notice strip, green or red.
    std::function<void(const QString& text, bool success)> showNotice;
};

// Where the portal downloads plug in: called once by each portal and pop-up screen at its
// construction for that screen's own hooks (its own download state). None set: no downloads.
using PortalDownloadsProvider = std::function<PortalDownloadHooks(const PortalDownloadsSite&)>;
void setPortalDownloadsProvider(PortalDownloadsProvider provider);

// The notice strip under a portal page: the page covers whatever lies beneath it, so the
// screen's own strip shows the outcome of its downloads, for NoticeBar::kShowMs.
class PortalNoticeStrip;

// What the portal screen and its pop-ups share: the running bar, the body the web view lies
// over (it follows the body's size and place and shows only while the screen does) and the
// notice strip.
class PortalScreen : public QWidget {
  public:
    // The text of the notice strip now (empty when none is shown).
    QString noticeText() const;

  protected:
    explicit PortalScreen(QWidget* parent) : QWidget(parent) {}
    // Adds the bar, the body (named `bodyName`) and the strip to `column`, and ties them to
    // `view`, a child of this screen.
    void addPortalBody(QBoxLayout* column, PortalViewState* view, const QString& bodyName,
                       bool popup);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void openViewWhenReady();

    PortalViewState* view_ = nullptr;
    PortalNoticeStrip* notice_ = nullptr;
    QWidget* body_ = nullptr;
    QStackedLayout* bodyStack_ = nullptr;
    QProgressBar* loadingBar_ = nullptr;
    bool viewAsked_ = false;
};

class EServiceWebViewScreen final : public PortalScreen {
    Q_OBJECT

  public:
    explicit EServiceWebViewScreen(EServiceCredential credential, QWidget* parent = nullptr);
    ~EServiceWebViewScreen() override;

    EServiceWebViewState& state() { return *state_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showPopup(int windowId);

    EServiceWebViewState* state_ = nullptr;  // child
};

class EServicePopupWebViewScreen final : public PortalScreen {
    Q_OBJECT

  public:
    explicit EServicePopupWebViewScreen(int windowId, QWidget* parent = nullptr);
    ~EServicePopupWebViewScreen() override;

    EServicePopupWebViewState& state() { return *state_; }
    // The close button's fixed tooltip.
    static QString closeTooltip();

  private:
    void closePopup();

    EServicePopupWebViewState* state_ = nullptr;  // child
    QToolButton* close_ = nullptr;
};

}  // namespace orvanta
