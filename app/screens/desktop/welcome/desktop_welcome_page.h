#pragma once
// The welcome page at the root of the desktop home shell's content area: the product's name and
// greeting, the open company (or none) with its user and company menus, the embedded dashboard
// when the shell gives one (else a picture), and the maker's footer. The menus reach the shell
// through DesktopHomeShell::maybeOf and do nothing outside one.
#include <QtWidgets/QWidget>

#include "screens/desktop/welcome/desktop_welcome_state.h"

class QLabel;
class QMenu;
class QToolButton;

namespace orvanta {

struct MakerContact;

class DesktopWelcomePage final : public QWidget {
    Q_OBJECT
  public:
    // Takes ownership of `dashboard` (may be null); the footer shows `maker`'s contacts.
    DesktopWelcomePage(OpenCompanyRecord company, QWidget* dashboard, const MakerContact& maker,
                       QWidget* parent = nullptr);

    const DesktopWelcomeState& state() const { return state_; }
    const OpenCompanyRecord& company() const { return state_.company(); }
    QWidget* dashboard() const { return dashboard_; }
    // The parts the page is made of; null where they are not shown.
    QWidget* greeting() const { return greeting_; }
    QWidget* topRightBar() const { return topRight_; }
    QToolButton* userButton() const { return userButton_; }
    QToolButton* companyButton() const { return companyButton_; }
    QMenu* userMenu() const { return userMenu_; }
    QMenu* companyMenu() const { return companyMenu_; }
    QLabel* pictureLabel() const { return picture_; }
    QWidget* footer() const { return footer_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* buildGreeting();
    QWidget* buildTopRight();
    QWidget* buildFooter(const MakerContact& maker);
    void place();
    void retranslate();
    void popUp(QMenu* menu, QToolButton* button, int below);

    DesktopWelcomeState state_;
    QWidget* dashboard_;
    QWidget* area_ = nullptr;
    QWidget* greeting_ = nullptr;
    QWidget* topRight_ = nullptr;
    QToolButton* userButton_ = nullptr;
    QToolButton* companyButton_ = nullptr;
    QMenu* userMenu_ = nullptr;
    QMenu* companyMenu_ = nullptr;
    QLabel* picture_ = nullptr;
    QWidget* footer_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* welcome_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* cardCaption_ = nullptr;
    QLabel* barCaption_ = nullptr;
};

}  // namespace orvanta
