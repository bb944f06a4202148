// The account master's breakdown dialogs: the opening bills and the uncleared cheques.
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/account/add_account_screen_p.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "services/master_data/tds_master_service.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/duplicate_name_guard.h"

namespace orvanta {

namespace {

// What the Add Bill and Add Cheque dialogs tell apart: their names, title and labels.
struct RefDateAmountForm {
    // The char pointers are kept as they are, not copied, and askRefDateAmount reads them after
    // sheet has run, so they have to outlive the call. Both callers pass string literals, which
    // do. The texts shown to the user are QString because some of them come from uiText.
    const char* dialogName;
    QString title;
    const char* refName;
    const char* dateName;  // nullptr: the date field has no name
    const char* amountName;
    const char* confirmName;
    QString refLabel;
    QString dateLabel;
};

// What a completed dialog hands back: a trimmed, non-empty reference and an amount above zero,
// since the Add handler checks both before it accepts. The two callers turn it into their own item
// type.
struct RefDateAmount {
    QString ref;
    QDate date;
    double amount = 0;
};

// A small dialog of a reference, a date up to today and an amount; Add takes it once the
// reference is filled and the amount is above zero. Nothing when it is cancelled or closed.
QCoro::Task<std::optional<RefDateAmount>> askRefDateAmount(QWidget* parent,
                                                          RefDateAmountForm form) {
    // A QPointer, because the dialog can be destroyed while the coroutine waits, for instance
    // together with its parent. It then reads as null, which is what the tests after the wait rely
    // on.
    QPointer<QDialog> d = sheet(parent, form.dialogName, form.title);
    auto* f = new QFormLayout(d);
    auto* ref = new QLineEdit(d);
    ref->setObjectName(QString::fromLatin1(form.refName));
    auto* date = new QDateEdit(Clock::today(), d);
    if (form.dateName) date->setObjectName(QString::fromLatin1(form.dateName));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // Today is read when the dialog is built and serves as both the first value and the upper
    // limit; the lower limit is 1 January 2015. The date needs no check in the Add handler,
    // because the field itself keeps to this range.
    date->setDateRange(QDate(2015, 1, 1), Clock::today());
    auto* amount = new QLineEdit(d);
    amount->setObjectName(QString::fromLatin1(form.amountName));
    f->addRow(form.refLabel, ref);
    f->addRow(form.dateLabel, date);
    f->addRow(uiText("acc_amount_label"), amount);
    auto* cancel = new QPushButton(uiText("cancel"), d);
    auto* add = new QPushButton(uiText("add"), d);
    add->setObjectName(QString::fromLatin1(form.confirmName));
    add->setDefault(true);
    f->addRow(cancel, add);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // With a part missing the click does nothing and the dialog stays open with what was typed. A
    // reference of two spaces trims to empty, so it is held back even beside an amount of 500; a
    // reference of B-12 with an amount of 0 is held back too.
    QObject::connect(add, &QPushButton::clicked, d, [d, ref, amount] {
        if (AddAccountState::parseAmount(amount->text()) > 0 && !ref->text().trimmed().isEmpty())
            d->accept();
    });
    const int r = co_await runDialog(d);
    std::optional<RefDateAmount> answer;
    // The three fields are children of the dialog, so they may be read only while it still exists;
    // the test of d has to come before the result is used. The answer is copied out before the
    // dialog is deleted.
    if (d && r == QDialog::Accepted)
        answer = RefDateAmount{ref->text().trimmed(), date->date(),
                               AddAccountState::parseAmount(amount->text())};
    // Deferred deletion, so that a signal handler of the dialog still on the call stack can finish
    // before the object goes.
    if (d) d->deleteLater();
    co_return answer;
}

}  // namespace

// Asks for one bill and gives it back without storing it; the caller decides whether it joins the
// list. The first member stays empty for a bill typed here.
QCoro::Task<std::optional<OpeningBill>> AddAccountScreen::_showAddSingleBillDialog(
    QPointer<QWidget> over) {
    const RefDateAmountForm form{"addBillDialog",   uiText("acc_add_bill"),
                                 "billRefField",    "billDateField",
                                 "billAmountField", "addBillConfirm",
                                 QStringLiteral("Bill Reference"), QStringLiteral("Bill Date")};
    QWidget* const parent = over ? over.data() : this;
    const std::optional<RefDateAmount> answer = co_await askRefDateAmount(parent, form);
    if (!answer) co_return std::nullopt;
    co_return OpeningBill{std::nullopt, answer->ref, answer->date, answer->amount};
}

// Edits a copy of the opening bills. The bins and the add button change that copy and redraw the
// list from it, and the state gets the result in one call at the end, after Save. Cancel or
// closing the dialog drops the copy, so the state stays as it was.
QCoro::Task<> AddAccountScreen::_showOpeningBalanceBreakdownDialog() {
    const ScreenRef self(this);
    // Shared ownership, because the redraw function, the bin handlers and the add coroutine work
    // on the same vector, and this method reads it again after the dialog is done.
    auto copy = std::make_shared<std::vector<OpeningBill>>(state_->_openingBills);
    const std::vector<CarriedSettlement> carried = state_->_carriedSettlements;
    // The target is taken once, on opening, from the text of the opening balance. The instruction
    // and the match test both use this figure.
    const double target = AddAccountState::parseAmount(state_->_openingBalanceController);
    QPointer<QDialog> d = sheet(this, "billBreakdownDialog", QStringLiteral("Bill-wise Breakdown"));
    d->resize(480, 440);
    auto* v = new QVBoxLayout(d);
    auto* instruction = note(d, "billInstruction");
    instruction->setText(
        AppStrings::template_(QStringLiteral("acc_opening_balance_bills_instruction_template"),
                              {{QStringLiteral("target"), money2(target)}}));
    v->addWidget(instruction);
    auto* list = new QListWidget(d);
    list->setObjectName(QStringLiteral("billList"));
    list->setMaximumHeight(260);
    v->addWidget(list);
    auto* total = new QLabel(d);
    total->setObjectName(QStringLiteral("billTotal"));
    v->addWidget(total);
    auto* add = new QPushButton(QStringLiteral("+ ") + uiText("acc_add_bill"), d);
    add->setObjectName(QStringLiteral("addBillButton"));
    v->addWidget(add);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(uiText("cancel"), d);
    cancel->setObjectName(QStringLiteral("billCancel"));
    auto* save = new QPushButton(uiText("save"), d);
    save->setObjectName(QStringLiteral("billSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    v->addLayout(buttons);
    // The function must be able to pass itself on to the bin handlers it creates. It captures
    // itself weakly: a strong capture would make it own itself, and neither it nor the vector
    // would ever be freed. The strong references sit in the button connections and in this frame.
    auto redraw = std::make_shared<std::function<void()>>();
    *redraw = [copy, carried, list, total, target, weak = std::weak_ptr(redraw)]() {
        const auto redraw = weak.lock();
        if (!redraw) return;
        list->clear();
        // This goes by the editable bills alone, so the line also appears above carried
        // settlements when no bill has been entered.
        if (copy->empty()) list->addItem(uiText("acc_no_bills_added_yet"));
        // The carried settlements first, read-only and out of the total.
        for (const CarriedSettlement& c : carried) {
            auto* item = new QListWidgetItem(
                c.billRef + QStringLiteral(" — ₹") + money2(c.amount) + QLatin1Char(' ') +
                    (c.side == QStringLiteral("CR") ? QStringLiteral("Cr") : QStringLiteral("Dr")) +
                    QStringLiteral("\n") + dmy(c.billDate) + QStringLiteral(" · ") +
                    uiText("acc_carried_settlement_note"),
                list);
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(QColor(0x61, 0x61, 0x61));
        }
        for (size_t i = 0; i < copy->size(); ++i) {
            const auto& b = (*copy)[i];
            auto* item = new QListWidgetItem(list);
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(4, 2, 4, 2);
            h->addWidget(new QLabel(b.billRef + QStringLiteral(" — ₹") + money2(b.amount) +
                                    QStringLiteral("\n") + dmy(b.billDate)),
                         1);
            auto* bin = new QToolButton;
            bin->setObjectName(QStringLiteral("removeBill_%1").arg(i));
            bin->setText(QStringLiteral("🗑"));
            h->addWidget(bin);
            // A list item does not take its height from the widget set on it, so the two-line row
            // passes its size on here; otherwise it would be cut off. The row is created without a
            // parent because setItemWidget hands it to the list.
            item->setSizeHint(row->sizeHint());
            list->setItemWidget(item, row);
            // The index is the bill's position at the time of drawing, so it holds just until the
            // vector changes, and every change must be followed by a redraw. With three bills,
            // removing index 0 moves the second to 0, and its new bin becomes removeBill_0.
            QObject::connect(bin, &QToolButton::clicked, list, [copy, i, redraw] {
                copy->erase(copy->begin() + long(i));
                // The redraw clears the list and with it the button whose click is being handled,
                // so it waits until control is back in the event loop.
                QTimer::singleShot(0, [redraw] { (*redraw)(); });
            });
        }
        // The sum covers the editable bills, not the carried settlements. A mismatch changes the
        // text and colour of the total but does not disable Save in this dialog.
        const bool match = AddAccountState::billsMatch(*copy, target);
        total->setText(uiText("acc_total_colon") + QStringLiteral("   ₹") +
                       money2(AddAccountState::billsSum(*copy)) + QStringLiteral(" ") +
                       (match ? QStringLiteral("✓") : uiText("acc_mismatch_paren")));
        total->setStyleSheet(match ? QStringLiteral("color: #2E7D32; font-weight: bold;")
                                   : QStringLiteral("color: #EF6C00; font-weight: bold;"));
    };
    (*redraw)();
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(save, &QPushButton::clicked, d, &QDialog::accept);
    // Enter saves, Esc cancels; the keys start on adding a bill.
    save->setDefault(true);
    add->setFocus();
    connect(add, &QPushButton::clicked, d, [this, copy, redraw, over = QPointer<QWidget>(d)]() {
        // The coroutine lambda captures nothing and takes what it needs as parameters. Parameters
        // are copied into the coroutine's frame, whereas captures would live in the handler
        // object, which can go away with the dialog during the wait. The returned task may be
        // dropped, as a QCoro task starts at once and runs on without it.
        [](AddAccountScreen* screen, QPointer<QWidget> over,
           std::shared_ptr<std::vector<OpeningBill>> copy,
           std::shared_ptr<std::function<void()>> redraw) -> QCoro::Task<> {
            const ScreenRef self(screen);
            const auto bill = co_await screen->_showAddSingleBillDialog(over);
            // Three ways to end without a change: the screen is gone, the bill was cancelled, or
            // the breakdown dialog has closed meanwhile. The last matters because redraw writes to
            // the list and total label inside that dialog.
            if (!self || !bill || !over) co_return;
            copy->push_back(*bill);
            (*redraw)();
        }(this, over, copy, redraw);
    });
    const int r = co_await runDialog(d);
    if (d) d->deleteLater();
    // The screen is tested before state_ is touched, since it may have been destroyed during the
    // wait. The edited copy does not belong to the dialog, so it is still there after deleteLater.
    if (!self || r != QDialog::Accepted) co_return;
    state_->setOpeningBills(*copy);
}

// Serves both cheque lists and does not know which one it is asked for; the add handler that calls
// it puts the item into its own vector.
QCoro::Task<std::optional<UnclearedBankItem>> AddAccountScreen::_showAddBankItemDialog(
    QPointer<QWidget> over) {
    const RefDateAmountForm form{"addChequeDialog",   uiText("acc_add_cheque"),
                                 "chequeRefField",    nullptr,
                                 "chequeAmountField", "addChequeConfirm",
                                 QStringLiteral("Cheque/Ref No."), QStringLiteral("Date")};
    QWidget* const parent = over ? over.data() : this;
    const std::optional<RefDateAmount> answer = co_await askRefDateAmount(parent, form);
    if (!answer) co_return std::nullopt;
    co_return UnclearedBankItem{std::nullopt, answer->ref, answer->date, answer->amount};
}

// Holds a copy of each of the two cheque lists and edits them independently. Save passes both to
// the state in a single call, so a change in either is kept or dropped together with the other.
QCoro::Task<> AddAccountScreen::_showBankBreakdownDialog() {
    const ScreenRef self(this);
    auto issued = std::make_shared<std::vector<UnclearedBankItem>>(state_->_issuedItems);
    auto deposited = std::make_shared<std::vector<UnclearedBankItem>>(state_->_depositedItems);
    QPointer<QDialog> d =
        sheet(this, "bankBreakdownDialog", QStringLiteral("Uncleared Cheques (Opening)"));
    d->resize(480, 520);
    auto* outer = new QVBoxLayout(d);
    auto* scroll = new QScrollArea(d);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* v = new QVBoxLayout(body);
    scroll->setWidget(body);
    // The lists scroll while the Cancel and Save row, added to the outer layout below, stays in
    // sight.
    outer->addWidget(scroll, 1);
    auto* info = note(body, "bankReconNote");
    info->setText(uiText("acc_bank_recon_entries_note"));
    v->addWidget(info);
    // Builds one titled list with its own redraw function and add button. It may capture by
    // reference because it is called directly below, before the method waits; the handlers it
    // connects outlive that call and so take their own copies.
    const auto section = [&](const QString& title, const char* colour,
                             std::shared_ptr<std::vector<UnclearedBankItem>> items,
                             const char* name) {
        auto* head = new QLabel(title, body);
        head->setStyleSheet(
            QStringLiteral("font-weight: bold; color: %1;").arg(QLatin1String(colour)));
        v->addWidget(head);
        auto* list = new QListWidget(body);
        list->setObjectName(QString::fromLatin1(name));
        list->setMaximumHeight(160);
        v->addWidget(list);
        auto redraw = std::make_shared<std::function<void()>>();
        *redraw = [items, list, weak = std::weak_ptr(redraw)]() {
            const auto redraw = weak.lock();
            if (!redraw) return;
            list->clear();
            if (items->empty()) list->addItem(uiText("acc_no_entries"));
            for (size_t i = 0; i < items->size(); ++i) {
                const auto& it = (*items)[i];
                auto* item = new QListWidgetItem(list);
                auto* row = new QWidget;
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(4, 2, 4, 2);
                h->addWidget(new QLabel(it.refNo + QStringLiteral(" — ₹") + money2(it.amount) +
                                        QStringLiteral("\n") + dmy(it.refDate)),
                             1);
                auto* bin = new QToolButton;
                bin->setText(QStringLiteral("🗑"));
                h->addWidget(bin);
                item->setSizeHint(row->sizeHint());
                list->setItemWidget(item, row);
                QObject::connect(bin, &QToolButton::clicked, list, [items, i, redraw] {
                    items->erase(items->begin() + long(i));
                    QTimer::singleShot(0, [redraw] { (*redraw)(); });
                });
            }
        };
        (*redraw)();
        auto* add = new QPushButton(QStringLiteral("+ ") + uiText("add"), body);
        // The button's name is derived from the list's: issuedList gives issuedListAdd,
        // depositedList gives depositedListAdd. Renaming a list renames its button as well.
        add->setObjectName(QString::fromLatin1(name) + QStringLiteral("Add"));
        v->addWidget(add);
        connect(add, &QPushButton::clicked, d, [this, items, redraw, over = QPointer<QWidget>(d)]() {
            [](AddAccountScreen* screen, QPointer<QWidget> over,
               std::shared_ptr<std::vector<UnclearedBankItem>> items,
               std::shared_ptr<std::function<void()>> redraw) -> QCoro::Task<> {
                const ScreenRef self(screen);
                const auto item = co_await screen->_showAddBankItemDialog(over);
                if (!self || !item || !over) co_return;
                items->push_back(*item);
                (*redraw)();
            }(this, over, items, redraw);
        });
    };
    section(QStringLiteral("Issued Cheques (Uncleared)"), "#C62828", issued, "issuedList");
    section(QStringLiteral("Deposited Cheques (Uncleared)"), "#2E7D32", deposited, "depositedList");
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(uiText("cancel"), d);
    auto* save = new QPushButton(uiText("save"), d);
    save->setObjectName(QStringLiteral("bankSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(save, &QPushButton::clicked, d, &QDialog::accept);
    const int r = co_await runDialog(d);
    if (d) d->deleteLater();
    if (!self || r != QDialog::Accepted) co_return;
    state_->setUnclearedCheques(*issued, *deposited);
}

}  // namespace orvanta
