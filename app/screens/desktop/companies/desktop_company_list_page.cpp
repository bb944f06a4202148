/*
 * Shows the companies as a searchable table and turns typing, keys and clicks into changes of one
 * state object, which the page and the widget that paints the rows both read. After each such
 * change refresh() picks the visible body, sets the texts and fits the height of the rows' widget;
 * typing and key moves then scroll the highlight into view. The search field keeps the keyboard,
 * and an event filter on it takes the navigation keys before the field sees them. Choosing a
 * company ends in select(), which passes the highlighted row to the caller's callback.
 */
#include "screens/desktop/companies/desktop_company_list_page.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "theme/app_colors.h"
#include "theme/control_styles.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/form_icon.h"

namespace orvanta {

namespace {

// The painted rows and the state's scroll arithmetic share this height; if they differed, the
// table would scroll to the wrong place.
constexpr int kRow = DesktopCompanyListState::kRowHeight;
// These shares also serve as the stretch factors of the header labels, which keeps each title
// above its column.
constexpr int kShares[] = {5, 2, 3, 3};

// The x ranges of the four columns in a width, in the proportions 5 : 2 : 3 : 3.
std::vector<std::pair<int, int>> columns(int width) {
    // The divisor 13 is the sum of kShares and must change with them. Division rounds down, so a
    // few pixels may stay free at the right: a width of 600 gives columns of 230, 92, 138 and 138,
    // starting at 0, 230, 322 and 460.
    std::vector<std::pair<int, int>> out;
    int x = 0;
    for (int share : kShares) {
        const int w = width * share / 13;
        out.emplace_back(x, w);
        x += w;
    }
    return out;
}

}  // namespace

// The table's rows, drawn in one widget: 34 px each, the highlighted one a blue band.
class CompanyTableBody final : public QWidget {
  public:
    explicit CompanyTableBody(DesktopCompanyListPage* page) : QWidget(page), page_(page) {}

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // filtered() builds a new list on each call, so one copy serves the whole paint.
        const auto rows = page_->state_.filtered();
        const int highlight = page_->state_.highlight();
        const auto cols = columns(width());
        for (int i = 0; i < int(rows.size()); ++i) {
            const QRect band(0, i * kRow, width(), kRow);
            const bool on = i == highlight;
            if (on)
                p.fillRect(band, AppColors::color(AppColors::primaryLight));
            else if (i % 2)
                p.fillRect(band, QColor(0xF8, 0xFA, 0xFC));
            p.setPen(on ? Qt::white : QColor(0x1E, 0x29, 0x3B));
            const QString cells[] = {rows[i].name, rows[i].id, rows[i].financialYears,
                                     rows[i].gstin};
            for (int c = 0; c < 4; ++c) {
                // The text starts 10 px into the column, like the indented header labels, and
                // stops 6 px before its end. That makes 16 px less than the column, and longer
                // text is cut with an ellipsis.
                const QRect r(cols[c].first + 10, band.top(), cols[c].second - 16, kRow);
                p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                           p.fontMetrics().elidedText(cells[c], Qt::ElideRight, r.width()));
            }
        }
    }
    QSize sizeHint() const override { return {600, int(page_->state_.filtered().size()) * kRow}; }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Rows are found by division: a click at y = 70 gives 70 / 34 = row 2, counted from 0. A
        // click beneath the last row changes nothing.
        const int row = int(e->position().y()) / kRow;
        if (row >= int(page_->state_.filtered().size())) return;
        page_->state_.setHighlight(row);
        page_->refresh();
        // The navigation keys are caught on the search field alone, so it must have the focus
        // again after a click.
        page_->search_->setFocus(Qt::MouseFocusReason);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // Qt delivers the second press of a double click as this event, so the row under the mouse
        // is highlighted here before it is handed over.
        mousePressEvent(e);
        page_->select();
    }

  private:
    DesktopCompanyListPage* page_;
};

