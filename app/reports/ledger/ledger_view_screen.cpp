/*
 * Builds the statement page as a column of strips around one list view and keeps it in step with
 * its state, which does the reading and the sums. Keys, clicks and buttons become calls on the
 * state; the state answers with its changed signal, and redraw then copies everything it shows
 * back into the widgets. The delegate draws straight from the state's lines by row number, so the
 * model's rows have to be made again when those lines are replaced. Event filters on the list and
 * its viewport take the keys and the mouse before the list view does. The first load starts at the
 * end of the constructor, once every widget that redraw touches exists.
 */
#include "reports/ledger/ledger_view_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "navigation/read_again_on_save.h"
#include "reports/ledger/ledger_bottom_panel.h"
#include "reports/ledger/ledger_view_lines.h"
#include "services/reports/ledger_report_helper.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/buttons/report_output_buttons.h"
#include "widgets/elided_label.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/style_icon.h"

namespace orvanta {

namespace {

constexpr int kLvHoldMs = 500;  // a press held this long hides or shows the line
// Holds two text rows with 6 pixels above and below them: (54 - 12) / 2 gives 21 pixels a row in
// paint.
constexpr int kLvLineHeight = 54;
const QColor kLvSelected(0xFF, 0xF8, 0xDC);
const QColor kLvHiddenShade(0xF1, 0xF1, 0xF1);
const QColor kLvGrey(0x9E, 0x9E, 0x9E);
const QColor kLvDivider(0xE0, 0xE0, 0xE0);
const QColor kLvBadge(0xE3, 0xF2, 0xFD);
const QColor kLvBadgeText(0x15, 0x65, 0xC0);

// The font `factor` times as large, whether it is set in points or in pixels.
QFont lvScaled(QFont font, double factor) {
    // A font set in pixels reports no positive point size, so the size in use is the one that is
    // scaled. Pixels are rounded and kept at 1 or more: 13 px times 0.85 is 11.05, plus 0.5 and
    // cut to a whole number gives 11.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor + 0.5)));
    return font;
}

// Draws one line in two rows: date, type badge and label; then the amounts and the running
// balance (or "Hidden") at the right. The selected line is light yellow, a hidden one grey.
class LvLineDelegate final : public QStyledItemDelegate {
  public:
    // The state is held by reference, so a repaint alone shows a changed selection or hidden mark
    // without anything being copied here.
    LvLineDelegate(const LedgerViewState& state, QObject* parent)
        : QStyledItemDelegate(parent), state_(state) {}

    // The height is the same for each line whatever its contents; the list's uniform item sizes
    // rely on that.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kLvLineHeight};
    }

    // The row number of the index is used as the position in the state's lines; the texts are
    // taken from there and not from the model's roles.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const size_t i = static_cast<size_t>(index.row());
        // A row beyond the state's lines draws nothing; without this check the access below would
        // run past the end of the vector.
        if (i >= state_.lines().size()) return;
        const LedgerRow& row = state_.lines()[i];
        const bool hidden = state_.isHidden(i);
        const bool selected = static_cast<int>(i) == state_.selection();
        const QRect r = option.rect;
        // The painter is shared with the other lines, so the pen, brush and fonts set below are
        // put back at the end by restore.
        p->save();
        // Selection wins over the hidden shade: a line that is both gets the yellow ground but
        // keeps its grey ink and struck-out label.
        if (selected)
            p->fillRect(r, kLvSelected);
        else if (hidden)
            p->fillRect(r, kLvHiddenShade);
        else
            p->fillRect(r, Qt::white);
        p->setPen(kLvDivider);
        p->drawLine(r.bottomLeft(), r.bottomRight());

