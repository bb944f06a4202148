/*
 * Provides the shared page that shows a GST summary, along with its table, icons and busy buttons.
 * The first show starts the load; when the state emits changed, refresh() swaps the progress ring
 * for the content and fills the table and total card once. Later refreshes follow the export and
 * JSON runs, switching their buttons off and on while keeping the keyboard focus inside the page.
 * The table sizes itself to its rows and has no scrolling of its own, so the page's scroll area
 * does that work.
 */
#include "reports/gst/gst_summary_page.h"

#include <QtCore/QEvent>

#include <algorithm>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/report_table_model.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/replace_file_dialog.h"

namespace orvanta {

namespace {

constexpr const char* kGstNavy = "#1A365D";

// The order has to match the amounts that cardAmounts() returns, which refresh() places by index;
// the last entry is the one the card highlights.
const char* const kGstCardCaptions[] = {"CGST", "SGST", "IGST", "Total"};

QLabel* gstBoldLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Each kind is drawn with coordinates on a 32 by 32 grid. Shown at 20 pixels, the 2.4 wide pen
// comes out at 2.4 * 20 / 32 = 1.5 pixels.
QIcon gstIcon(GstIcon kind, const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.4);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
        case GstIcon::table:
            p.drawRoundedRect(QRectF(4, 6, 24, 20), 2, 2);
            p.drawLine(QPointF(4, 13), QPointF(28, 13));
            p.drawLine(QPointF(4, 19.5), QPointF(28, 19.5));
            p.drawLine(QPointF(13, 6), QPointF(13, 26));
            break;
        case GstIcon::code:
            p.drawPolyline(QPolygonF({QPointF(11, 9), QPointF(4, 16), QPointF(11, 23)}));
            p.drawPolyline(QPolygonF({QPointF(21, 9), QPointF(28, 16), QPointF(21, 23)}));
            p.drawLine(QPointF(18, 7), QPointF(14, 25));
            break;
        case GstIcon::calendar:
            p.drawRoundedRect(QRectF(5, 7, 22, 20), 2, 2);
            p.drawLine(QPointF(5, 13), QPointF(27, 13));
            p.drawLine(QPointF(11, 4), QPointF(11, 9));
            p.drawLine(QPointF(21, 4), QPointF(21, 9));
            break;
    }
    return QIcon(pixmap);
}

namespace {

// Draws a cell inside its insets: 6 logical pixels at either side, 18 at the left of an
// indented one.
class GstCellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem inset(option);
        // Moving the rectangle in shifts whatever the base class paints: a cell 120 wide starting
        // at 0 is painted from 6 to 114, an indented one from 18 to 114.
        inset.rect = option.rect.adjusted(insetOf(index), 0, -6, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem inset(option);
        // The text is measured at the width paint() leaves it, or wrapped rows would come out too
        // low or too high: 120 pixels give 108, and 96 when indented.
        inset.rect.setWidth(option.rect.width() - insetOf(index) - 6);
        initStyleOption(&inset, index);
        const int width = std::max(1, inset.rect.width());
        // The height of 10000 is just a bound large enough for wrapping to run its course; the
        // height of the text found is what counts.
        const QRect text = inset.fontMetrics.boundingRect(
            QRect(0, 0, width, 10000), int(inset.displayAlignment) | Qt::TextWordWrap,
            inset.text);
        return QSize(option.rect.width(), text.height() + 12);
    }

  private:
    static int insetOf(const QModelIndex& index) {
        return index.data(ReportTableModel::indentRole).toBool() ? 18 : 6;
    }
};

}  // namespace

std::vector<ReportTableColumn> gstColumns(const QStringList& captions) {
    std::vector<ReportTableColumn> columns;
    for (int c = 0; c < captions.size(); ++c) {
        // Captions and cells share the alignment: the first column starts at the left, the others
        // line up at the right.
        const Qt::Alignment align = c == 0 ? Qt::AlignLeft : Qt::AlignRight;
        // The header draws these flags as they are: word wrap included.
        columns.push_back({captions[c], align, int(align | Qt::AlignVCenter) | Qt::TextWordWrap});
    }
    return columns;
}

