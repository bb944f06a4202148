/*
 * Lets the user pick an account, a date range and the skip-opening switch, and opens the statement
 * page with them. The controls write into state_, and its changed signal runs redraw, so what they
 * show is set from one place. Choosing an account goes from pickAccount, which waits for the
 * ledger list, through openPicker and fillPicker to choosePicked; picker_ holds the rows and the
 * search for that time and is reset on choosing or dismissing. Key presses on the account box, the
 * search field and the list are handled in eventFilter.
 */
#include "reports/ledger/ledger_report_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_bottom_panel.h"
#include "reports/ledger/ledger_view_screen.h"
#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/form_icon.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

// Each picker item carries its group code and its index into picker_->ledgers(). The index is
// needed because a filtered list numbers its items afresh: when only ledgers 2 and 5 match, list
// row 1 must still lead to ledger 5.
constexpr int kLrGroupRole = Qt::UserRole + 1;
constexpr int kLrRowRole = Qt::UserRole + 2;

// A picker row: the name, and under it the group code, small and grey.
class LrPickerDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the same for each row, which setUniformItemSizes in openPicker relies on.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 44};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its rows with one painter, so the pen and font set here must be restored
        // or they would carry over into the next row.
        p->save();
        const QRect r = option.rect;
        const bool current = option.state & QStyle::State_Selected;
        p->fillRect(r, current ? QColor(0xE3, 0xF2, 0xFD) : QColor(Qt::white));
        p->setPen(QColor(0xE0, 0xE0, 0xE0));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        QFont font = option.font;
        p->setFont(font);
        p->setPen(QColor(0x21, 0x21, 0x21));
        // In a row 44 high the name takes 22 from 4 below the top, and the group code 16 from 25
        // below it, ending at 40, clear of the line along the bottom edge.
        const QRect name(r.left() + 12, r.top() + 4, r.width() - 24, r.height() / 2);
        p->drawText(
            name, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, name.width()));
        // A QFont is sized in points or in pixels and reports -1 for the other, so the one in use
        // is scaled: 10 points become 8, 15 pixels become 12. The floor of 1 matters because 1 * 4
        // / 5 is 0 in integers, which setPixelSize does not accept.
        QFont small = font;
        if (font.pointSizeF() > 0)
            small.setPointSizeF(font.pointSizeF() * 0.8);
        else if (font.pixelSize() > 0)
            small.setPixelSize(std::max(1, font.pixelSize() * 4 / 5));
        p->setFont(small);
        p->setPen(QColor(0x75, 0x75, 0x75));
        p->drawText(QRect(r.left() + 12, name.bottom(), r.width() - 24, r.height() / 2 - 6),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data(kLrGroupRole).toString());
        p->restore();
    }
};

QPushButton* lrBox(const QString& name, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* box = new QPushButton(parent);
    box->setObjectName(name);
    box->setIcon(parent->style()->standardIcon(icon));
    box->setMinimumHeight(40);
    box->setStyleSheet(control_styles::fieldBox());
    return box;
}

QLabel* lrHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

}  // namespace

LedgerReportScreen::LedgerReportScreen(ReportSources sources, QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("ledgerReportScreen"), QStringLiteral("ledger_title"),
                 AppScreen::ledger, parent, 8),
      state_(std::move(sources), std::move(companyId)) {
    // The page holds the keys while none of its controls can, but is no Tab stop: nothing
    // shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();

    // Created without text; retranslate fills it at the end of the constructor and again when the
    // language changes.
    selectLabel_ = lrHeading(QString(), body);
    column->addWidget(selectLabel_);
    account_ = lrBox(QStringLiteral("ledgerAccountBox"), QStyle::SP_DirHomeIcon, body);
    account_->setIcon(
        QIcon(formIconPixmap(FormIcon::person, 18, QColor(0x54, 0x6E, 0x7A), devicePixelRatioF())));
    account_->installEventFilter(this);
    // The returned task is dropped and the coroutine runs on by itself, so pickAccount has to
    // check that the page still exists after its wait.
    connect(account_, &QPushButton::clicked, this, [this] { pickAccount(); });
    column->addWidget(account_);

    column->addSpacing(8);
    dates_ = addRangeBar(state_, QStringLiteral("ledgerFromDate"), QStringLiteral("From Date"),
                         QStringLiteral("ledgerToDate"), QStringLiteral("To Date"),
                         ReportDateBar::Flow::stacked);

    column->addSpacing(8);
    column->addWidget(lrHeading(QStringLiteral("Options"), body));
    auto* frame = new QFrame(body);
    frame->setObjectName(QStringLiteral("ledgerOptions"));
    frame->setStyleSheet(QStringLiteral(
        "#ledgerOptions { border: 1px solid #CBD5E1; border-radius: 8px; background: white; }"));
    auto* frameColumn = new QVBoxLayout(frame);
    skip_ = new QCheckBox(QStringLiteral("Skip Opening Balance"), frame);
    skip_->setObjectName(QStringLiteral("ledgerSkipOpening"));
    connect(skip_, &QCheckBox::toggled, this, [this](bool on) { state_.setSkipOpening(on); });
    frameColumn->addWidget(skip_);
    column->addWidget(frame);

    column->addSpacing(12);
    view_ = addViewButton(QStringLiteral("ledgerView"), [this] { viewLedger(); });
    view_->setIcon(QIcon(lineIconPixmap(LineIcon::document, 18, Qt::white, devicePixelRatioF())));
    addFooter(state_.sources().maker);

    // Connected once the controls exist, since redraw uses account_, dates_ and skip_ without null
    // checks. The retranslate call below needs them too, and view_ and selectLabel_ as well.
    connect(&state_, &LedgerReportState::changed, this, &LedgerReportScreen::redraw);
    retranslate();
}

