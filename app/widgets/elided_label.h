#pragma once
// One line of text that is cut with an ellipsis when it does not fit; it never asks for more
// room than it gets.
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace orvanta {

class ElidedLabel final : public QWidget {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QColor color_ = Qt::black;
};

}  // namespace orvanta
