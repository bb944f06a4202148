/*
 * Shows a menu tree as a panel with a coloured heading above a scrolling list of rows. The model
 * holds the rows, the highlight and the expanded branches; the list widget only paints them and
 * reports the mouse. Mouse and keys both change the model first, then refresh() measures and
 * repaints the list, and only then is a chosen leaf passed to the callback. Painting, hit testing
 * and sizing all take their positions from the model's rowTop and contentHeight plus the same
 * padding, so these must change together.
 */
#include "screens/desktop/menu/desktop_flyout_menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace orvanta {

namespace {
constexpr QRgb kPanel = 0xFF0F2F6B;
constexpr QRgb kHighlight = 0xFF2F80FF;
// Used for both the heading label and sizeHint(), which must agree or the list gets too little
// room.
constexpr int kHeadingHeight = 44;

// Keys without a meaning here become `other` and still go to the model, which alone decides
// whether a key was handled.
FlyoutModel::Key keyOf(int key) {
    switch (key) {
        case Qt::Key_Escape:
            return FlyoutModel::Key::escape;
        case Qt::Key_Down:
            return FlyoutModel::Key::down;
        case Qt::Key_Up:
            return FlyoutModel::Key::up;
        case Qt::Key_Home:
            return FlyoutModel::Key::home;
        case Qt::Key_End:
            return FlyoutModel::Key::end;
        case Qt::Key_Right:
            return FlyoutModel::Key::right;
        case Qt::Key_Left:
            return FlyoutModel::Key::left;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            return FlyoutModel::Key::activate;
        default:
            return FlyoutModel::Key::other;
    }
}
}  // namespace

// The rows, drawn from the model.
class FlyoutRowList final : public QWidget {
  public:
    explicit FlyoutRowList(DesktopFlyoutMenu* menu) : QWidget(menu), menu_(menu) {
        setObjectName(QStringLiteral("flyoutRows"));
        // Without tracking, Qt sends move events only while a button is down, and hovering would
        // not move the highlight.
        setMouseTracking(true);
    }
    // The height covers every visible row and the padding above and below; the menu uses it as the
    // list's minimum height and in its own size hint.
    QSize sizeHint() const override {
        const auto rows = menu_->model_.visible();
        return {280, menu_->model_.contentHeight(rows) + 2 * DesktopFlyoutMenu::kListPadding};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const FlyoutModel& m = menu_->model_;
        const auto rows = m.visible();
        const int h = m.highlight();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const int top = DesktopFlyoutMenu::kListPadding + m.rowTop(rows, i);
            // The line lies in the gap above the row, so it is placed relative to the row's top
            // and outside its box.
            if (m.hasSeparator(rows, i)) {
                p.fillRect(QRect(14, top - FlyoutModel::kSeparatorHeight / 2 - 1, width() - 28, 1),
                           QColor(255, 255, 255, 40));
            }
            const FlyoutModel::Row& row = rows[i];
            const QRect box(6, top, width() - 12, FlyoutModel::kRowHeight);
            const bool lit = i == h;
            if (lit) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgba(kHighlight));
                p.drawRoundedRect(box, 6, 6);
            }
            QColor ink = Qt::white;
            // The highlight comes before the enabled state: a lit row has full ink even when
            // disabled, otherwise 0.9 or 0.35.
            ink.setAlphaF(lit ? 1.0 : row.node->enabled ? 0.9 : 0.35);
            // Each level moves the row 20 pixels in. At depth 2 the icon starts at 54 and the text
            // at 80, which leaves 184 pixels of text in a list 280 wide.
            const int indent = 14 + 20 * row.depth;
            const QRect icon(indent, top, 20, FlyoutModel::kRowHeight);
            p.setPen(QPen(ink, 1.6));
            p.setBrush(Qt::NoBrush);
            const QPointF c = QRectF(icon).center();
            // A branch has a chevron, down when expanded and right when collapsed. A leaf has a
            // small circle, or a filled triangle while it is lit.
            if (row.node->isBranch()) {
                QPainterPath chevron;
                if (m.isExpanded(row.node)) {
                    chevron.moveTo(c + QPointF(-5, -2.5));
                    chevron.lineTo(c + QPointF(0, 2.5));
                    chevron.lineTo(c + QPointF(5, -2.5));
                } else {
                    chevron.moveTo(c + QPointF(-2.5, -5));
                    chevron.lineTo(c + QPointF(2.5, 0));
                    chevron.lineTo(c + QPointF(-2.5, 5));
                }
                p.drawPath(chevron);
            } else if (lit) {
                QPainterPath play;
                play.moveTo(c + QPointF(-4, -5));
                play.lineTo(c + QPointF(5, 0));
                play.lineTo(c + QPointF(-4, 5));
                play.closeSubpath();
                p.fillPath(play, ink);
            } else {
                p.drawEllipse(c, 3.5, 3.5);
            }
            QFont f = font();
            f.setPixelSize(14);
            f.setWeight(row.depth == 0 ? QFont::Bold : QFont::Medium);
            f.setItalic(row.node->isBranch());
            p.setFont(f);
            p.setPen(ink);
            const QRect text(indent + 26, top, width() - indent - 26 - 16, FlyoutModel::kRowHeight);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(f).elidedText(row.node->text(), Qt::ElideRight, text.width()));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The row is -1 between and outside the rows, so it is tested before it is used as an
        // index; hover() ignores it too.
        const int row = menu_->rowAt(event->position().toPoint());
        const auto rows = menu_->model_.visible();
        setCursor(row >= 0 && rows[row].node->enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        menu_->hover(row);
    }
    // Acts on the press, without waiting for the release.
    void mousePressEvent(QMouseEvent* event) override {
        const int row = menu_->rowAt(event->position().toPoint());
        if (row >= 0) menu_->tapRow(row);
    }

  private:
    // Not owned: the list lives in the menu's widget tree and is destroyed with it.
    DesktopFlyoutMenu* menu_;
};

