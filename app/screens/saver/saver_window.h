#pragma once
// The screen saver's window: a near-black cover with the clock or a quote, and the password card.
// It draws the state and turns keys and clicks into state calls. A change between the clock and
// a quote cross-fades, and a new position slides the content there, both over 1.2 seconds.
#include <QtWidgets/QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QVariantAnimation;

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
    QWidget* content() const { return content_; }
    // The picture of the face going away while the next fades in; hidden between changes.
    QLabel* fadingFace() const { return fading_; }
    QVariantAnimation* fadeAnimation() const { return fade_; }
    QPropertyAnimation* slideAnimation() const { return slide_; }

    static constexpr int kChangeMs = 1200;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Puts the content at the state's position: slid there when `slide` and the position
    // changed, else at once.
    void place(bool slide = false);
    // "clock", "quote:<text>", or empty while the card shows.
    QString face() const;
    void crossFadeFrom(const QPixmap& before, const QPoint& at);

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
    QGraphicsOpacityEffect* fadeIn_;
    QLabel* fading_;
    QGraphicsOpacityEffect* fadeOut_;
    QVariantAnimation* fade_;
    QPropertyAnimation* slide_;
    QString shownFace_;
    QPointF shownPosition_;
};

}  // namespace orvanta