        const QColor ink = hidden ? kLvGrey : QColor(0x21, 0x21, 0x21);
        QFont font = option.font;
        const int top = r.top() + 6;
        const int rowHeight = (kLvLineHeight - 12) / 2;
        int x = r.left() + 12;
        p->setFont(font);
        p->setPen(ink);
        const QString date = ReportFormat::_displayDate(row.entryDate);
        const QFontMetrics fm(font);
        p->drawText(QRect(x, top, fm.horizontalAdvance(date) + 2, rowHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, date);
        // Each piece of the first row starts where the one before it ended. A date 70 pixels wide
        // on a line starting at 0 is drawn from 12, and the badge begins at 12 + 70 + 10 = 92.
        x += fm.horizontalAdvance(date) + 10;

        const QFont small = lvScaled(font, 0.85);
        const QFontMetrics sm(small);
        const QString type = LedgerReportHelper::typeLabel(row.vType);
        // Measured with the small font the badge text is drawn in, leaving 6 pixels at each side
        // of the text; its height is 21 - 4 = 17 pixels.
        const QRect badge(x, top + 2, sm.horizontalAdvance(type) + 12, rowHeight - 4);
        p->setPen(Qt::NoPen);
        p->setBrush(hidden ? kLvHiddenShade.darker(110) : kLvBadge);
        p->drawRoundedRect(badge, 4, 4);
        p->setFont(small);
        p->setPen(hidden ? kLvGrey : kLvBadgeText);
        p->drawText(badge, Qt::AlignCenter, type);
        x = badge.right() + 10;

        QFont labelFont = font;
        // Only the label is struck out, through a font copy of its own, so the date and the
        // amounts of a hidden line stay readable.
        labelFont.setStrikeOut(hidden);
        p->setFont(labelFont);
        p->setPen(ink);
        // The label gets what the date and badge leave, up to 12 pixels from the right edge, and
        // is cut with an ellipsis when it is longer.
        const QRect labelBox(x, top, r.right() - 12 - x, rowHeight);
        p->drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(labelFont).elidedText(row.otherLabel, Qt::ElideRight,
                                                       labelBox.width()));

        const int second = top + rowHeight;
        // The state gives no balance for a hidden line, since such a line takes no part in the
        // running sum; the word Hidden then stands in its place.
        const std::optional<double> balance = state_.runningBalance(i);
        QFont bold = font;
        bold.setBold(true);
        const QString balanceText =
            balance ? LedgerViewState::balanceText(*balance) : QStringLiteral("Hidden");
        // Measured in bold because it is drawn in bold; the plain font's width could cut the text
        // off.
        const int balanceWidth = QFontMetrics(bold).horizontalAdvance(balanceText) + 4;
        const QRect balanceBox(r.right() - 12 - balanceWidth, second, balanceWidth, rowHeight);
        p->setFont(bold);
        p->drawText(balanceBox, Qt::AlignRight | Qt::AlignVCenter, balanceText);
        p->setFont(font);
        // The amounts end 12 pixels before the balance. With the line starting at 0 and the
        // balance box at 300, the box runs from 12 for 276 pixels, to 288.
        p->drawText(QRect(r.left() + 12, second, balanceBox.left() - 24 - r.left(), rowHeight),
                    Qt::AlignRight | Qt::AlignVCenter, LedgerViewLines::amountsText(row.debit, row.credit));
        p->restore();
    }

  private:
    const LedgerViewState& state_;
};