// The model is built in the initialiser list because the list widget's size hint, asked for in the
// body, already reads it.
DesktopFlyoutMenu::DesktopFlyoutMenu(QString title, QRgb accentColor,
                                     std::vector<MenuNodePtr> nodes,
                                     std::function<void(const MenuNodePtr&)> onActivate,
                                     std::function<void(bool)> onClose, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      accent_(accentColor),
      model_(std::move(nodes)),
      onActivate_(std::move(onActivate)),
      onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("DesktopFlyoutMenu"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    heading_ = new QLabel(title_, this);
    heading_->setObjectName(QStringLiteral("flyoutHeading"));
    heading_->setFixedHeight(kHeadingHeight);
    heading_->setContentsMargins(16, 0, 16, 0);
    heading_->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; font-size: 15px; background: %1; "
                       "border-top-left-radius: 12px; border-top-right-radius: 12px;")
            .arg(QColor::fromRgba(accent_).name()));
    column->addWidget(heading_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("flyoutScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, while its minimum height makes the area scroll when
    // the rows do not fit.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the keyboard focus on the menu itself, whose keyPressEvent does the navigation.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    // The scroll area and rows stay transparent so that the rounded panel of paintEvent shows
    // through. "#flyoutRows" must match the object name the list gives itself.
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, #flyoutRows { background: transparent; }"));
    list_ = new FlyoutRowList(this);
    list_->setAutoFillBackground(false);
    list_->setMinimumHeight(list_->sizeHint().height());
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);
}

void DesktopFlyoutMenu::setNodes(std::vector<MenuNodePtr> nodes) {
    model_.setNodes(std::move(nodes));
    refresh();
}

QSize DesktopFlyoutMenu::sizeHint() const {
    return {300, kHeadingHeight + list_->sizeHint().height()};
}

int DesktopFlyoutMenu::scrollOffset() const {
    return scroll_->verticalScrollBar()->value();
}
int DesktopFlyoutMenu::viewportHeight() const {
    return scroll_->viewport()->height();
}

