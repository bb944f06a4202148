/*
 * Draws three small icons and puts them on tool buttons that run one shared report action, each
 * with its own kind of output. The constructor settles the colour, takes the icons from a
 * program-wide store that draws them on first use, connects the clicks, then sets the enabled
 * state and the texts. A click reads the action from the member at that moment, so setAction()
 * swaps the routine without new connections. A language change sets the tooltips and accessible
 * names again.
 */
#include "report_output_buttons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <map>
#include <tuple>

#include "language/app_strings.h"

namespace orvanta {

namespace {

enum class OutputGlyph { printer, pdf, table };

// The three fixed icons drawn in one colour on a clear ground, at every size asked for: a
// printer, a page with its corner folded and "PDF", a table of cells.
QIcon outputIcon(OutputGlyph glyph, const QColor& color) {
    QIcon icon;
    // With several pixmaps the icon can pick one that suits the size and screen scale it is
    // painted at, so lines stay sharper than when one drawing is stretched.
    for (const int side : {16, 20, 24, 32, 40}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are laid out on a grid of 16 by 16 units, and u is one unit in pixels. At
        // side 32, u is 2: the pen is 2.6 px wide and the printer's upper paper 16 by 8 px.
        const qreal u = side / 16.0;
        QPen pen(color, 1.3 * u);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (glyph) {
            case OutputGlyph::printer:
                p.drawRect(QRectF(4 * u, 1.5 * u, 8 * u, 4 * u));  // paper in
                p.drawRoundedRect(QRectF(1.5 * u, 5.5 * u, 13 * u, 6 * u), u, u);
                p.drawRect(QRectF(4 * u, 9.5 * u, 8 * u, 5 * u));  // paper out
                break;
            case OutputGlyph::pdf: {
                QPainterPath page;
                page.moveTo(3 * u, 1.5 * u);
                page.lineTo(10 * u, 1.5 * u);
                page.lineTo(13 * u, 4.5 * u);
                page.lineTo(13 * u, 14.5 * u);
                page.lineTo(3 * u, 14.5 * u);
                page.closeSubpath();
                p.drawPath(page);
                p.drawLine(QPointF(10 * u, 1.5 * u), QPointF(10 * u, 4.5 * u));
                p.drawLine(QPointF(10 * u, 4.5 * u), QPointF(13 * u, 4.5 * u));
                QFont f = p.font();
                // The letters are 4.5 units high but at least 5 px: side 16 gives int(4.5) = 4,
                // raised to 5, while side 40 gives int(11.25) = 11.
                f.setPixelSize(qMax(5, int(4.5 * u)));
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRectF(3 * u, 7 * u, 10 * u, 6 * u), Qt::AlignCenter,
                           QStringLiteral("PDF"));
                break;
            }
            case OutputGlyph::table:
                // Two lines each way cut the frame into three by three cells. The top row is 3.5
                // units high and the other two 3.75.
                p.drawRect(QRectF(1.5 * u, 2.5 * u, 13 * u, 11 * u));
                p.drawLine(QPointF(1.5 * u, 6 * u), QPointF(14.5 * u, 6 * u));
                p.drawLine(QPointF(1.5 * u, 9.75 * u), QPointF(14.5 * u, 9.75 * u));
                p.drawLine(QPointF(6 * u, 2.5 * u), QPointF(6 * u, 13.5 * u));
                p.drawLine(QPointF(10.25 * u, 2.5 * u), QPointF(10.25 * u, 13.5 * u));
                break;
        }
        // Painting must end before the icon takes the pixmap, as the painter is still active on it
        // until then.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The icon of `glyph` in `color`, drawn once for the program: every report shows the same
// three. The "PDF" on the page is in the program's font, so a new font draws them again.
QIcon keptOutputIcon(OutputGlyph glyph, const QColor& color) {
    using Key = std::tuple<int, QRgb, QString>;
    // Entries are not removed, so the map holds one icon for each mix of glyph, colour and font
    // met so far. Pixmaps belong to the GUI thread, and so does this map.
    static std::map<Key, QIcon> drawn;
    const Key key{int(glyph), color.rgba(), QFont().key()};
    const auto found = drawn.find(key);
    if (found != drawn.end()) return found->second;
    return drawn.emplace(key, outputIcon(glyph, color)).first->second;
}

}  // namespace

ReportOutputButtons::ReportOutputButtons(Action action, std::optional<QColor> iconColor, QIcon icon,
                                         QString label, QWidget* parent)
    : QWidget(parent),
      action_(std::move(action)),
      iconColor_(std::move(iconColor)),
      icon_(std::move(icon)),
      label_(std::move(label)) {
    setObjectName(QStringLiteral("reportOutputButtons"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Without a given colour the icons take the palette's button text colour as it stands at
    // construction.
    const QColor color = iconColor_.value_or(palette().color(QPalette::ButtonText));
    // Makes one button as a child of this widget and appends it to the row, so the order of the
    // calls below is the order on screen.
    const auto button = [this, row, color](const char* name, OutputGlyph glyph) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(keptOutputIcon(glyph, color));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // A tool button by default takes the focus from Tab but not from a click; StrongFocus
        // allows both.
        b->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(b);
        return b;
    };
    print_ = button("reportOutputPrint", OutputGlyph::printer);
    pdf_ = button("reportOutputPdf", OutputGlyph::pdf);
    excel_ = button("reportOutputExcel", OutputGlyph::table);
    connect(print_, &QToolButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::print, action_); });
    connect(pdf_, &QToolButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::pdf, action_); });
    connect(excel_, &QToolButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::excel, action_); });
    // The member already holds the action; this call brings the enabled state in line with it. The
    // parameter is a copy, so moving it back into the member loses nothing.
    setAction(action_);
    retranslate();
}

void ReportOutputButtons::setAction(Action action) {
    action_ = std::move(action);
    // An action that converts to false disables the three buttons, so a click cannot reach a
    // routine that is not there.
    for (QToolButton* b : {print_, pdf_, excel_}) b->setEnabled(static_cast<bool>(action_));
}

void ReportOutputButtons::retranslate() {
    print_->setToolTip(uiText("rpt_out_print"));
    pdf_->setToolTip(uiText("rpt_out_pdf"));
    excel_->setToolTip(uiText("rpt_out_excel"));
    // The tooltip doubles as the accessible name: an icon button has no text of its own.
    print_->setAccessibleName(print_->toolTip());
    pdf_->setAccessibleName(pdf_->toolTip());
    excel_->setAccessibleName(excel_->toolTip());
}

void ReportOutputButtons::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