GstSummaryTable::GstSummaryTable(QStringList captions, std::vector<double> shares, int width,
                                 QWidget* parent)
    : QTableView(parent), model_(new ReportTableModel(gstColumns(captions), this)) {
    setObjectName(QStringLiteral("gstTable"));
    setModel(model_);
    setItemDelegate(new GstCellDelegate(this));
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // With wrapping on, the view passes the column's width to sizeHint(), which needs it to find
    // the number of lines.
    setWordWrap(true);
    setShowGrid(true);
    // The table is made as tall as its rows and as wide as its columns, so it needs no scroll
    // bars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral(
        "QTableView { background: white; color: #0F172A; gridline-color: #94A3B8;"
        " border: 1px solid #94A3B8; }"
        "QHeaderView::section { background: #1A365D; color: white; font-weight: 700;"
        " padding: 4px 6px; border: 0; border-right: 1px solid #94A3B8; }"));
    setFixedWidth(width);
    // The columns share what is inside the frame; the last one takes what rounding leaves.
    double total = 0;
    for (double share : shares) total += share;
    const int inside = width - 2 * frameWidth();
    int used = 0;
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int columns = model_->columnCount();
    // `shares` are relative weights, one per caption, and their sum must not be 0 because the
    // widths are divided by it. With three equal shares and 400 pixels inside the frame the
    // columns get 133, 133 and 134.
    for (int c = 0; c < columns; ++c) {
        const int w = c + 1 == columns ? inside - used
                                             : int(inside * shares[size_t(c)] / total);
        setColumnWidth(c, w);
        used += w;
    }
    // Room for captions that wrap onto three lines.
    horizontalHeader()->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    fitHeight();
}

void GstSummaryTable::setRows(std::vector<Row> rows) {
    // rows_ has to be replaced before the model is told, because the line function reads it by
    // index whenever a line is asked for. The count given to the model must stay equal to the
    // vector's length.
    rows_ = std::move(rows);
    ReportLines lines;
    lines.count = int(rows_.size());
    lines.line = [this](int r) {
        const Row& row = rows_[size_t(r)];
        ReportLine line;
        line.selectable = false;
        for (const QString& text : row.cells) line.cells.push_back(ReportLineCell::plain(text));
        // Bold applies to the whole row, the indent to its first cell; the test below covers a row
        // without cells.
        for (ReportLineCell& cell : line.cells) cell.bold = row.bold;
        if (!line.cells.empty()) line.cells[0].indented = row.indented;
        return line;
    };
    model_->show(std::move(lines));
    // The heights come from the delegate's sizeHint() for the new texts, and fitHeight() adds them
    // up, so the order of these steps matters.
    resizeRowsToContents();
    fitHeight();
}

int GstSummaryTable::rowCount() const { return model_->rowCount(); }

void GstSummaryTable::fitHeight() {
    int height = horizontalHeader()->height() + 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r) height += rowHeight(r);
    setFixedHeight(height);
}

QString GstSummaryTable::cellText(int row, int column) const {
    return model_->index(row, column).data(Qt::DisplayRole).toString();
}

GstBusyButton::GstBusyButton(const QIcon& icon, bool filled, QWidget* parent)
    : QPushButton(parent), icon_(icon), ring_(new CircularProgressIndicator(18, this)) {
    setIcon(icon_);
    setIconSize(QSize(20, 20));
    setMinimumHeight(44);
    setStyleSheet(
        filled ? QStringLiteral(
                     "QPushButton { background: #1A365D; color: white; border: 2px solid #1A365D;"
                     " border-radius: 8px; font-weight: 600; padding: 0 16px; }"
                     "QPushButton:disabled { background: #64748B; border-color: #64748B; }"
                     "QPushButton:focus { border: 2px solid #B45309; }")
               : QStringLiteral(
                     "QPushButton { background: white; color: #1A365D; border: 2px solid #1A365D;"
                     " border-radius: 8px; font-weight: 600; padding: 0 16px; }"
                     "QPushButton:disabled { color: #475569; border-color: #94A3B8; }"
                     "QPushButton:focus { border: 2px solid #B45309; }"));
    ring_->setColor(filled ? QColor(Qt::white) : QColor(QString::fromLatin1(kGstNavy)));
    ring_->hide();
}

// Disables the button while busy, so a second click cannot start the action again.
void GstBusyButton::setBusy(bool busy) {
    busy_ = busy;
    setEnabled(!busy);
    // The ring takes the icon's place: a blank icon of its size keeps the text where it was.
    if (busy) {
        QPixmap blank(iconSize());
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(icon_);
    }
    ring_->setVisible(busy);
    // The ring is placed anew without a real resize, since the text may have changed after the
    // last one; the null event tells the handler to skip the base class.
    resizeEvent(nullptr);
}

void GstBusyButton::resizeEvent(QResizeEvent* event) {
    if (event) QPushButton::resizeEvent(event);
    // Where the style draws the icon: left of the centred text.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Half of what is left beside the text, the icon and a gap of 4: a button 300 wide with 120 of
    // text and a 20 pixel icon gives (300 - 120 - 20 - 4) / 2 = 78. The lower bound of 4 keeps the
    // ring inside when the text is wider than the button.
    const int x = (width() - textWidth - iconSize().width() - 4) / 2;
    ring_->move(std::max(4, x), (height() - ring_->height()) / 2);
}

