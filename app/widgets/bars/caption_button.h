#pragma once
// One caption button of the program's own title bar: 52 x 44 px, a white icon, a highlight
// while the pointer is over it.
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "widgets/icons/line_icon.h"

namespace orvanta {

class CaptionButton final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 52;
    static constexpr int kHeight = 44;

    // `hoverColor` empty: white at 15 % opacity.
    CaptionButton(LineIcon icon, std::function<void()> onTap, std::optional<QColor> hoverColor,
                  int iconSize, QWidget* parent = nullptr);

    void setIcon(LineIcon icon, int iconSize);
    LineIcon icon() const { return icon_; }
    int iconSize() const { return iconSize_; }
    bool isHovered() const { return hovered_; }
    // The background drawn now: the hover colour while hovered, else transparent.
    QColor background() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    LineIcon icon_;
    std::function<void()> onTap_;
    std::optional<QColor> hoverColor_;
    int iconSize_;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace orvanta
