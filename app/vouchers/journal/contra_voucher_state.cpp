/*
 * Holds a contra in two shapes at once: the grid's lines, and the flat debit, credit and amount
 * fields derived from them. Edits reach those fields through _onGridChanged(), firstRefusal()
 * checks both shapes, and row() builds the row to store from the fields. showStored() runs the
 * other way, from a stored row to the fields and a rebuilt pair of lines. A save starts in _save()
 * and passes to storeAndClose() of the base class, which calls back into storeRows() during the
 * company's database work. Numbering, cancelling and closing stay in DcVoucherState, steered by
 * contraKind().
 */
#include "vouchers/journal/contra_voucher_state.h"

#include <QtCore/QDebug>

#include <exception>
#include <utility>

#include "language/app_strings.h"
#include "models/inst_type.h"
#include "services/db/company_books.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "services/vouchers/stores/voucher_ledgers.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

QString contraText(const char* text) {
    return QString::fromUtf8(text);
}

// The constructor and the static proposedNumber() share this one value, so a proposal made without
// a state uses the same prefixes. The name also starts the text and preference keys, as in
// "contra_voucher_saved": changing it would look up other texts and another counter.
const DcVoucherState::Kind& contraKind() {
    static const DcVoucherState::Kind kind{.name = contraText("contra"),
                                           .voucherType = contraText("CONTRA"),
                                           .table = contraText("contra_voucher_master"),
                                           .programPrefix = contraText("OV/Contra/"),
                                           .ownPrefix = contraText("CON-")};
    return kind;
}

}  // namespace

ContraVoucherScreenState::ContraVoucherScreenState(ItemBillSources sources, QString companyId_,
                                                   QString mode_, std::optional<qint64> voucherId_,
                                                   std::shared_ptr<VoucherDialogs> dialogs)
    : DcVoucherState(std::move(sources), contraKind(), std::move(companyId_), std::move(mode_),
                     voucherId_, std::move(dialogs)) {}

// Runs at opening and again after an account is added or modified from the grid. A failed read
// keeps the list from before and skips changed(), since there is nothing new to draw.
void ContraVoucherScreenState::_loadBankCashAccounts() {
    try {
        _bankCashAccounts = VoucherDbHelper::getBankCashAccounts(*books().database(), companyId);
    } catch (const std::exception& e) {
        qDebug().noquote() << contraText("Error loading bank/cash accounts for contra: ") +
                                  messageOf(e);
        return;
    }
    changed();
}

// With all three values unset the result is "OV/Contra/1001": unset numbering counts as the
// program's own, and an unset counter as 1001.
QString ContraVoucherScreenState::proposedNumber(std::optional<bool> appGenerated,
                                                 std::optional<QString> prefix,
                                                 std::optional<qint64> next) {
    return DcVoucherState::proposedNumber(contraKind(), appGenerated, std::move(prefix), next);
}

// The first debit line and the first line of the other side fill the fields. Any further lines
// stay in _gridLines, where firstRefusal() counts them. A side that is missing empties its fields,
// so nothing is left over from an earlier edit.
void ContraVoucherScreenState::_onGridChanged(const std::vector<DcLine>& lines) {
    _gridLines = lines;
    // These point into _gridLines, the state's own copy, and hold only until that vector is next
    // assigned.
    const DcLine* debit = nullptr;
    const DcLine* credit = nullptr;
    for (const DcLine& l : _gridLines) {
        if (l.side == QLatin1String("D")) {
            if (!debit) debit = &l;
        } else if (!credit) {
            credit = &l;
        }
    }
    _drAccountCode = debit ? debit->accountCode : QString();
    _drNarration = debit ? debit->narration : QString();
    _crAccountCode = credit ? credit->accountCode : QString();
    _crNarration = credit ? credit->narration : QString();
    // Only the debit feeds the amount; the credit's amount is compared with it in firstRefusal()
    // and is not stored separately.
    _amountController = debit ? amount_text::fieldText(money::toPaise(debit->amount)) : QString();
    changed();
}

void ContraVoucherScreenState::setInstType(const QString& type) {
    _instType = type.isEmpty() ? contraText("CASH") : type;
    changed();
}

// The checks run from the shape of the grid to single fields, and the first failure decides which
// message _save() shows.
std::optional<QString> ContraVoucherScreenState::firstRefusal() const {
    const DcLine* debit = nullptr;
    const DcLine* credit = nullptr;
    int debits = 0, credits = 0;
    for (const DcLine& l : _gridLines) {
        if (l.side == QLatin1String("D")) {
            if (debits++ == 0) debit = &l;
        } else if (credits++ == 0) {
            credit = &l;
        }
    }
    // Has to come first: past this point both pointers are set, and the balance check reads
    // through them. Two debits and one credit, or a lone debit, stop here.
    if (debits != 1 || credits != 1) return contraText("contra_grid_two_lines");
    if (!money::withinMilli(debit->amount, credit->amount, 9)) return contraText("vlines_not_balanced");
    if (_drAccountCode.trimmed().isEmpty()) return contraText("contra_select_debit_account");
    if (_crAccountCode.trimmed().isEmpty()) return contraText("contra_select_credit_account");
    if (_drAccountCode == _crAccountCode) return contraText("contra_same_account_error");
    // Two lines of 0 balance and pass the checks above, so this is the one that stops a voucher
    // without an amount.
    if (amount_text::paise(_amountController) <= 0) return contraText("contra_enter_valid_amount");
    if (_voucherNoController.trimmed().isEmpty()) return contraText("contra_enter_voucher_no");
    return std::nullopt;
}