LedgerBottomPanel* LedgerReportScreen::picker() const {
    // One that is closing (hidden, deleted soon) counts as gone.
    auto* panel =
        findChild<LedgerBottomPanel*>(QStringLiteral("ledgerPicker"), Qt::FindDirectChildrenOnly);
    return panel && !panel->isHidden() ? panel : nullptr;
}

QLineEdit* LedgerReportScreen::pickerSearch() const {
    LedgerBottomPanel* p = picker();
    return p ? p->findChild<QLineEdit*>(QStringLiteral("ledgerSearch")) : nullptr;
}

QListWidget* LedgerReportScreen::pickerList() const {
    LedgerBottomPanel* p = picker();
    return p ? p->findChild<QListWidget*>(QStringLiteral("ledgerPickerList")) : nullptr;
}

void LedgerReportScreen::retranslate() {
    selectLabel_->setText(uiText("ledger_select_account"));
    view_->setText(uiText("ledger_view_ledger_button"));
    // The account's name and the prompt in its box also depend on the language.
    redraw();
}

void LedgerReportScreen::redraw() {
    const QString name = state_.accountName();
    // The prompt stands for no account at all. A chosen account without a name in the current
    // language leaves the box blank instead.
    account_->setText(name.isEmpty() && !state_.account() ? uiText("ledger_choose_account") : name);
    account_->setStyleSheet(control_styles::fieldBox(!state_.account()));
    dates_->refresh();
    // When the user flipped the box, it already has this value and setChecked emits nothing, so
    // the round through toggled and changed ends here.
    skip_->setChecked(state_.skipOpening());
    postNotice(state_.notice());
}

QCoro::Task<> LedgerReportScreen::pickAccount() {
    if (picker()) co_return;
    QPointer<LedgerReportScreen> self(this);
    QCoro::Task<std::optional<std::vector<QVariantMap>>> loading = state_.loadLedgers();
    std::optional<std::vector<QVariantMap>> ledgers = co_await std::move(loading);
    // Much can change during the wait: the page may be deleted, the read may have failed, the page
    // may be covered, or an earlier click may have opened the picker, since two quick clicks both
    // pass the first check. self is tested first because isVisible and picker use the page.
    if (!self || !ledgers || !isVisible() || picker()) co_return;
    openPicker(std::move(*ledgers));
}