DesktopCompanyListPage::DesktopCompanyListPage(std::vector<DesktopCompanyRow> rows,
                                               const QString& subtitle, OnSelect onSelect,
                                               QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("desktopCompanyListPage"));
    state_.setRows(std::move(rows));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(920);
    // Up to 920 px wide, centred: the stretches on both sides share what is left.
    outer->addStretch(1);
    // With a stretch of 1000 against 1 on each side, the holder takes nearly the whole width until
    // its maximum stops it.
    outer->addWidget(holder, 1000);
    outer->addStretch(1);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = new QLabel(AppStrings::of(QStringLiteral("dsk_company_list_title")), holder);
    title->setAlignment(Qt::AlignHCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    column->addWidget(title);
    QString sub = subtitle;
    // A subtitle of several lines is joined with spaces, so its line breaks do not make the label
    // taller.
    sub.replace(QLatin1Char('\n'), QLatin1Char(' '));
    auto* subLabel = new QLabel(QStringLiteral("( ") + sub + QStringLiteral(" )"), holder);
    subLabel->setAlignment(Qt::AlignHCenter);
    subLabel->setStyleSheet(QStringLiteral("color: #475569;"));
    column->addWidget(subLabel);

    search_ = new QLineEdit(holder);
    search_->setObjectName(QStringLiteral("companySearch"));
    search_->setPlaceholderText(AppStrings::of(QStringLiteral("dsk_company_search_hint")));
    search_->addAction(
        QIcon(formIconPixmap(FormIcon::search, 18, QColor(0x64, 0x74, 0x8B), devicePixelRatioF())),
        QLineEdit::LeadingPosition);
    search_->setMinimumHeight(34);
    search_->installEventFilter(this);
    // setSearch() puts the highlight back on the first match, so ensureVisible() brings the table
    // back to its top.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.setSearch(text);
        refresh();
        ensureVisible();
    });
    column->addWidget(search_);

    auto* table = new QWidget(holder);
    table->setObjectName(QStringLiteral("companyTable"));
    table->setStyleSheet(
        QStringLiteral("#companyTable { background: white; border: 1px solid #CBD5E1; }"));
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(1, 1, 1, 1);
    tableColumn->setSpacing(0);
    auto* header = new QWidget(table);
    auto* headerRow = new QHBoxLayout(header);
    // The same columns as the body's rows: no spacing, the text 10 px in.
    headerRow->setContentsMargins(0, 8, 0, 8);
    headerRow->setSpacing(0);
    const char* keys[] = {"dsk_col_company", "dsk_col_code", "dsk_col_fy", "dsk_col_gstin"};
    for (int c = 0; c < 4; ++c) {
        auto* h = new QLabel(AppStrings::of(QString::fromLatin1(keys[c])), header);
        h->setStyleSheet(QStringLiteral("font-weight: 700;"));
        h->setIndent(10);
        h->setMinimumWidth(0);
        headerRow->addWidget(h, kShares[c]);
    }
    tableColumn->addWidget(header);
    auto* divider = new QFrame(table);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #CBD5E1;"));
    tableColumn->addWidget(divider);

    bodyStack_ = new QStackedWidget(table);
    scroll_ = new QScrollArea(bodyStack_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, while refresh() fixes its height; columns are
    // therefore worked out anew from the current width at each paint.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table and both buttons refuse the focus, so a click on them leaves the keyboard with the
    // search field.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // setWidget() moves the body into the scroll area's viewport and takes ownership of it. The
    // body reaches the page through its own pointer, since its parent is then no longer the page.
    body_ = new CompanyTableBody(this);
    scroll_->setWidget(body_);
    empty_ = new QLabel(bodyStack_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 14px;")));
    auto* progressHolder = new QWidget(bodyStack_);
    auto* progressLayout = new QVBoxLayout(progressHolder);
    progressLayout->addWidget(new CircularProgressIndicator(36, progressHolder), 0,
                              Qt::AlignCenter);
    progress_ = progressHolder;
    bodyStack_->addWidget(scroll_);
    bodyStack_->addWidget(empty_);
    bodyStack_->addWidget(progress_);
    tableColumn->addWidget(bodyStack_, 1);
    column->addWidget(table, 1);

    auto* footer = new QHBoxLayout();
    record_ = new QLabel(holder);
    footer->addWidget(record_, 1);
    select_ = new QPushButton(AppStrings::of(QStringLiteral("dsk_select")), holder);
    quit_ = new QPushButton(AppStrings::of(QStringLiteral("dsk_quit")), holder);
    for (QPushButton* b : {select_, quit_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(96);
        footer->addWidget(b);
    }
    column->addLayout(footer);
    connect(select_, &QPushButton::clicked, this, [this]() { select(); });
    connect(quit_, &QPushButton::clicked, this, [this]() {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->maybePop();
    });
    // Must come last, because refresh() touches the stack, the labels, the button and the body
    // made above.
    refresh();
}

// The stored highlight is an index, not a company: with index 7 stored and 3 matching rows left,
// the last of them is highlighted.
void DesktopCompanyListPage::setRows(std::vector<DesktopCompanyRow> rows) {
    state_.setRows(std::move(rows));
    refresh();
}

void DesktopCompanyListPage::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

void DesktopCompanyListPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    search_->setFocus(Qt::OtherFocusReason);
}

// Loading comes before rows, and rows before the empty text. The cast gives the conditional a
// common type, since a scroll area pointer and a label pointer do not convert to each other.
void DesktopCompanyListPage::refresh() {
    const bool any = !state_.filtered().empty();
    bodyStack_->setCurrentWidget(loading_ ? progress_
                                 : any    ? static_cast<QWidget*>(scroll_)
                                          : empty_);
    empty_->setText(state_.emptyText());
    record_->setText(state_.recordText());
    select_->setEnabled(any);
    // This height decides how far the table can scroll: 12 matches make 408 px. The repaint is
    // asked for separately because a moved highlight alone changes no size.
    body_->setFixedHeight(int(state_.filtered().size()) * kRow);
    body_->update();
}

// While the progress or the empty text is shown, the scroll area is hidden and its position is
// left alone. For a row already in view the state returns the current offset, so the bar stays
// put.
void DesktopCompanyListPage::ensureVisible() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (!scroll_->isVisible()) return;
    bar->setValue(state_.scrollOffsetFor(bar->value(), scroll_->viewport()->height()));
}

void DesktopCompanyListPage::move(int step) {
    if (state_.filtered().empty()) return;
    state_.move(step);
    refresh();
    ensureVisible();
}

// The row is a copy, so it stays intact even if the callback gives the page new rows. An empty
// callback is allowed and does nothing.
void DesktopCompanyListPage::select() {
    const std::optional<DesktopCompanyRow> row = state_.selected();
    if (row && onSelect_) onSelect_(*row);
}

// Returning true keeps a key from the search field; other keys go on to it, so letters and the
// left and right arrows still edit the text. A page key moves ten rows but stops at the ends: from
// the third of 8 rows, Page Down reaches the eighth.
bool DesktopCompanyListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != search_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Down:
            move(1);
            return true;
        case Qt::Key_Up:
            move(-1);
            return true;
        case Qt::Key_PageDown:
            move(10);
            return true;
        case Qt::Key_PageUp:
            move(-10);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A held Enter hands the company over once: its repeats are consumed.
            if (!key->isAutoRepeat()) select();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace orvanta