// One total_amount serves both sides, which is why a save insists on exactly one debit and one
// credit. The amount is read back from the text field, not from the grid's lines, and a new contra
// is written as not cancelled.
RowMap ContraVoucherScreenState::row() const {
    return {{contraText("company_id"), companyId},
            {contraText("voucher_no"), _voucherNoController.trimmed()},
            {contraText("voucher_date"), _dateIso()},
            {contraText("dr_account_code"), _drAccountCode},
            {contraText("cr_account_code"), _crAccountCode},
            {contraText("total_amount"), money::fromPaise(amount_text::paise(_amountController))},
            {contraText("inst_type"), _instType},
            {contraText("inst_no"), _instNoController.trimmed()},
            {contraText("narration"), _narrationController.trimmed()},
            {contraText("is_cancelled"), 0},
            {contraText("dr_narration"), _drNarration},
            {contraText("cr_narration"), _crNarration}};
}

// Needs the state to be owned by a shared pointer, as setUpState() makes it. A second call while a
// save is waiting ends at the _saving test, so one entry isn't stored twice.
QCoro::Task<> ContraVoucherScreenState::_save() {
    const std::shared_ptr<DcVoucherState> self = shared_from_this();
    if (_isViewMode() || _saving) co_return;
    const std::optional<QString> refusal = firstRefusal();
    if (refusal) {
        _showSnackBar(AppStrings::of(*refusal));
        co_return;
    }
    co_await storeAndClose();
}

// Called by _storeInCompany() once the year question is settled. Nothing is caught here: an
// exception must get out so that the save counts as failed.
void ContraVoucherScreenState::storeRows(const std::shared_ptr<SqliteDatabase>& db) {
    DcVoucherStore::save(db, ContraVoucher{row()}, &drive());
}

// Reads voucherId without a test, relying on start() to come here only when there is one. False
// means no such row, and the caller then shows the not-found message. The caller also redraws, so
// there is no changed() here.
bool ContraVoucherScreenState::showStored(SqliteDatabase& db) {
    const std::optional<QVariantMap> stored = DcVoucherStore::contraRow(db, companyId, *voucherId);
    if (!stored) return false;
    const QVariantMap& r = *stored;
    const QString dr = r.value(contraText("dr_account_code")).toString();
    const QString cr = r.value(contraText("cr_account_code")).toString();
    const QHash<QString, QString> names = VoucherLedgers::names(db, companyId, {dr, cr});
    // A code without a known name is shown as the code itself, so the line isn't left blank.
    const auto nameOf = [&](const QString& code) { return names.value(code, code); };
    const QDate date = QDate::fromString(r.value(contraText("voucher_date")).toString(), Qt::ISODate);
    // An unreadable stored date leaves the date the state was constructed with.
    if (date.isValid()) _voucherDate = date;
    const QVariant total = r.value(contraText("total_amount"));
    // Tries the value as a number, then as trimmed text, then settles for 0, so a null or
    // unreadable total doesn't keep the rest of the voucher from being shown.
    bool ok = false;
    double amount = total.toDouble(&ok);
    if (!ok) amount = total.toString().trimmed().toDouble(&ok);
    if (!ok) amount = 0;
    amount = money::round(amount);
    _voucherNoController = r.value(contraText("voucher_no")).toString();
    _drAccountCode = dr;
    _crAccountCode = cr;
    _amountController = amount_text::twoDecimals(money::toPaise(amount));
    const QVariant inst = r.value(contraText("inst_type"));
    _instType = InstType::normalize(
        inst.isNull() ? std::nullopt : std::optional<QString>(inst.toString()), contraText("CASH"));
    _instNoController = r.value(contraText("inst_no")).toString();
    _narrationController = r.value(contraText("narration")).toString();
    _drNarration = r.value(contraText("dr_narration")).toString();
    _crNarration = r.value(contraText("cr_narration")).toString();
    // The row holds a single total, so both lines get the same amount. The screen builds its view
    // grid after this read and takes these as its initial lines.
    _gridLines = {DcLine{contraText("D"), dr, nameOf(dr), amount, _drNarration},
                  DcLine{contraText("C"), cr, nameOf(cr), amount, _crNarration}};
    return true;
}

}  // namespace orvanta