// Compares only the height, in the list's own coordinates, with the full row height. Padding and
// separator gaps belong to no row and give -1.
int DesktopFlyoutMenu::rowAt(const QPoint& listPos) const {
    const auto rows = model_.visible();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int top = kListPadding + model_.rowTop(rows, i);
        if (listPos.y() >= top && listPos.y() < top + FlyoutModel::kRowHeight) return i;
    }
    return -1;
}

// Leaving the rows keeps the last highlight, so the arrow keys can go on from there. Moving within
// the same row causes no repaint.
void DesktopFlyoutMenu::hover(int row) {
    if (row < 0 || row == model_.highlight()) return;
    model_.setHighlight(row);
    list_->update();
}

// Takes the focus as well, so that keys pressed after a click reach the menu.
void DesktopFlyoutMenu::tapRow(int row) {
    model_.setHighlight(row);
    setFocus();
    const auto rows = model_.visible();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    QPointer<DesktopFlyoutMenu> self(this);
    // `rows` was taken before this call, which may change what is visible, so `row` must not be
    // used as an index into a newer list. A null result means there is no leaf to report, but the
    // list is refreshed either way.
    const MenuNodePtr leaf = model_.activate(rows[row].node);
    refresh();
    if (leaf && onActivate_) onActivate_(leaf);
}

// Needed after each change that may add or remove rows. The signal goes out last, when the size
// hint and the list already match the new rows.
void DesktopFlyoutMenu::refresh() {
    // The list never shrinks below its rows, so the scroll area scrolls instead.
    list_->setMinimumHeight(list_->sizeHint().height());
    list_->updateGeometry();
    list_->adjustSize();
    updateGeometry();
    list_->update();
    Q_EMIT rowsChanged();
}

void DesktopFlyoutMenu::ensureVisible() {
    // A hidden or still flat viewport has no height to compute an offset from.
    if (!scroll_->viewport()->isVisible() || viewportHeight() <= 0) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A scroll bar clamps its value to its present range, so this must run after the list has its
    // new height, or a newly opened last row could stay out of reach.
    bar->setValue(model_.scrollOffsetFor(bar->value(), viewportHeight()));
}

void DesktopFlyoutMenu::keyPressEvent(QKeyEvent* event) {
    const FlyoutModel::KeyResult r = model_.key(keyOf(event->key()), event->isAutoRepeat());
    if (!r.handled) {
        // When the owner is the parent, ignoring the event is enough, as Qt then offers the key to
        // the parent widget.
        if (keyOwner_ && keyOwner_ != parentWidget()) {
            // Sent on to the owner, from where it travels up as from here; not on to our
            // parent as well.
            QCoreApplication::sendEvent(keyOwner_, event);
            event->accept();
            return;
        }
        event->ignore();  // travels on to the owner
        return;
    }
    event->accept();
    QPointer<DesktopFlyoutMenu> self(this);
    // Runs for every handled key, also one that only moves the highlight, since the rows must be
    // repainted in any case.
    refresh();
    // After the next frame, once the list has its new height.
    QTimer::singleShot(0, this, [self]() {
        if (self) self->ensureVisible();
    });
    // Closing goes before activation, and nothing of the menu is used after either callback.
    if (r.close) {
        if (onClose_) onClose_(true);
        return;
    }
    if (r.activated && onActivate_) onActivate_(r.activated);
}

void DesktopFlyoutMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<DesktopFlyoutMenu> self(this);
    // The focus is taken once the show event has been dealt with; by then the menu may be hidden
    // again or gone, hence both tests.
    QTimer::singleShot(0, this, [self]() {
        if (self && self->isVisible()) self->setFocus();
    });
}

void DesktopFlyoutMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kPanel));
    // The radius equals that of the heading's upper corners in its style sheet; a different one
    // would let the corners stand apart.
    p.drawRoundedRect(rect(), 12, 12);
}

void DesktopFlyoutMenu::changeEvent(QEvent* event) {
    // The rows ask their nodes for the text at each paint, so a repaint is enough to show them in
    // the new language.
    if (event->type() == QEvent::LanguageChange) list_->update();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
