/*
 * Builds the two tabs of the TDS report and keeps them in step with a state object that holds the
 * values. User actions go to the state; its changed signal leads back to refresh(), which reads
 * everything again, and its noticed signal becomes a message on the notice bar. Dates, quarter
 * loads and exports run as coroutines that keep() holds while they are unfinished. The constructor
 * has to create the widgets and connect the signals before it starts open(), because refresh() and
 * retranslate() use the widgets without null checks.
 */
#include "reports/tds/tds_report_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/tds/tds_excel_exporter.h"
#include "utils/report_format.h"
#include "vouchers/common/voucher_form_parts.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/replace_file_dialog.h"

namespace orvanta {

namespace {

// Index 0 is quarter 1. retranslate() pairs these keys with chips_ by position, so both must stay
// in the same order.
const char* const kTdsChipKeys[] = {"tds_quarter_q1", "tds_quarter_q2", "tds_quarter_q3",
                                    "tds_quarter_q4"};

QFrame* tdsDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

}  // namespace

// Widgets come first, then event filters and tab order, then connections, then the first fill and
// open(). A control added later must exist before the filter loops and before retranslate() runs.
TdsReportScreen::TdsReportScreen(ReportSources sources, QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("tdsReportScreen"), QStringLiteral("tds_report_title"),
                 AppScreen::reports, parent, 0),
      state_(std::move(sources), std::move(companyId)) {
    // The tabs fill the page edge to edge; the quarterly tab scrolls its own cards.
    QVBoxLayout* root = column();
    root->setContentsMargins(0, 0, 0, 0);

    // Stands beside the scroll area in the outer column, not inside it, because refresh() hides
    // the whole scroll area while this ring is shown.
    openingRing_ = new CircularProgressIndicator(36, this);
    outerColumn()->insertWidget(1, openingRing_, 1, Qt::AlignCenter);

    tabs_ = new QTabWidget(body());
    tabs_->setObjectName(QStringLiteral("tdsTabs"));
    root->addWidget(tabs_, 1);

    // Ledger tab.
    auto* ledger = new QWidget(tabs_);
    auto* lv = new QVBoxLayout(ledger);
    lv->setContentsMargins(16, 12, 16, 12);
    lv->setSpacing(10);
    accountLabel_ = new QLabel(ledger);
    lv->addWidget(accountLabel_);
    account_ = new QComboBox(ledger);
    account_->setObjectName(QStringLiteral("tdsAccount"));
    // The width hint comes from 30 characters instead of the longest item, so a long account name
    // does not widen the page.
    account_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    account_->setMinimumContentsLength(30);
    lv->addWidget(account_);
    auto* dates = new QHBoxLayout;
    // Adds a caption and a button as one column of the dates row. Both columns get stretch 1 and
    // so share the width evenly. The object name is what a style or a lookup by name finds.
    const auto dateBox = [&](const char* caption, const char* name) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromLatin1(caption), ledger));
        auto* button = new QPushButton(ledger);
        button->setObjectName(QString::fromLatin1(name));
        box->addWidget(button);
        dates->addLayout(box, 1);
        return button;
    };
    fromBox_ = dateBox("From", "tdsFrom");
    toBox_ = dateBox("To", "tdsTo");
    lv->addLayout(dates);
    viewLedger_ = new QPushButton(ledger);
    viewLedger_->setObjectName(QStringLiteral("tdsViewLedger"));
    lv->addWidget(viewLedger_);
    ledgerExport_ = new QPushButton(ledger);
    ledgerExport_->setObjectName(QStringLiteral("tdsLedgerExport"));
    lv->addWidget(ledgerExport_);
    lv->addStretch(1);
    tabs_->addTab(ledger, QString());

    // Quarterly tab.
    auto* quarterly = new QWidget(tabs_);
    auto* qv = new QVBoxLayout(quarterly);
    qv->setContentsMargins(16, 12, 16, 12);
    qv->setSpacing(10);
    yearHeading_ = new QLabel(quarterly);
    yearHeading_->setObjectName(QStringLiteral("tdsYear"));
    QFont bold = yearHeading_->font();
    bold.setBold(true);
    yearHeading_->setFont(bold);
    qv->addWidget(yearHeading_);
    auto* chipRow = new QHBoxLayout;
    chipGroup_ = new QButtonGroup(this);
    // One chip stays checked at a time, and clicking the checked one does not uncheck it. It still
    // emits clicked, so the same quarter is loaded again.
    chipGroup_->setExclusive(true);
    for (int q = 1; q <= 4; ++q) {
        auto* chip = new QPushButton(quarterly);
        chip->setObjectName(QStringLiteral("tdsChipQ") + QString::number(q));
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid #9FA8DA; border-radius: 14px; padding: 4px 12px; }"
            "QPushButton:checked { background: #283593; color: white; }"
            "QPushButton:focus { border: 2px solid #FF8F00; }"));
        // The group id is the quarter number, 1 to 4; refresh() finds the chip to check by that
        // id.
        chipGroup_->addButton(chip, q);
        chipRow->addWidget(chip);
        chips_.push_back(chip);
        connect(chip, &QPushButton::clicked, this, [this, q] { keep(state_.chooseQuarter(q)); });
    }
    chipRow->addStretch(1);
    qv->addLayout(chipRow);
    quarterExport_ = new QPushButton(quarterly);
    quarterExport_->setObjectName(QStringLiteral("tdsQuarterExport"));
    qv->addWidget(quarterExport_);
    quarterRing_ = new CircularProgressIndicator(32, quarterly);
    qv->addWidget(quarterRing_, 0, Qt::AlignHCenter);
    empty_ = new QLabel(quarterly);
    empty_->setObjectName(QStringLiteral("tdsEmpty"));
    qv->addWidget(empty_);
    auto* scroll = new QScrollArea(quarterly);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself out of the Tab key's path, which then goes through the buttons
    // and chips only.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* cardsHost = new QWidget(scroll);
    cardsBox_ = new QVBoxLayout(cardsHost);
    cardsBox_->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item. rebuildCards() inserts cards in front of it, so a few
    // cards sit at the top instead of spreading over the height.
    cardsBox_->addStretch(1);
    scroll->setWidget(cardsHost);
    qv->addWidget(scroll, 1);
    tabs_->addTab(quarterly, QString());

    root->addWidget(new BrandFooter(state_.sources().maker, body()));

    // The filter sits on each control that can take the focus, since a key press goes to the
    // focused widget first. A new button needs it too, or Enter and Ctrl+Tab will not pass through
    // eventFilter() for it.
    for (QPushButton* b : {fromBox_, toBox_, viewLedger_, ledgerExport_, quarterExport_})
        b->installEventFilter(this);
    for (QPushButton* chip : chips_) chip->installEventFilter(this);
    account_->installEventFilter(this);
    setTabOrder(account_, fromBox_);
    setTabOrder(fromBox_, toBox_);
    setTabOrder(toBox_, viewLedger_);
    setTabOrder(viewLedger_, ledgerExport_);

    // activated comes only from the user's choice, not from setCurrentIndex(), so the index that
    // refresh() sets does not call selectAccount() again.
    connect(account_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(state_.accounts().size()))
            state_.selectAccount(state_.accounts()[size_t(index)].code);
    });
    connect(fromBox_, &QPushButton::clicked, this, [this] { keep(pickDate(true)); });
    connect(toBox_, &QPushButton::clicked, this, [this] { keep(pickDate(false)); });
    connect(viewLedger_, &QPushButton::clicked, this, [this] { openLedger(); });
    // The export buttons are off while an export runs; the focus comes back to the one pressed.
    connect(ledgerExport_, &QPushButton::clicked, this, [this] {
        // Set before the export starts: the task runs at once up to its first wait, and refresh()
        // may already be called during that time.
        exportFocus_ = ledgerExport_;
        keep(state_.exportLedger());
    });
    connect(quarterExport_, &QPushButton::clicked, this, [this] {
        exportFocus_ = quarterExport_;
        keep(state_.exportQuarter());
    });
    // Adding n keeps the value from going negative, as % keeps the sign in C++. With two tabs, a
    // step of -1 from tab 0 gives (0 - 1 + 2) % 2 = 1.
    const auto switchTab = [this](int step) {
        const int n = tabs_->count();
        tabs_->setCurrentIndex((tabs_->currentIndex() + step + n) % n);
    };
    for (const QKeySequence& seq : {QKeySequence(Qt::CTRL | Qt::Key_Tab)}) {
        auto* next = new QShortcut(seq, this);
        // Limits the shortcut to the time when the focus is in this screen or one of its children,
        // so it does not act for other pages in the window.
        next->setContext(Qt::WidgetWithChildrenShortcut);
        connect(next, &QShortcut::activated, this, [switchTab] { switchTab(1); });
    }
    // Qt reports Shift+Tab as Backtab, with or without the Shift modifier depending on the
    // platform, so the three spellings are registered.
    for (const QKeySequence& seq : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                    QKeySequence(Qt::CTRL | Qt::Key_Backtab)}) {
        auto* back = new QShortcut(seq, this);
        back->setContext(Qt::WidgetWithChildrenShortcut);
        connect(back, &QShortcut::activated, this, [switchTab] { switchTab(-1); });
    }
    // The state has no window of its own; it asks through this callback before an export replaces
    // a file.
    state_.setReplaceQuestion(replaceFileQuestion(this));
    connect(&state_, &TdsReportScreenState::changed, this, [this] { refresh(); });
    connect(&state_, &TdsReportScreenState::noticed, this,
            [this](const QString& text, bool error) {
                if (NoticeBar* bar = NoticeBar::of(this))
                    bar->post(text, error ? NoticeBar::Tone::error : NoticeBar::Tone::success);
            });

    // Texts first, then the values. open() emits nothing until its read of the books has ended, so
    // the explicit refresh() is what puts the page in its waiting look.
    retranslate();
    refresh();
    keep(state_.open());
}

