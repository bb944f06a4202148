#pragma once
// The first screen of a new installation: the terms of service and privacy policy, a tick box
// and Next. Next stores the acceptance and puts the desktop home shell in this screen's place.
#include <QtWidgets/QWidget>

#include "screens/desktop/desktop_sources.h"
#include "screens/shell/desktop_terms_state.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace orvanta {

class CircularProgressIndicator;

class DesktopTermsScreen final : public QWidget {
    Q_OBJECT
  public:
    // Stores the acceptance in the preferences of `sources` and hands them on to the shell.
    explicit DesktopTermsScreen(DesktopSources sources, QWidget* parent = nullptr);

    const DesktopTermsState& state() const { return state_; }
    QCheckBox* tickBox() const { return tick_; }
    QLabel* tickLabel() const { return tickLabel_; }
    QPushButton* nextButton() const { return next_; }
    QTextBrowser* termsView() const { return text_; }

    // A press on Next: nothing unless it is enabled; then saving starts, the acceptance is
    // stored and the home shell replaces this screen in its navigator.
    void pressNext();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void retranslate();
    void refresh();
    void fillTerms(const TermsText& terms);

    DesktopSources sources_;
    DesktopTermsState state_;
    bool focusTaken_ = false;
    QWidget* column_;
    QLabel* heading_;
    QLabel* subheading_;
    QTextBrowser* text_;
    QCheckBox* tick_;
    QLabel* tickLabel_;
    QPushButton* next_;
    CircularProgressIndicator* nextProgress_;
};

}  // namespace orvanta
