#include "widgets/wrapped_text.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace orvanta {

namespace {

// Resizes its window to the height its layout asks at the window's width whenever the window
// is shown or resized or its layout is asked to change (a text set anew), before the window's
// own handler runs (a dialog then centres itself on the height it is shown at).
class TextHeightKeeper final : public QObject {
  public:
    explicit TextHeightKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
             event->type() == QEvent::LayoutRequest))
            fit();
        return false;
    }

  private:
    void fit() {
        // A window not shown yet takes a resize as pending and sends it to nobody: its layout
        // would keep the old height. The first fit is at its Show.
        if (!window_->isVisible()) return;
        QLayout* layout = window_->layout();
        if (!layout || !layout->hasHeightForWidth()) return;
        const int needed = std::max(layout->totalHeightForWidth(window_->width()),
                                    layout->totalMinimumSize().height());
        if (window_->minimumHeight() != needed) window_->setMinimumHeight(needed);
        if (window_->height() < needed) window_->resize(window_->width(), needed);
    }

    QWidget* window_;
};

}  // namespace

WrappedText::WrappedText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

int WrappedText::heightForWidth(int width) const {
    const int drawn = QLabel::heightForWidth(width);
    if (text().isEmpty()) return drawn;
    // The plain layout as the label itself measures a text it does not let select: the
    // contents margins and the margin on both sides, and no centring (it rounds by half a
    // pixel).
    const QMargins around = contentsMargins();
    const int room = std::max(0, width - around.left() - around.right() - 2 * margin());
    const int flags = (QStyle::visualAlignment(layoutDirection(), alignment()) &
                       ~(Qt::AlignVCenter | Qt::AlignHCenter)) |
                      Qt::TextWordWrap;
    const int plain = fontMetrics().boundingRect(0, 0, room, 1 << 20, flags, text()).height() +
                      around.top() + around.bottom() + 2 * margin();
    return std::max(drawn, plain);
}

void keepTextHeight(QWidget* window) {
    new TextHeightKeeper(window);
}

}  // namespace orvanta