GstSummaryPage::GstSummaryPage(std::unique_ptr<GstSummaryState> state, AppBar::Leading leading,
                               QString heading, QStringList captions, std::vector<double> shares,
                               int tableWidth, QWidget* parent)
    : ReportPage(QString(), QStringLiteral("gst_returns_title"), AppScreen::reports, parent, 8,
                 leading),
      state_(std::move(state)) {
    // Lets the page itself hold the focus, which refresh() relies on while a pressed button is
    // disabled.
    setFocusPolicy(Qt::StrongFocus);
    ring_ = new CircularProgressIndicator(36, this);
    // The ring sits in the outer column and not in the scrolled body, so hiding the content leaves
    // the ring visible.
    outerColumn()->insertWidget(1, ring_, 1, Qt::AlignCenter);
    scrollArea()->setObjectName(QStringLiteral("gstSummaryBody"));
    QWidget* content = body();
    QVBoxLayout* column = this->column();
    column->setContentsMargins(24, 16, 24, 16);

    name_ = gstBoldLabel(content, "gstCompanyName");
    name_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    column->addWidget(name_);
    address_ = new QLabel(content);
    address_->setObjectName(QStringLiteral("gstAddress"));
    address_->setStyleSheet(QStringLiteral("color: #475569;"));
    address_->setWordWrap(true);
    column->addWidget(address_);
    gstin_ = gstBoldLabel(content, "gstCompanyGstin");
    column->addWidget(gstin_);

    heading_ = new QLabel(heading, content);
    heading_->setObjectName(QStringLiteral("gstHeading"));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: 700; color: #1A365D; margin-top: 8px;"));
    column->addWidget(heading_);
    period_ = new QLabel(content);
    period_->setObjectName(QStringLiteral("gstPeriod"));
    period_->setAlignment(Qt::AlignCenter);
    column->addWidget(period_);

    // The table keeps its width: in a narrower window the body scrolls sideways.
    table_ = new GstSummaryTable(std::move(captions), std::move(shares), tableWidth, content);
    column->addWidget(table_, 0, Qt::AlignHCenter);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("gstTotalCard"));
    card->setStyleSheet(QStringLiteral(
        "#gstTotalCard { background: #E6EFFB; border: 1px solid #CBD5E1; border-radius: 10px; }"));
    // Together with the minimum set below, a table 900 wide allows the card 600 to 900 pixels, and
    // one 500 wide fixes it at 500.
    card->setMaximumWidth(tableWidth);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardHeading_ = new QLabel(card);
    cardHeading_->setObjectName(QStringLiteral("gstCardHeading"));
    cardHeading_->setStyleSheet(QStringLiteral("font-weight: 700; color: #1A365D;"));
    cardColumn->addWidget(cardHeading_);
    auto* items = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        const bool highlight = i == 3;  // the total
        auto* item = new QVBoxLayout;
        auto* caption = new QLabel(QString::fromLatin1(kGstCardCaptions[i]), card);
        caption->setStyleSheet(QStringLiteral("color: #475569; font-size: 12px;"));
        caption->setAlignment(Qt::AlignHCenter);
        item->addWidget(caption);
        auto* amount = new QLabel(card);
        amount->setObjectName(QStringLiteral("gstCardAmount%1").arg(i));
        amount->setAlignment(Qt::AlignHCenter);
        amount->setStyleSheet(highlight
                                  ? QStringLiteral("font-size: 20px; font-weight: 700; color: #1A365D;")
                                  : QStringLiteral("font-size: 15px; font-weight: 600;"));
        item->addWidget(amount);
        cardAmounts_.push_back(amount);
        items->addLayout(item, 1);
    }
    cardColumn->addLayout(items);
    column->addWidget(card, 0, Qt::AlignHCenter);
    card->setMinimumWidth(std::min(tableWidth, 600));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    export_ = new GstBusyButton(gstIcon(GstIcon::table, QColor(QString::fromLatin1(kGstNavy))),
                                false, content);
    export_->setObjectName(QStringLiteral("gstExportExcel"));
    json_ = new GstBusyButton(gstIcon(GstIcon::code, Qt::white), true, content);
    json_->setObjectName(QStringLiteral("gstGenerateJson"));
    buttons->addWidget(export_, 1);
    buttons->addWidget(json_, 1);
    auto* buttonBox = new QWidget(content);
    buttonBox->setLayout(buttons);
    buttonBox->setMaximumWidth(tableWidth);
    buttons->setContentsMargins(0, 8, 0, 8);
    column->addWidget(buttonBox, 0, Qt::AlignHCenter);
    buttonBox->setMinimumWidth(std::min(tableWidth, 600));
    addFooter(state_->sources().maker);

    for (QPushButton* b : {static_cast<QPushButton*>(export_), static_cast<QPushButton*>(json_)})
        b->installEventFilter(this);
    setTabOrder(export_, json_);
    connect(export_, &QPushButton::clicked, this, [this] {
        // Noted before the run starts, because changed can already be emitted during the call and
        // refresh() then moves the focus to the page.
        exportFocus_ = export_;
        keep(runExport());
        // If nothing is running after the call, the note is dropped, so a later refresh() does not
        // pull the focus to this button.
        if (!state_->exporting()) exportFocus_.clear();
    });
    connect(json_, &QPushButton::clicked, this, [this] {
        jsonFocus_ = json_;
        keep(runJson());
        if (!state_->generating()) jsonFocus_.clear();
    });
    state_->setReplaceQuestion(replaceFileQuestion(this));
    connect(state_.get(), &GstSummaryState::changed, this, [this] { refresh(); });
    connect(state_.get(), &GstSummaryState::noticed, this, [this](const QString& text) {
        if (NoticeBar* bar = NoticeBar::of(this)) bar->post(text, NoticeBar::Tone::plain);
    });
    // Comes last, since it fills the captions and calls refresh(), which touches the widgets
    // created above.
    retranslate();
}