// Runs on each changed signal and copies the whole state into the widgets, whatever it was that
// changed. It must therefore cause no new state change itself: the setters used here do not fire
// the signals that the constructor listens to.
void TdsReportScreen::refresh() {
    const bool known = state_.fyStartYear().has_value();
    // The ring and the scroll area are exact opposites. If open() fails, the year stays unknown
    // but loading ends, so the page appears with blank values rather than an endless ring.
    openingRing_->setVisible(!known && state_.loading());
    scrollArea()->setVisible(known || !state_.loading());

    // shownAccounts_ starts at -1, so the first call fills the box even for an empty list. Later
    // calls leave the items alone while the count is the same.
    if (shownAccounts_ != int(state_.accounts().size())) {
        account_->clear();
        for (const auto& a : state_.accounts()) account_->addItem(a.name, a.code);
        shownAccounts_ = int(state_.accounts().size());
    }
    // With no account selected the index is -1, which leaves the box without a current item.
    const int index = state_.selectedAccount() ? account_->findData(*state_.selectedAccount()) : -1;
    if (account_->currentIndex() != index) account_->setCurrentIndex(index);
    // The dates are invalid until open() has set them; the button is blank until then.
    fromBox_->setText(state_.from().isValid() ? TdsReportScreenState::display(state_.from())
                                              : QString());
    toBox_->setText(state_.to().isValid() ? TdsReportScreenState::display(state_.to()) : QString());
    viewLedger_->setEnabled(state_.canViewLedger());
    ledgerExport_->setEnabled(state_.canExportLedger());

    yearHeading_->setText(state_.yearHeading());
    // setChecked() does not emit clicked, so showing the state's quarter starts no load.
    if (QAbstractButton* chosen = chipGroup_->button(state_.quarter())) chosen->setChecked(true);
    quarterExport_->setEnabled(state_.canExportQuarter());
    // Comes after both export buttons were enabled again, since a disabled button cannot take the
    // focus. A button on the tab now hidden is passed over. The pointer is cleared either way, so
    // a later refresh does not pull the focus away from where the user has gone.
    if (!state_.exporting() && exportFocus_) {
        if (exportFocus_->isEnabled() && exportFocus_->isVisible()) exportFocus_->setFocus();
        exportFocus_.clear();
    }
    quarterRing_->setVisible(state_.loading());
    // Held back while loading, so that a quarter still being read is not reported as empty.
    empty_->setVisible(!state_.loading() && state_.sections().empty());
    rebuildCards();
}

