#pragma once
// A turning arc that says "working", drawn in the theme's primary colour unless told otherwise.
#include <QtCore/QBasicTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace orvanta {

class CircularProgressIndicator final : public QWidget {
    Q_OBJECT
  public:
    explicit CircularProgressIndicator(int diameter = 36, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setStrokeWidth(qreal width);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QBasicTimer timer_;
    int angle_ = 0;
    QColor color_;
    qreal stroke_;
};

}  // namespace orvanta
