#pragma once
// The application root: installs the theme and shows, on every screen, the program's title bar
// above the root navigator, whose first page is the entry gate.
#include <QtWidgets/QWidget>

namespace orvanta {

class DesktopTitleBar;
struct DesktopSources;
class NavigatorStack;

class MyApp final : public QWidget {
    Q_OBJECT
  public:
    // Hands `sources` to the entry gate, and their preferences and books to the screen saver.
    explicit MyApp(const DesktopSources& sources, QWidget* parent = nullptr);

    NavigatorStack* navigator() const { return navigator_; }
    DesktopTitleBar* titleBar() const { return titleBar_; }

    // Looks every text up again in the current language: every widget of the program gets a
    // LanguageChange event. The navigation stack stays as it is.
    static void rebuildTexts();

  private:
    DesktopTitleBar* titleBar_;
    NavigatorStack* navigator_;
};

}  // namespace orvanta