void LedgerReportScreen::openPicker(std::vector<QVariantMap> ledgers) {
    // A new state for each opening, so the search starts empty. The language is fixed here for as
    // long as the panel is up.
    picker_ =
        std::make_unique<AccountPickerState>(std::move(ledgers), appLanguageNotifier().value());
    // picker() searches the page's direct children for this name, so both the parent and the name
    // must stay as they are.
    auto* panel = new LedgerBottomPanel(this, 0.75, true, QStringLiteral("ledgerPicker"));
    auto* search = new QLineEdit(panel->panel());
    search->setObjectName(QStringLiteral("ledgerSearch"));
    search->setPlaceholderText(uiText("ledger_search_account"));
    search->addAction(
        QIcon(formIconPixmap(FormIcon::search, 18, QColor(0x75, 0x75, 0x75), devicePixelRatioF())),
        QLineEdit::LeadingPosition);
    search->setMinimumHeight(38);
    panel->content()->addWidget(search);
    auto* list = new QListWidget(panel->panel());
    list->setObjectName(QStringLiteral("ledgerPickerList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new LrPickerDelegate(list));
    panel->content()->addWidget(list, 1);
    search->installEventFilter(this);
    list->installEventFilter(this);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The panel can outlast picker_, which is reset when an account is chosen or the panel
        // dismissed.
        if (!picker_) return;
        picker_->setSearch(text);
        fillPicker();
    });
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // choosePicked takes the current item, so the clicked one is made current first.
        if (QListWidget* l = pickerList()) l->setCurrentItem(item);
        choosePicked();
    });
    QPointer<LedgerReportScreen> self(this);
    // Dismissing drops the rows without calling state_.choose, which leaves the earlier account in
    // place. The guarded pointer covers a callback that comes after the page is gone.
    panel->setOnDismiss([self] {
        if (!self) return;
        self->picker_.reset();
        self->account_->setFocus(Qt::OtherFocusReason);
    });
    fillPicker();
    panel->open(search);
}

void LedgerReportScreen::fillPicker() {
    QListWidget* list = pickerList();
    if (!list || !picker_) return;
    list->clear();
    for (size_t row : picker_->shown()) {
        auto* item = new QListWidgetItem(picker_->nameOf(row), list);
        item->setData(kLrGroupRole, picker_->groupOf(row));
        item->setData(kLrRowRole, static_cast<qulonglong>(row));
    }
    // The first match is made current so that Enter in the search field can choose it straight
    // away. With no match there is no current item, and choosePicked returns leaving the panel
    // open.
    if (list->count() > 0) list->setCurrentRow(0);
}

void LedgerReportScreen::choosePicked() {
    QListWidget* list = pickerList();
    LedgerBottomPanel* panel = picker();
    if (!list || !panel || !picker_) return;
    QListWidgetItem* item = list->currentItem();
    if (!item) return;
    const size_t row = item->data(kLrRowRole).toULongLong();
    // The row is copied out before the panel closes and picker_ is reset, because the ledgers live
    // in picker_. An index out of range leaves this empty, and choose then keeps the previous
    // account.
    std::optional<QVariantMap> chosen;
    if (row < picker_->ledgers().size()) chosen = picker_->ledgers()[row];
    panel->close();
    picker_.reset();
    state_.choose(std::move(chosen));
    account_->setFocus(Qt::OtherFocusReason);
}

void LedgerReportScreen::viewLedger() {
    const LedgerReportState::ViewChoice c = state_.viewChoice();
    // A refusal key means the other fields of the choice were not filled in, so nothing below may
    // use them.
    if (!c.refusalKey.isEmpty()) {
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(AppStrings::of(c.refusalKey), NoticeBar::Tone::plain);
        return;
    }
    // The statement page is created only when there is a navigator to push it on; otherwise it
    // would have no place to go.
    if (NavigatorStack* nav = NavigatorStack::of(this))
        nav->push(new LedgerViewScreen(state_.sources(), state_.companyId(), c.accountCode,
                                       c.accountName, c.fromIso, c.toIso, c.skipOpening));
}

// Returning true consumes the key; returning false lets the watched widget handle it. With no
// picker open, search and list are null, so only the account box and the base class remain.
bool LedgerReportScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return ReportPage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    QLineEdit* search = pickerSearch();
    QListWidget* list = pickerList();
    if (search && watched == search) {
        // Down moves into the list only if it has rows, so focus never lands on an empty one.
        if (key->key() == Qt::Key_Down && list && list->count() > 0) {
            list->setFocus(Qt::OtherFocusReason);
            if (list->currentRow() < 0) list->setCurrentRow(0);
            return true;
        }
        if (enter) {
            choosePicked();
            return true;
        }
        // Remaining keys go to the field as ordinary typing and do not pass through the base
        // filter.
        return false;
    }
    if (list && watched == list) {
        // Up leaves the list only from the first row, or when no row is current (-1); from row 1
        // the list itself moves to row 0.
        if (key->key() == Qt::Key_Up && list->currentRow() <= 0 && search) {
            search->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter) {
            choosePicked();
            return true;
        }
        return false;
    }
    // A QPushButton answers Space by itself but Enter only as a default or auto-default button, so
    // Enter is turned into a click here.
    if (enter && watched == account_) {
        account_->click();
        return true;
    }
    return ReportPage::eventFilter(watched, event);
}

}  // namespace orvanta
