#pragma once
// The screen saver's window: a near-black cover with the clock or a quote, and the password card.
// It draws the state and turns keys and clicks into state calls.
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta {

class ScreenSaverState;

class SaverWindow final : public QWidget {
    Q_OBJECT
  public:
    SaverWindow(ScreenSaverState& state, QWidget* covered);

    // Draws the state again.
    void refresh();
    void focusPassword();

    QWidget* card() const { return card_; }
    QLineEdit* passwordField() const { return password_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* clockLabel() const { return clock_; }
    QLabel* quoteLabel() const { return quote_; }
    QPushButton* unlockButton() const { return unlock_; }
    QPushButton* cancelButton() const { return cancel_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void place();

    ScreenSaverState& state_;
    QWidget* content_;
    QLabel* clock_;
    QLabel* pill_;
    QLabel* quote_;
    QLabel* corner_;
    QWidget* card_;
    QLabel* cardName_;
    QLineEdit* password_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* unlock_;
};

}  // namespace orvanta