void GstSummaryPage::showEvent(QShowEvent* event) {
    ReportPage::showEvent(event);
    // A page that was hidden and is shown again gets another show event; the flag keeps the load
    // to one run.
    if (started_) return;
    started_ = true;
    keep(runLoad());
}

void GstSummaryPage::retranslate() {
    cardHeading_->setText(uiText("gst_total_tax_liability"));
    export_->setText(uiButtonText("gst_export_excel_button"));
    json_->setText(uiButtonText("gst_generate_json_button"));
    refresh();
}

void GstSummaryPage::refresh() {
    const GstSummaryState& s = *state_;
    ring_->setVisible(s.loading());
    scrollArea()->setVisible(!s.loading());
    // While loading, the state's values are not read for display; the ring stands alone.
    if (s.loading()) return;
    name_->setText(s.companyName());
    address_->setText(s.addressLine());
    address_->setVisible(!s.addressLine().isEmpty());
    gstin_->setText(s.gstinLine());
    gstin_->setVisible(!s.gstinLine().isEmpty());
    period_->setText(periodText());
    // Table and card are filled at the first refresh after loading; later ones, such as those
    // during an export, leave the figures alone.
    if (!loaded_) {
        table_->setRows(tableRows());
        const QStringList amounts = cardAmounts();
        // Fewer amounts than labels leave the remaining labels blank; extra amounts are ignored.
        for (size_t i = 0; i < cardAmounts_.size(); ++i)
            cardAmounts_[i]->setText(int(i) < amounts.size() ? amounts[int(i)] : QString());
        loaded_ = true;
        NavigatorStack::pageLoaded(this);
    }
    // A focused button that turns off would hand the focus on to whatever follows it, out of
    // the page even; the page holds it meanwhile and gives it back below.
    for (GstBusyButton* b : {export_, json_}) {
        const bool busy = b == export_ ? s.exporting() : s.generating();
        if (busy && b->hasFocus()) setFocus(Qt::OtherFocusReason);
        b->setBusy(busy);
    }
    // A button that was off while its action ran takes the focus back from the page (or from
    // nowhere); a focus the user moved meanwhile stays where it is.
    const auto giveBack = [this](QPointer<QPushButton>& pressed, bool busy) {
        // Still busy means the note is kept for a later refresh; without a note there is nothing
        // to give back. The QPointer turns null if the button is destroyed.
        if (busy || !pressed) return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == this) pressed->setFocus();
        // Cleared even when the focus was left elsewhere, so one press hands it back at most once.
        pressed.clear();
    };
    // This has to follow the loop above, since a disabled button cannot take the focus.
    giveBack(exportFocus_, s.exporting());
    giveBack(jsonFocus_, s.generating());
}

QStringList GstSummaryPage::cardTexts() const {
    QStringList out;
    for (const QLabel* amount : cardAmounts_) out << amount->text();
    return out;
}

bool GstSummaryPage::ringShown() const {
    return ring_->isVisible();
}

bool GstSummaryPage::eventFilter(QObject* watched, QEvent* event) {
    return clickOnEnter(watched, event) || ReportPage::eventFilter(watched, event);
}

// Unfinished tasks stay here while they wait; finished ones are removed whenever a new one
// arrives.
void GstSummaryPage::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

}  // namespace orvanta