// Makes a named, styled label without text; the parent owns it. The constructor fills the entries
// caption, and redraw fills the others.
QLabel* lvStrip(const QString& name, const QString& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

// The arguments are moved into the state first, so the body asks the state for the account name
// and the period and must not use the parameters again. The widgets are then added from top to
// bottom, and the order of the addWidget calls is their order on the page.
LedgerViewScreen::LedgerViewScreen(ReportSources sources, QString companyId, QString accountCode,
                                   QString accountName, QString fromDate, QString toDate,
                                   bool skipOpening, QWidget* parent)
    : ReportPage(QStringLiteral("ledgerViewScreen"), QStringLiteral("ledger_title"),
                 AppScreen::ledger, parent, 0, AppBar::Leading::logo, Body::fills),
      state_(std::move(sources), std::move(companyId), std::move(accountCode),
             std::move(accountName), std::move(fromDate), std::move(toDate), skipOpening) {
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* column = this->column();

    // The account and the period.
    auto* heading = new QWidget(body());
    heading->setObjectName(QStringLiteral("ledgerHeading"));
    heading->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the white ground is not handed down as a rule of its
    // own to the labels inside.
    heading->setStyleSheet(QStringLiteral("#ledgerHeading { background: white; }"));
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(16, 8, 16, 8);
    headingColumn->setSpacing(2);
    accountLabel_ = new ElidedLabel(heading);
    accountLabel_->setObjectName(QStringLiteral("ledgerAccountName"));
    QFont bold = lvScaled(accountLabel_->font(), 1.15);
    bold.setBold(true);
    accountLabel_->setFont(bold);
    accountLabel_->setText(state_.accountName());
    headingColumn->addWidget(accountLabel_);
    periodLabel_ = new QLabel(state_.periodText(), heading);
    periodLabel_->setObjectName(QStringLiteral("ledgerPeriod"));
    periodLabel_->setStyleSheet(QStringLiteral("color: #546E7A;"));
    headingColumn->addWidget(periodLabel_);
    column->addWidget(heading);

    // The opening strip with the output buttons and refresh.
    auto* opening = new QWidget(body());
    opening->setObjectName(QStringLiteral("ledgerOpeningStrip"));
    opening->setAttribute(Qt::WA_StyledBackground);
    opening->setStyleSheet(QStringLiteral("#ledgerOpeningStrip { background: #E8F5E9; }"));
    auto* openingRow = new QHBoxLayout(opening);
    openingRow->setContentsMargins(16, 4, 8, 4);
    openingLabel_ = lvStrip(QStringLiteral("ledgerOpening"),
                            QStringLiteral("font-weight: 600; color: #1B4D3E;"), opening);
    openingRow->addWidget(openingLabel_, 1);
    // Made without an action; redraw sets the export when no load is running and takes it away
    // during one.
    output_ = new ReportOutputButtons({}, QColor(0x1B, 0x4D, 0x3E), {}, {}, opening);
    openingRow->addWidget(output_);
    refresh_ = new QToolButton(opening);
    refresh_->setObjectName(QStringLiteral("ledgerRefresh"));
    refresh_->setIcon(styleIcon(this, QStyle::SP_BrowserReload));
    refresh_->setAutoRaise(true);
    // A click during a load would do nothing, as the state drops a second load; redraw also hides
    // the button meanwhile.
    connect(refresh_, &QToolButton::clicked, this, [this] { state_.load(); });
    openingRow->addWidget(refresh_);
    column->addWidget(opening);

    caption_ = lvStrip(QStringLiteral("ledgerEntriesCaption"),
                       QStringLiteral("background: #ECEFF1; color: #37474F; font-weight: 600; "
                                      "padding: 4px 16px;"),
                       body());
    caption_->setText(QStringLiteral("Entries"));
    column->addWidget(caption_);

    // The lines are always there to hold the keys; the progress indicator and the no-entries
    // text stand over them.
    lines_ = new QListView(body());
    lines_->setObjectName(QStringLiteral("ledgerLines"));
    lines_->setFocusPolicy(Qt::StrongFocus);
    // Lets the view measure one line instead of all of them, which matters for a long statement.
    // It holds only while the delegate's height is fixed.
    lines_->setUniformItemSizes(true);
    // The selected line is kept by the state alone and painted by the delegate. A selection of the
    // view's own would be a second one to keep in step.
    lines_->setSelectionMode(QAbstractItemView::NoSelection);
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lines_->setFrameShape(QFrame::NoFrame);
    auto* model = new LedgerViewLines(state_, this);
    model_ = model;
    lines_->setModel(model);
    lines_->setItemDelegate(new LvLineDelegate(state_, lines_));
    // Two filters are needed: key presses and resizes arrive at the list itself, while mouse
    // events and paints arrive at its viewport.
    lines_->installEventFilter(this);
    lines_->viewport()->installEventFilter(this);
    // The indicator and the no-entries label are children of the list without a layout, so
    // placeOverlays has to give them their geometry.
    progress_ = new CircularProgressIndicator(36, lines_);
    noEntries_ = new QLabel(lines_);
    noEntries_->setObjectName(QStringLiteral("ledgerNoEntries"));
    noEntries_->setAlignment(Qt::AlignCenter);
    noEntries_->setStyleSheet(QStringLiteral("color: #78909C;"));
    column->addWidget(lines_, 1);

    totals_ = lvStrip(QStringLiteral("ledgerTotals"),
                      QStringLiteral("background: white; font-weight: 600; padding: 6px 16px; "
                                     "border-top: 1px solid #E0E0E0;"),
                      body());
    column->addWidget(totals_);

    hiddenStrip_ = new QWidget(body());
    hiddenStrip_->setObjectName(QStringLiteral("ledgerHiddenStrip"));
    auto* hiddenRow = new QHBoxLayout(hiddenStrip_);
    hiddenRow->setContentsMargins(16, 2, 16, 2);
    hiddenCount_ =
        lvStrip(QStringLiteral("ledgerHiddenCount"), control_styles::mutedText(), hiddenStrip_);
    hiddenRow->addWidget(hiddenCount_, 1);
    showAll_ = new QPushButton(hiddenStrip_);
    showAll_->setObjectName(QStringLiteral("ledgerShowAll"));
    showAll_->setFlat(true);
    showAll_->setCursor(Qt::PointingHandCursor);
    showAll_->setFocusPolicy(Qt::NoFocus);  // the lines keep the keys
    showAll_->setStyleSheet(QStringLiteral("color: #1565C0; font-weight: 600;"));
    connect(showAll_, &QPushButton::clicked, this, [this] { state_.showAll(); });
    hiddenRow->addWidget(showAll_);
    column->addWidget(hiddenStrip_);

    closing_ = lvStrip(QStringLiteral("ledgerClosing"),
                       QStringLiteral("background: #1565C0; color: white; font-weight: bold; "
                                      "padding: 8px 16px;"),
                       body());
    closing_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(closing_);
    addFooter(state_.sources().maker);

    // The lines come first in the Tab order: they are the page's first field.
    QWidget::setTabOrder(lines_, output_->printButton());
    // Each call sets one widget right after another, so the calls form a chain and have to stay in
    // this order: lines, print, PDF, Excel, refresh.
    QWidget::setTabOrder(output_->printButton(), output_->pdfButton());
    QWidget::setTabOrder(output_->pdfButton(), output_->excelButton());
    QWidget::setTabOrder(output_->excelButton(), refresh_);

    // Started by a press on a line and stopped by the release. If it runs out first, the press
    // counts as a hold, and the line is hidden or shown while the button is still down.
    holdTimer_ = new QTimer(this);
    holdTimer_->setSingleShot(true);
    holdTimer_->setInterval(kLvHoldMs);
    connect(holdTimer_, &QTimer::timeout, this, [this] {
        // Tells the release that this press has been used up; otherwise letting go would also open
        // the voucher of the line just hidden.
        heldDown_ = true;
        if (pressedLine_ >= 0) state_.toggleHide(static_cast<size_t>(pressedLine_));
    });

    // Connected before the load below, whose first signal comes before it pauses and makes the
    // page show that it is loading.
    connect(&state_, &LedgerViewState::changed, this, &LedgerViewScreen::redraw);
    // A voucher opened from a line and saved or cancelled changes the statement.
    ReadAgainOnSave::attach(this, [this] { state_.load(); });
    retranslate();
    // The first lines of a long statement are read on from once they are drawn here.
    state_.setDrawnByView();
    // The returned task is not kept: the load starts at once, runs on by itself across its pauses
    // and reports back through the changed signal.
    state_.load();
}

QStringList LedgerViewScreen::arguments() const {
    const auto arg = [](const char* name, const QString& value) -> QString {
        return QString::fromLatin1(name) + QStringLiteral(": ") + value;
    };
    return {arg("companyId", state_.companyId()),
            arg("accountCode", state_.accountCode()),
            arg("accountName", state_.accountName()),
            arg("fromDate", state_.fromIso()),
            arg("toDate", state_.toIso()),
            arg("skipOpening", state_.skipOpening() ? QStringLiteral("true") : QStringLiteral("false"))};
}

QAbstractListModel* LedgerViewScreen::linesModel() const {
    return model_;
}

LedgerBottomPanel* LedgerViewScreen::tdsPanel() const {
    // One that is closing (hidden, deleted soon) counts as gone.
    auto* panel = findChild<LedgerBottomPanel*>(QStringLiteral("ledgerTdsPanel"), Qt::FindDirectChildrenOnly);
    return panel && !panel->isHidden() ? panel : nullptr;
}

// Sets the two texts that come from the app's strings and then redraws. The constructor calls it
// as well, which gives the strips their first contents before anything is loaded.
void LedgerViewScreen::retranslate() {
    noEntries_->setText(uiText("ledgerview_no_entries"));
    showAll_->setText(uiText("ledgerview_show_all"));
    redraw();
}

// Brings every changing widget in line with the state. It runs on each changed signal, so it has
// to cope with any stage: loading with no lines, first lines only, a whole statement, or a failed
// load.
void LedgerViewScreen::redraw() {
    const bool loading = state_.loading();
    const auto& lines = state_.lines();
    // Selecting or hiding leaves the vector in place, so its address and size are the same and a
    // repaint is enough, as the delegate reads the state anyway. A different address or size means
    // new lines, and the model's rows are made again. The pointer is only compared here, never
    // read through.
    if (lines.data() != shownData_ || lines.size() != shownCount_) {
        shownData_ = lines.data();
        shownCount_ = lines.size();
        static_cast<LedgerViewLines*>(model_)->reload();
    } else {
        lines_->viewport()->update();
    }
    progress_->setVisible(loading);
    noEntries_->setVisible(!loading && lines.empty());
    placeOverlays();
    refresh_->setVisible(!loading);
    // The empty action during a load keeps a statement that is not yet complete from being
    // printed; exportPdf checks for the same thing itself.
    output_->setAction(loading ? ReportOutputButtons::Action()
                               : ReportOutputButtons::Action([this] { return state_.exportPdf(); }));
    openingLabel_->setText(state_.openingText());
    // While the first lines of a long statement show, its totals and closing are not known.
    if (state_.whole())
        totals_->setText(QStringLiteral("Total Debit: ") +
                         ReportFormat::formatIndianAmount(state_.totalDebit()) +
                         QStringLiteral("        Total Credit: ") +
                         ReportFormat::formatIndianAmount(state_.totalCredit()));
    else
        totals_->clear();
    // The strip carries the Show All button too, so both appear with the first hidden line and go
    // with the last.
    hiddenStrip_->setVisible(state_.hiddenCount() > 0);
    hiddenCount_->setText(QStringLiteral("Hidden Entries: ") + QString::number(state_.hiddenCount()));
    closing_->setText(state_.whole() ? state_.closingText() : QString());
    // Both checks are needed: after a failed first load the selection stands at 0 with no lines.
    // EnsureVisible scrolls only when the selected line is out of sight, so a redraw does not
    // otherwise move the list.
    if (!lines.empty() && state_.selection() >= 0)
        lines_->scrollTo(model_->index(state_.selection(), 0), QAbstractItemView::EnsureVisible);
    postNotice(state_.notice());
}

// Needed after each resize of the list and called from redraw as well. In a list of 400 by 300 the
// centre is (199, 149), so an indicator of 36 by 36 is put at (181, 131).
void LedgerViewScreen::placeOverlays() {
    const QRect area = lines_->rect();
    const QSize p = progress_->sizeHint();
    progress_->setGeometry(QRect(area.center() - QPoint(p.width() / 2, p.height() / 2), p));
    noEntries_->setGeometry(area);
}

// The state decides what stands behind the line and this method only carries it out. Without a
// navigator around the page a voucher line does nothing.
void LedgerViewScreen::activate(size_t line) {
    const LedgerViewState::Activation a = state_.activationOf(line);
    switch (a.kind) {
        case LedgerViewState::Activation::Kind::nothing:
            return;
        case LedgerViewState::Activation::Kind::tdsDetails:
            showTdsDetails(line);
            return;
        case LedgerViewState::Activation::Kind::voucher:
            if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pushNamed(a.route, a.args);
            return;
    }
}

void LedgerViewScreen::showTdsDetails(size_t line) {
    // A second Enter or click while the panel is open is dropped, so two panels never show at
    // once.
    if (line >= state_.lines().size() || tdsPanel()) return;
    // This reference is good only until the state's lines are replaced, so it is used while the
    // panel is built and is not captured by the callbacks below.
    const LedgerRow& row = state_.lines()[line];
    auto* panel = new LedgerBottomPanel(this, 0.7, false, QStringLiteral("ledgerTdsPanel"));
    auto* heading = new QLabel(row.voucherNo, panel->panel());
    heading->setObjectName(QStringLiteral("ledgerTdsHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: #1B4D3E;"));
    panel->content()->addWidget(heading);
    auto* sub = new QLabel(LedgerViewState::tdsSubheading(row), panel->panel());
    sub->setObjectName(QStringLiteral("ledgerTdsSubheading"));
    sub->setStyleSheet(QStringLiteral("color: #546E7A;"));
    panel->content()->addWidget(sub);
    auto* list = new QListWidget(panel->panel());
    list->setObjectName(QStringLiteral("ledgerTdsRows"));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid #E0E0E0; }"
                                       "QListWidget::item:selected { background: #FFF8DC; }"));
    // A copy that lives for this call only. A key without a group leaves it empty, and the panel
    // then opens with its headings and an empty list.
    std::vector<TdsDeduction> deductions;
    if (row.groupKey) {
        const auto found = state_.tdsGroups().find(*row.groupKey);
        if (found != state_.tdsGroups().end()) deductions = found->second;
    }
    for (const TdsDeduction& d : deductions) {
        auto* item = new QListWidgetItem(list);
        // The journal's id travels with the item, since the click comes after the deductions
        // copied above are gone and perhaps after the state has read its groups again.
        item->setData(Qt::UserRole, d.journalId);
        // The row's texts, for assistive reading; the row widget draws them.
        item->setData(Qt::AccessibleTextRole,
                      QString(d.voucherNo + QLatin1Char('\n') + LedgerViewState::tdsRowSubtitle(d) +
                              QStringLiteral("\nCr ") + ReportFormat::formatIndianAmount(d.tds)));
        auto* cell = new QWidget(list);
        auto* cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(8, 4, 8, 4);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        auto* title = new QLabel(d.voucherNo, cell);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto* subtitle = new QLabel(LedgerViewState::tdsRowSubtitle(d), cell);
        subtitle->setStyleSheet(control_styles::mutedText());
        texts->addWidget(title);
        texts->addWidget(subtitle);
        cellRow->addLayout(texts, 1);
        cellRow->addWidget(new QLabel(QStringLiteral("Cr ") + ReportFormat::formatIndianAmount(d.tds), cell));
        // An item does not take its height from the widget set on it; without this hint the two
        // text rows would be squeezed into a plain item's height.
        item->setSizeHint(cell->sizeHint());
        list->setItemWidget(item, cell);
    }
    // The first deduction is made current so that Enter has an item to act on without an arrow key
    // first.
    if (list->count() > 0) list->setCurrentRow(0);
    // Room for up to six rows, beyond which the list scrolls: 3 deductions ask for 3 * 52 + 8 =
    // 164 pixels, 10 for 6 * 52 + 8 = 320.
    list->setMinimumHeight(std::min(list->count(), 6) * 52 + 8);
    const auto openJournal = [this](QListWidgetItem* item) {
        if (!item) return;
        if (NavigatorStack* nav = NavigatorStack::of(this))
            nav->pushNamed(QStringLiteral("/journal"),
                           LedgerViewState::voucherArgs(state_.companyId(),
                                                        item->data(Qt::UserRole).toLongLong()));
    };
    connect(list, &QListWidget::itemClicked, this, openJournal);
    connect(list, &QListWidget::itemActivated, this, openJournal);
    panel->content()->addWidget(list, 1);
    // The pointer turns null when the screen is deleted, so a late dismissal does not touch it.
    // Otherwise the focus goes back to the lines and the arrow keys work again.
    QPointer<LedgerViewScreen> self(this);
    panel->setOnDismiss([self] {
        if (self) self->lines_->setFocus(Qt::OtherFocusReason);
    });
    panel->open(list);
}

