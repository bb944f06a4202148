#pragma once
// The whole interface of a window that found all four window slots taken: the title bar, a
// message and a Close button that holds the focus. It comes up before the language is loaded,
// so its texts are English, and it keeps the toolkit's own look.
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace orvanta {

class DesktopTitleBar;

class TooManyWindowsApp final : public QWidget {
    Q_OBJECT
  public:
    // The number of windows the program allows, as the message names it.
    static constexpr const char* kWindowCount = "4";

    explicit TooManyWindowsApp(QWidget* parent = nullptr);

    QPushButton* closeButton() const { return close_; }
    QLabel* titleLabel() const { return title_; }
    DesktopTitleBar* titleBar() const { return titleBar_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    DesktopTitleBar* titleBar_;
    QLabel* title_;
    QPushButton* close_;
};

}  // namespace orvanta
