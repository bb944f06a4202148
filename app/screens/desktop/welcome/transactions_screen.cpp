/*
 * Shows the transactions dashboard: a card with lock notices, recent vouchers, a seven-day summary
 * and the GST and TDS sections. A TransactionsState holds the data and signals each loaded
 * section; rebuild() then empties that section's box and fills it anew, and a section whose value
 * is still missing shows a spinner. The full-screen form puts an app bar and the tile card above
 * and a brand footer below, while the embedded form has the card alone. A click on the TDS panel
 * pushes the report and refreshes the state after the wait for it ends.
 */
#include "screens/desktop/welcome/transactions_screen.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/named_routes.h"
#include "navigation/navigator_stack.h"
#include "screens/desktop/welcome/txn_type_tile_card.h"
#include "services/config/deployment_settings.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "vouchers/common/list/txn_type_tile.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/elided_label.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/shell_glyphs.h"

namespace orvanta {

namespace {

using Section = TransactionsState::Section;
using State = TransactionsState;

// chip() writes this navy out as #1A365D in its own style sheet, so the two have to be changed
// together.
constexpr QRgb kTransactionsNavy = 0xFF1A365D;
constexpr QRgb kOrange = 0xFFE08300;
constexpr QRgb kTransactionsGrey = AppColors::mutedInk;
constexpr QRgb kRed = 0xFFC62828;

// A colour as style sheet text, without its alpha: 0xFFE08300 becomes #e08300.
QString css(QRgb color) {
    return QColor::fromRgba(color).name();
}

QLabel* label(const QString& text, int size, QFont::Weight weight, QRgb color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(TextStyle{size, weight, color, 0}.font());
    l->setStyleSheet(QStringLiteral("color: ") + css(color) +
                     QStringLiteral("; background: transparent;"));
    return l;
}

// A section's content: every widget inside removed, then a fresh column.
QVBoxLayout* clear(QWidget* box) {
    // Direct children take their own descendants with them. deleteLater() leaves them in the box
    // until the event loop runs, so they are hidden at once to keep the old content from showing
    // beside the new; the delay also keeps a widget valid while one of its own events is being
    // handled.
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // A widget accepts a new layout only once the old one is gone. The first call finds none, and
    // deleting null does nothing. Nested layouts go with it; the widgets belong to the box and
    // were dealt with above.
    delete box->layout();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

QWidget* spinner(QWidget* parent, int diameter) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    l->addStretch(1);
    l->addWidget(new CircularProgressIndicator(diameter, row));
    l->addStretch(1);
    return row;
}

QLabel* centredHeading(const QString& key, QWidget* parent) {
    QLabel* l = label(AppStrings::of(key), 16, QFont::Bold, kTransactionsNavy, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Long notices wrap, and the icon is aligned to the top so that it stays beside the first line.
QWidget* lockNotice(const QString& text, QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("lockNotice"));
    strip->setStyleSheet(
        QStringLiteral("#lockNotice { background: #FDECEC; border: 1px solid "
                       "#E57373; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(strip);
    icon->setPixmap(shellGlyphPixmap(ShellGlyph::clockLock, 20, QColor::fromRgba(kRed),
                                     parent->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* t = label(text, 13, QFont::Bold, kRed, strip);
    t->setWordWrap(true);
    row->addWidget(t, 1);
    return strip;
}

// A bar of the seven-day summary inside its 90-pixel box.
QWidget* bar(int height, QRgb color, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedSize(24, 90);
    auto* fill = new QFrame(box);
    fill->setObjectName(QStringLiteral("summaryBar"));
    // y grows downwards, so the fill starts at 90 - height to stand on the box's bottom: a height
    // of 30 gives y 60. Callers have to pass 0 to 90 for it to stay inside the box.
    fill->setGeometry(0, 90 - height, 24, height);
    fill->setStyleSheet(QStringLiteral("background: ") + css(color) +
                        QStringLiteral("; border-radius: 4px;"));
    return box;
}

QLabel* chip(const QString& text, QWidget* parent) {
    QLabel* c = label(text, 13, QFont::DemiBold, kTransactionsNavy, parent);
    c->setObjectName(QStringLiteral("summaryChip"));
    // Replaces the style sheet that label() set, which is why the ink is named again here; the
    // font carries over.
    c->setStyleSheet(
        QStringLiteral("#summaryChip { color: #1A365D; background: #EEF4FC; "
                       "border-radius: 12px; padding: 4px 10px; }"));
    return c;
}

QWidget* gstCell(const QString& labelText, const QString& value, const QString& tint,
                 QWidget* parent) {
    auto* cell = new QFrame(parent);
    cell->setObjectName(QStringLiteral("gstCell"));
    cell->setStyleSheet(QStringLiteral("#gstCell { background: ") + tint +
                        QStringLiteral("; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    column->addWidget(label(labelText, 12, QFont::Normal, kTransactionsGrey, cell));
    QLabel* v = label(value, 15, QFont::Bold, kTransactionsNavy, cell);
    v->setObjectName(QStringLiteral("gstValue"));
    column->addWidget(v);
    return cell;
}

}  // namespace

TransactionsScreen::TransactionsScreen(const DesktopSources& sources, QString companyId,
                                       bool embedded, QWidget* parent)
    : QWidget(parent), companyId_(std::move(companyId)), embedded_(embedded) {
    setObjectName(QStringLiteral("transactionsScreen"));
    // A child of the page, so it is destroyed with it. The connection is made before refresh() is
    // called below, so that no loaded section goes unseen.
    state_ = new TransactionsState(sources, companyId_, this);
    connect(state_, &TransactionsState::sectionLoaded, this,
            [this](Section s) { rebuild(s); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Creates the boxes that the fill functions write into; the card gets its final parent further
    // down, once the scrolled body exists.
    buildCard();

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("dashboardBody"));
    auto* bodyColumn = new QVBoxLayout(body);
    if (embedded_) {
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        body->setStyleSheet(QStringLiteral("#dashboardBody { background: white; }"));
    } else {
        setAutoFillBackground(true);
        // One sheet on the page colours page and body by object name, so that the white card keeps
        // its own background.
        setStyleSheet(QStringLiteral("#transactionsScreen, #dashboardBody { background: ") +
                      css(AppColors::background) + QStringLiteral("; }"));
        bar_ = new AppBar(QStringLiteral("welcome_transactions"), AppScreen::welcome,
                          AppBar::Leading::logo, this);
        column->addWidget(bar_);
        bodyColumn->setContentsMargins(20, 20, 20, 20);
        auto* tiles = new TxnTypeTileCard(sources, companyId_, body);
        connect(tiles, &TxnTypeTileCard::reloadRequested, this, [this]() { state_->refresh(); });
        bodyColumn->addWidget(tiles);
        bodyColumn->addSpacing(20);
    }
    card_->setParent(body);
    bodyColumn->addWidget(card_);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    if (!embedded_) column->addWidget(new BrandFooter(sources.deployment().maker, this));

    // A change of the TDS setting redraws that section from the data already held, without a new
    // load. With `this` as context the connection ends with the page.
    connect(&isTdsApplicableNotifier(), &ValueNotifierBase::changed, this, [this]() { fillTds(); });
    // Drawn once before loading, so that headings and spinners are there while the data is on its
    // way; refresh() comes last, when the boxes that rebuild() touches exist.
    rebuildAll();
    state_->refresh();
}

// The order of creation is the order on the screen: title, notices, recent vouchers, week, GST,
// TDS. Headings stay empty until rebuildAll() sets them, so that a language change takes the same
// path as the first fill.
void TransactionsScreen::buildCard() {
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("recentInsightsCard"));
    card_->setStyleSheet(
        QStringLiteral("#recentInsightsCard { background: white; border-radius: 14px; }"));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    title_ = label(QString(), 18, QFont::Bold, kTransactionsNavy, card_);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    notices_ = new QWidget(card_);
    column->addWidget(notices_);
    recentHeading_ = label(QString(), 15, QFont::Bold, kTransactionsNavy, card_);
    column->addWidget(recentHeading_);
    recent_ = new QWidget(card_);
    recent_->setObjectName(QStringLiteral("recentList"));
    column->addWidget(recent_);
    column->addSpacing(20);
    weekHeading_ = label(QString(), 15, QFont::Bold, kTransactionsNavy, card_);
    column->addWidget(weekHeading_);
    week_ = new QWidget(card_);
    week_->setObjectName(QStringLiteral("weekSummary"));
    column->addWidget(week_);
    gst_ = new QWidget(card_);
    gst_->setObjectName(QStringLiteral("gstSection"));
    column->addWidget(gst_);
    tds_ = new QWidget(card_);
    tds_->setObjectName(QStringLiteral("tdsSection"));
    column->addWidget(tds_);
}

// Null while TDS is switched off or its lines are not loaded yet.
QWidget* TransactionsScreen::tdsPanel() const {
    return tdsPanel_;
}

void TransactionsScreen::rebuild(Section section) {
    fill(section);
    // The sections' new layouts change the card's height: the scroll area learns it now.
    for (QWidget* w = card_; w && w != this; w = w->parentWidget()) {
        // The walk goes from the card through the body, the viewport and the scroll area and stops
        // below the page. invalidate() drops a layout's cached size hints; updateGeometry()
        // reports the change to the layout above.
        if (w->layout()) w->layout()->invalidate();
        w->updateGeometry();
    }
}

void TransactionsScreen::fill(Section section) {
    switch (section) {
        case Section::recent:
            fillRecent();
            break;
        case Section::week:
            fillWeek();
            break;
        // Both parts feed one grid, so either of them refills it; fillGst() shows a spinner until
        // both are in.
        case Section::gst:
        case Section::gstr1:
            fillGst();
            break;
        case Section::tds:
            fillTds();
            break;
        case Section::fyNotice:
            fillNotices();
            break;
    }
}

// Redraws texts and sections from what the state holds and loads nothing, so it serves the first
// fill and a language change alike.
void TransactionsScreen::rebuildAll() {
    title_->setText(AppStrings::of(QStringLiteral("txn_recent_and_insights")));
    recentHeading_->setText(AppStrings::of(QStringLiteral("txn_recent")));
    weekHeading_->setText(AppStrings::of(QStringLiteral("txn_summary_7days")));
    fillNotices();
    fillRecent();
    fillWeek();
    fillGst();
    fillTds();
}

void TransactionsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuildAll();
    QWidget::changeEvent(event);
}

// A notice appears only when its value is given, so there may be none, one or two, with the
// month's above the year's.
void TransactionsScreen::fillNotices() {
    QVBoxLayout* column = clear(notices_);
    if (const std::optional<QString> month = State::gstr1NoticeMonth())
        column->addWidget(
            lockNotice(AppStrings::template_(QStringLiteral("txn_gstr1_lock_notice_template"),
                                             {{QStringLiteral("month"), *month}}),
                       notices_));
    if (const std::optional<int> year = state_->fyLockNotice())
        column->addWidget(lockNotice(
            AppStrings::template_(QStringLiteral("txn_fy_lock_notice_template"),
                                  {{QStringLiteral("fy"), VoucherLockHelper::fyLabel(*year)}}),
            notices_));
    // With no notice the box is hidden, so the card's column leaves no spacing for it.
    notices_->setVisible(column->count() > 0);
}

// Three cases: no value yet shows a spinner, a loaded but empty list shows a text, and otherwise
// each group gets a heading followed by its rows.
void TransactionsScreen::fillRecent() {
    QVBoxLayout* column = clear(recent_);
    const auto& groups = state_->recent();
    if (!groups) {
        column->addWidget(spinner(recent_, 28));
        return;
    }
    if (groups->empty()) {
        QLabel* none = label(AppStrings::of(QStringLiteral("txn_no_recent")), 13, QFont::Normal,
                             kTransactionsGrey, recent_);
        none->setObjectName(QStringLiteral("noRecent"));
        column->addWidget(none);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    for (const RecentGroup& group : *groups) {
        // The type name serves both as the group's heading and as the start of each row's first
        // line, as in "Sales • 12".
        const QString typeName = AppStrings::of(State::typeNameKey(group.voucherType));
        QLabel* heading = label(typeName, 13, QFont::Bold, kTransactionsGrey, recent_);
        heading->setObjectName(QStringLiteral("recentGroupHeading"));
        column->addWidget(heading);
        for (const RecentVoucher& v : group.rows) {
            auto* row = new QWidget(recent_);
            row->setObjectName(QStringLiteral("recentRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setSpacing(10);
            auto* icon = new QLabel(row);
            icon->setFixedSize(32, 32);
            icon->setAlignment(Qt::AlignCenter);
            icon->setStyleSheet(QStringLiteral("background: #E6EFFB; border-radius: 16px;"));
            icon->setPixmap(
                shellGlyphPixmap(ShellGlyph::document, 18, QColor::fromRgba(kTransactionsNavy), dpr));
            line->addWidget(icon);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(0);
            texts->addWidget(label(typeName + QStringLiteral(" • ") + v.voucherNo, 13,
                                   QFont::DemiBold, kTransactionsNavy, row));
            auto* second = new ElidedLabel(row);
            second->setColor(QColor::fromRgba(kTransactionsGrey));
            // A missing date reads N/A, and a missing party leaves out the separating spaces as
            // well: no date with the party Cash gives "N/A   Cash".
            second->setText(
                (v.date.isEmpty() ? QStringLiteral("N/A") : v.date) +
                (v.partyName.isEmpty() ? QString() : QStringLiteral("   ") + v.partyName));
            texts->addWidget(second);
            line->addLayout(texts, 1);
            QLabel* amount =
                label(State::formatRecentAmount(v.amount), 14, QFont::Bold, kTransactionsNavy, row);
            amount->setObjectName(QStringLiteral("recentAmount"));
            line->addWidget(amount);
            column->addWidget(row);
        }
    }
}

void TransactionsScreen::fillWeek() {
    QVBoxLayout* column = clear(week_);
    if (!state_->week()) {
        column->addWidget(spinner(week_, 20));
        return;
    }
    const WeekSummary week = *state_->week();
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* bars = new QHBoxLayout();
    bars->setSpacing(8);
    // Both boxes are 90 high whatever the bar inside, so the two bars share one baseline. The
    // pending amount gets a chip below but no bar.
    bars->addWidget(bar(State::barHeight(week.sales, week), kTransactionsNavy, week_), 0, Qt::AlignBottom);
    bars->addWidget(bar(State::barHeight(week.purchase, week), kOrange, week_), 0, Qt::AlignBottom);
    row->addLayout(bars);
    auto* chips = new QVBoxLayout();
    chips->setSpacing(6);
    // The amounts are formatted for the current language, so they have to be built again after a
    // language change, as rebuildAll() does.
    const AppLanguage language = AppLanguageNotifier::instance().value();
    const std::pair<const char*, double> entries[] = {{"sales_label", week.sales},
                                                      {"purchases_label", week.purchase},
                                                      {"pending_payments", week.pending}};
    for (const auto& [key, amount] : entries)
        chips->addWidget(chip(AppStrings::of(QString::fromLatin1(key)) + QStringLiteral(": ") +
                                  State::formatIndianAmount(amount, language),
                              week_),
                         0, Qt::AlignLeft);
    row->addLayout(chips, 1);
    column->addLayout(row);
}

// The box is emptied before the setting is looked at, so that nothing old remains in it when the
// section is hidden.
void TransactionsScreen::fillGst() {
    QVBoxLayout* column = clear(gst_);
    const bool shown = isGstApplicableNotifier().value();
    gst_->setVisible(shown);
    if (!shown) return;
    column->addSpacing(12);
    column->addWidget(centredHeading(QStringLiteral("txn_gst_summary_month"), gst_));
    if (!state_->gst() || !state_->gstr1Loaded()) {
        column->addWidget(spinner(gst_, 20));
        return;
    }
    const GstMonthSummary gst = *state_->gst();
    auto* grid = new QGridLayout();
    grid->setSpacing(10);
    grid->addWidget(gstCell(AppStrings::of(QStringLiteral("gst_output")),
                            State::formatGstAmount(gst.gstOutput), QStringLiteral("#F1F5F9"), gst_),
                    0, 0);
    grid->addWidget(gstCell(AppStrings::of(QStringLiteral("gst_input")),
                            State::formatGstAmount(gst.gstInput), QStringLiteral("#F1F5F9"), gst_),
                    0, 1);
    // The caption and the tint tell the direction, so the amount is shown without its sign: a
    // balance of -500 appears as 500 under the caption that gstPayable() picks.
    const bool payable = State::gstPayable(gst);
    grid->addWidget(gstCell(AppStrings::of(payable ? QStringLiteral("gst_payable")
                                                   : QStringLiteral("itc_carry_forward")),
                            State::formatGstAmount(std::abs(gst.gstBalance)),
                            payable ? QStringLiteral("#FDECEC") : QStringLiteral("#E3F0FD"), gst_),
                    1, 0);
    // The gstr1Loaded() check above has already told "not loaded" apart from "loaded without a
    // value", so an empty value here can be shown as not yet done.
    const auto& gstr1 = state_->gstr1();
    grid->addWidget(gstCell(AppStrings::of(QStringLiteral("txn_last_gstr1_on")),
                            gstr1 ? State::lastGstr1Text(*gstr1)
                                  : AppStrings::of(QStringLiteral("not_yet")),
                            QStringLiteral("#F1F5F9"), gst_),
                    1, 1);
    column->addLayout(grid);
}

void TransactionsScreen::fillTds() {
    QVBoxLayout* column = clear(tds_);
    // clear() has only scheduled the old panel for deletion. Dropping the pointer now means that
    // eventFilter() no longer answers for it, and it stays null on the early returns below.
    tdsPanel_ = nullptr;
    const bool shown = isTdsApplicableNotifier().value();
    tds_->setVisible(shown);
    if (!shown) return;
    column->addSpacing(12);
    column->addWidget(centredHeading(QStringLiteral("txn_tds_pending"), tds_));
    if (!state_->tds()) {
        column->addWidget(spinner(tds_, 20));
        return;
    }
    const std::vector<TdsPendingLine>& lines = *state_->tds();
    auto* panel = new QFrame(tds_);
    panel->setObjectName(QStringLiteral("tdsPanel"));
    panel->setCursor(Qt::PointingHandCursor);
    panel->setStyleSheet(QStringLiteral("#tdsPanel { background: ") +
                         (lines.empty() ? QStringLiteral("#F1F5F9") : QStringLiteral("#E3F0FD")) +
                         QStringLiteral("; border-radius: 10px; }"));
    // A QFrame has no clicked signal, so the page watches the panel's mouse events. The plain
    // labels inside do not accept the mouse, so a click on them reaches the panel too.
    panel->installEventFilter(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 10, 10, 10);
    auto* list = new QVBoxLayout();
    list->setSpacing(4);
    auto addLine = [&](const QString& name, double amount, bool bold) {
        auto* line = new QHBoxLayout();
        const QFont::Weight weight = bold ? QFont::Bold : QFont::Normal;
        line->addWidget(label(name, 13, weight, kTransactionsNavy, panel), 1);
        QLabel* value = label(State::tdsAmountText(amount), 13,
                              bold ? QFont::Bold : QFont::DemiBold, kTransactionsNavy, panel);
        value->setObjectName(QStringLiteral("tdsAmount"));
        line->addWidget(value);
        list->addLayout(line);
    };
    if (lines.empty()) {
        list->addWidget(label(AppStrings::of(QStringLiteral("txn_tds_nothing_pending")), 13,
                              QFont::Normal, kTransactionsGrey, panel));
    } else {
        for (const auto& [name, amount] : lines) addLine(name, amount, false);
        // With a single line the total would only repeat it, so it appears from two lines on.
        if (lines.size() > 1)
            addLine(AppStrings::of(QStringLiteral("txn_tds_total")), State::tdsTotal(lines), true);
    }
    row->addLayout(list, 1);
    auto* chevron = new QLabel(panel);
    chevron->setPixmap(shellGlyphPixmap(ShellGlyph::chevronRight, 20, QColor::fromRgba(kTransactionsNavy),
                                        devicePixelRatioF()));
    row->addWidget(chevron);
    column->addWidget(panel);
    tdsPanel_ = panel;
}

// Only a left-button release on the current panel is used up; other events go on to the base
// class. While tdsPanel_ is null nothing matches, as `watched` is a real object.
bool TransactionsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tdsPanel_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openTdsReport();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TransactionsScreen::openTdsReport() {
    pushAndRefresh(this, QStringLiteral("/tds_report"),
                   QVariantMap{{QStringLiteral("companyId"), companyId_}});
}

// The parameters are taken by value, so the coroutine frame keeps its own copies after the caller
// has returned. The page may be destroyed during the wait; `self` turns null then, which is why it
// is checked afterwards and the state is reached through it and not through `this`.
QCoro::Task<> TransactionsScreen::pushAndRefresh(QPointer<TransactionsScreen> self, QString route,
                                                 QVariant argument) {
    NavigatorStack* nav = NavigatorStack::of(self.data());
    // Outside a navigator nothing is pushed and nothing is refreshed.
    if (!nav) co_return;
    co_await nav->pushNamedAndWait(route, argument);
    if (self) self->state_->refresh();
}

VoucherListScreen* TransactionsScreen::voucherListScreen(CompanyBooks& books,
                                                         const MakerContact& maker,
                                                         const QString& companyId,
                                                         const TxnTypeTile& tile) {
    // Reads nothing from the page: the list is built from the arguments alone.
    return VoucherListScreen::ofTile(books, maker, companyId, tile);
}

}  // namespace orvanta