// Shared by the list's event filter and the page's own key handler. True means the key is used up;
// false lets it go on to its usual handling.
bool LedgerViewScreen::lineKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Down:
            state_.moveSelection(1);
            return true;
        case Qt::Key_Up:
            state_.moveSelection(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Repeats of a held Enter are swallowed, or one long press could open the voucher
            // several times.
            if (event->isAutoRepeat()) return true;
            if (state_.selection() >= 0) activate(static_cast<size_t>(state_.selection()));
            return true;
        case Qt::Key_F9:
            // F9 with a modifier is not this page's key and is passed on. Repeats of plain F9 are
            // used up without effect, since each would turn the line over again.
            if (event->modifiers() != Qt::NoModifier) return false;
            if (!event->isAutoRepeat()) state_.toggleHideSelected();
            return true;
        default:
            return false;
    }
}

// Returning true keeps an event from the list. Resizes and paints are only noticed here and still
// reach it, while left-button presses and releases are taken over in full.
bool LedgerViewScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lines_ && event->type() == QEvent::Resize) placeOverlays();
    if (watched == lines_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (lineKey(key)) return true;
    }
    // A paint counts as drawing the first lines only when the state has some; a paint of the empty
    // list must not end the load's wait.
    if (watched == lines_->viewport()) {
        // The paint runs right after this, before the load's pause can end.
        if (event->type() == QEvent::Paint && !state_.lines().empty()) state_.linesDrawn();
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const QModelIndex index = lines_->indexAt(mouse->position().toPoint());
            // A press below the last line gives -1, which starts no timer and makes the release do
            // nothing.
            pressedLine_ = index.isValid() ? index.row() : -1;
            heldDown_ = false;
            lines_->setFocus(Qt::MouseFocusReason);
            if (pressedLine_ >= 0) holdTimer_->start();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            // The timer still running means a short click: a release after 200 ms opens the line,
            // one after 600 ms finds the timer run out and does not. The flag covers a timer that
            // has already fired.
            const bool held = heldDown_ || !holdTimer_->isActive();
            holdTimer_->stop();
            // The press is copied and cleared before anything is opened, so no trace of it is left
            // for a later release to find.
            const int line = pressedLine_;
            pressedLine_ = -1;
            heldDown_ = false;
            if (line < 0 || held) return true;
            // Selected first, so that the line opened is also the one the keys go on from
            // afterwards.
            state_.select(static_cast<size_t>(line));
            activate(static_cast<size_t>(line));
            return true;
        }
        // The second press of a double click arrives as this event and is dropped. Its release
        // then finds no pressed line, so the voucher is opened once.
        if (event->type() == QEvent::MouseButtonDblClick) return true;
    }
    return ReportPage::eventFilter(watched, event);
}

// Serves keys that reach the page without passing through the list, such as those a focused button
// leaves unhandled, so the arrows and F9 work there too.
void LedgerViewScreen::keyPressEvent(QKeyEvent* event) {
    if (lineKey(event)) return;
    ReportPage::keyPressEvent(event);
}

void LedgerViewScreen::showEvent(QShowEvent* event) {
    ReportPage::showEvent(event);
    // The statement takes the keys as it opens.
    if (!shownOnce_) {
        // Later shows, as on coming back from a voucher, leave the focus where it was.
        shownOnce_ = true;
        lines_->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace orvanta