// Replaces all the cards from the state's sections, in their order. While a load runs it only
// removes the old ones, so the figures of one quarter never stand under another quarter's chip.
void TdsReportScreen::rebuildCards() {
    // deleteLater() leaves the old cards in the layout until the event loop runs. The new ones are
    // inserted from position 0, ahead of them, and cards_ drops the old pointers at once.
    for (QWidget* card : cards_) card->deleteLater();
    cards_.clear();
    if (state_.loading()) return;
    int at = 0;
    for (const TdsReportSection& s : state_.sections()) {
        auto* card = new QFrame(cardsBox_->parentWidget());
        card->setObjectName(QStringLiteral("tdsCard"));
        // The #tdsCard selector keeps the border and background off the labels inside the card.
        card->setStyleSheet(QStringLiteral(
            "#tdsCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
        auto* v = new QVBoxLayout(card);
        auto* title = new QLabel(QStringLiteral("TDS (") + s.headLabel() + QLatin1Char(')'), card);
        title->setObjectName(QStringLiteral("tdsCardTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        v->addWidget(title);
        v->addWidget(tdsDivider(card));
        for (const TdsReportPartyRow& p : s.parties) {
            auto* row = new QHBoxLayout;
            auto* name = new QLabel(p.partyName + QStringLiteral("  ") + p.pan, card);
            name->setObjectName(QStringLiteral("tdsPartyName"));
            name->setMinimumWidth(0);
            // The name's own width is ignored, so a long name is cut off instead of pushing the
            // amounts out of the card.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1);
            auto* amount = new QLabel(TdsReportScreenState::rupees(p.totalAmount()), card);
            amount->setObjectName(QStringLiteral("tdsPartyAmount"));
            row->addWidget(amount);
            auto* tds = new QLabel(TdsReportScreenState::rupees(p.totalTds()), card);
            tds->setObjectName(QStringLiteral("tdsPartyTds"));
            tds->setFont(bold);
            // Each party has its own row layout, so nothing else aligns the columns. The minimum
            // width with right alignment lines up the TDS figures as long as they fit in 90
            // pixels.
            tds->setMinimumWidth(90);
            tds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(tds);
            v->addLayout(row);
        }
        v->addWidget(tdsDivider(card));
        auto* summary = new QLabel(TdsReportScreenState::sectionSummary(s), card);
        summary->setObjectName(QStringLiteral("tdsCardSummary"));
        v->addWidget(summary);
        cardsBox_->insertWidget(at++, card);
        cards_.push_back(card);
    }
}

// Besides the fixed captions, the year heading and the cards are made anew, because their text is
// built from translated templates when they are created.
void TdsReportScreen::retranslate() {
    tabs_->setTabText(0, uiText("tds_tab_ledger"));
    tabs_->setTabText(1, uiText("tds_tab_quarterly"));
    accountLabel_->setText(uiText("tds_select_account"));
    viewLedger_->setText(uiText("ledger_view_ledger_button"));
    ledgerExport_->setText(uiText("tds_report_generate_excel"));
    quarterExport_->setText(uiText("tds_report_generate_excel"));
    empty_->setText(uiText("tds_report_empty"));
    for (int q = 0; q < 4; ++q) chips_[size_t(q)]->setText(AppStrings::of(QString::fromLatin1(kTdsChipKeys[q])));
    yearHeading_->setText(state_.yearHeading());
    rebuildCards();
}

// Shows the dialog with the current date and hands a picked one to the state, whose changed signal
// updates the button. A cancelled dialog changes nothing.
QCoro::Task<> TdsReportScreen::pickDate(bool from) {
    QPointer<TdsReportScreen> self(this);
    const QDate current = from ? state_.from() : state_.to();
    QString title = from ? QStringLiteral("From") : QStringLiteral("To");
    const std::optional<QDate> picked = co_await voucher_form::pickDate(this, current, title);
    // The screen may be gone by the time the dialog is answered, so self is tested before state_
    // is touched.
    if (!self || !picked) co_return;
    if (from)
        state_.setFrom(*picked);
    else
        state_.setTo(*picked);
}

// Checks the condition again rather than relying on the disabled button, because the selected
// account is dereferenced below. Without a navigator above the screen nothing happens.
void TdsReportScreen::openLedger() {
    if (!state_.canViewLedger()) return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    nav->push(new LedgerViewScreen(state_.sources(), state_.companyId(), *state_.selectedAccount(),
                                   state_.selectedAccountName(), ReportFormat::_iso(state_.from()),
                                   ReportFormat::_iso(state_.to()), false));
}

// Handles the tab keys first and consumes them; other events go to clickOnEnter(), and to the base
// class only if that did not take them.
bool TdsReportScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Tab and Ctrl+Shift+Tab switch tabs from any control (the account box would
        // take the tab character as a search otherwise).
        if ((key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            const int n = tabs_->count();
            // Going back adds n - 1 instead of subtracting 1, which avoids a negative index: from
            // tab 0 of 2, (0 + 1) % 2 = 1.
            tabs_->setCurrentIndex((tabs_->currentIndex() + (back ? n - 1 : 1)) % n);
            return true;
        }
    }
    return clickOnEnter(watched, event) || ReportPage::eventFilter(watched, event);
}

QWidget* TdsReportScreen::firstFocus() const { return account_; }

// The task has already started when it arrives here. One that ended without waiting is not stored,
// and finished ones are swept out at the next call, so the list does not grow with use.
void TdsReportScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

}  // namespace orvanta
