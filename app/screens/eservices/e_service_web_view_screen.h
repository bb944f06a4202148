#pragma once
// A government portal inside the program: the portal screen, signed in as far as a script may
// go, and the pop-up screen for each new window its pages open.
#include <QtWidgets/QWidget>

#include <functional>

#include "models/e_service_credential.h"
#include "screens/eservices/e_service_web_view_state.h"

class QLabel;
class QProgressBar;
class QStackedLayout;
class QToolButton;

namespace orvanta {

// Where the portal downloads plug in: called once by each portal and pop-up screen at its
// construction for that screen's own hooks (its own download state). None set: no downloads.
using PortalDownloadsProvider = std::function<PortalDownloadHooks(QWidget* screen)>;
void setPortalDownloadsProvider(PortalDownloadsProvider provider);

class EServiceWebViewScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit EServiceWebViewScreen(EServiceCredential credential, QWidget* parent = nullptr);
    ~EServiceWebViewScreen() override;

    EServiceWebViewState& state() { return *state_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void refresh();
    void openViewWhenReady();
    void showPopup(int windowId);

    EServiceWebViewState* state_ = nullptr;  // child
    QWidget* body_ = nullptr;
    QStackedLayout* bodyStack_ = nullptr;
    QProgressBar* loadingBar_ = nullptr;
    bool viewAsked_ = false;
};

class EServicePopupWebViewScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit EServicePopupWebViewScreen(int windowId, QWidget* parent = nullptr);
    ~EServicePopupWebViewScreen() override;

    EServicePopupWebViewState& state() { return *state_; }
    // The close button's fixed tooltip.
    static QString closeTooltip();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void openViewWhenReady();
    void closePopup();

    EServicePopupWebViewState* state_ = nullptr;  // child
    QWidget* body_ = nullptr;
    QStackedLayout* bodyStack_ = nullptr;
    QProgressBar* loadingBar_ = nullptr;
    QToolButton* close_ = nullptr;
    bool viewAsked_ = false;
};

}  // namespace orvanta
