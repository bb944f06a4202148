/*
 * Holds the rules and data of one contra voucher, from entry through save to viewing and
 * cancelling, and draws nothing itself. Grid edits come in through _onGridChanged, which derives
 * the account codes, line narrations and amount text; firstRefusal checks these and row() turns
 * them into the stored values. start() has to run first, to read the accounts and then either the
 * saved voucher or a proposed number. A save runs under a lease on its company, asks the year
 * question, inserts the row and then moves the stored number on. Redraws and messages pass through
 * shown(), so they stop once the screen has gone.
 */
#include "vouchers/contra_voucher_state.h"

#include <QtCore/QDebug>

#include <exception>
#include <utility>

#include "language/app_strings.h"
#include "models/inst_type.h"
#include "services/data_error.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_dialogs.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/amount_text.h"

namespace orvanta {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A DataError carries its own message for the user, so it is preferred; other exceptions fall back
// to what().
QString errorText(const std::exception& e) {
    if (const auto* data = dynamic_cast<const DataError*>(&e)) return data->message();
    return QString::fromUtf8(e.what());
}

// Keys are built per company, so one company's numbering settings do not affect another's.
QString prefKey(const QString& companyId, const char* name) {
    return VoucherConfigPrefs::key(companyId, QString::fromLatin1(name));
}

}  // namespace

// Reads nothing from storage; that waits for start(). The date begins as today, and a view
// replaces it with the saved one.
ContraVoucherScreenState::ContraVoucherScreenState(QString companyId_, QString mode_,
                                                   std::optional<qint64> voucherId_,
                                                   std::shared_ptr<VoucherDialogs> dialogs)
    : companyId(std::move(companyId_)),
      mode(std::move(mode_)),
      voucherId(voucherId_),
      _voucherDate(Clock::today()),
      dialogs_(std::move(dialogs)) {}

// Null dialogs count as not shown. _storeInCompany relies on this: its check comes before it
// dereferences dialogs_.
bool ContraVoucherScreenState::shown() const {
    return dialogs_ && dialogs_->isShown();
}

// Flags such as _saving must be set before this call, because the listener reads the state as it
// stands now.
void ContraVoucherScreenState::changed() {
    if (onChanged && shown()) onChanged();
}

void ContraVoucherScreenState::_showSnackBar(const QString& message, bool success) {
    if (shown()) dialogs_->showMessage(message, success);
}

// The accounts are read in both modes. View mode without a voucherId falls through to the proposed
// number, which also keeps *voucherId in _loadVoucherForView from being read when empty.
void ContraVoucherScreenState::start() {
    _loadBankCashAccounts();
    if (_isViewMode() && voucherId) {
        _loadVoucherForView();
        return;
    }
    _loadVoucherNumber();
}

void ContraVoucherScreenState::_loadBankCashAccounts() {
    try {
        _bankCashAccounts = VoucherDbHelper::getBankCashAccounts(companyId);
    } catch (const std::exception& e) {
        // A failed read is only logged. The list stays as it was, empty on first opening, and the
        // screen shows its no-account notice for an empty list.
        qDebug().noquote() << s("Error loading bank/cash accounts for contra: ") + errorText(e);
        return;
    }
    changed();
}

// With nothing stored the result is "OV/Contra/1001"; a next number of 7 gives "OV/Contra/007".
// With appGenerated false and no prefix, 1001 becomes "CON-1001", while a stored but empty prefix
// is kept and gives plain "1001".
QString ContraVoucherScreenState::proposedNumber(std::optional<bool> appGenerated,
                                                 std::optional<QString> prefix,
                                                 std::optional<qint64> next) {
    const qint64 number = next.value_or(1001);
    if (appGenerated.value_or(true))
        return s("OV/Contra/") + QString::number(number).rightJustified(3, QLatin1Char('0'));
    return prefix.value_or(s("CON-")) + QString::number(number);
}

// Proposes a number without reserving it: the stored value moves on only after a successful save,
// so leaving the screen unsaved uses up nothing. On failure the field stays empty and firstRefusal
// refuses the save until a number is typed.
void ContraVoucherScreenState::_loadVoucherNumber() {
    try {
        PreferenceStore& prefs = PreferenceStore::instance();
        _voucherNoController =
            proposedNumber(prefs.getBool(prefKey(companyId, "contra_app_generated")),
                           prefs.getString(prefKey(companyId, "contra_prefix")),
                           prefs.getInt(prefKey(companyId, "contra_starting_number")));
    } catch (const std::exception& e) {
        qDebug().noquote() << s("Error loading contra number: ") + errorText(e);
        return;
    }
    changed();
}

// Counts from the stored number, not from the text in the voucher number field, so a number typed
// by hand does not shift the sequence. With nothing stored it writes 1002, matching the 1001 that
// was proposed. Errors are caught here because the voucher is already stored when _save calls
// this.
void ContraVoucherScreenState::advanceNumber() {
    try {
        PreferenceStore& prefs = PreferenceStore::instance();
        const QString key = prefKey(companyId, "contra_starting_number");
        prefs.setInt(key, prefs.getInt(key).value_or(1001) + 1);
    } catch (const std::exception& e) {
        qDebug().noquote() << s("Error advancing contra number: ") + errorText(e);
    }
}

void ContraVoucherScreenState::_onGridChanged(const std::vector<DcLine>& lines) {
    // Copied before the search, since debit and credit point into _gridLines and not into the
    // caller's vector.
    _gridLines = lines;
    const DcLine* debit = nullptr;
    const DcLine* credit = nullptr;
    for (const DcLine& l : _gridLines) {
        if (l.side == QLatin1String("D")) {
            if (!debit) debit = &l;
        } else if (!credit) {
            credit = &l;
        }
    }
    // A missing side clears its fields, so codes and amounts from an earlier grid cannot linger
    // and reach a save. The amount comes from the debit line alone; firstRefusal compares it with
    // the credit.
    _drAccountCode = debit ? debit->accountCode : QString();
    _drNarration = debit ? debit->narration : QString();
    _crAccountCode = credit ? credit->accountCode : QString();
    _crNarration = credit ? credit->narration : QString();
    _amountController = debit ? amount_text::fieldText(money::toPaise(debit->amount)) : QString();
    changed();
}

void ContraVoucherScreenState::setVoucherDate(const QDate& date) {
    if (!date.isValid()) return;
    _voucherDate = date;
    changed();
}

void ContraVoucherScreenState::setInstType(const QString& type) {
    // An empty type falls back to CASH, the one value for which showsRefField() hides the
    // reference field.
    _instType = type.isEmpty() ? s("CASH") : type;
    changed();
}

// The same ISO text goes into the saved row, the year question and the cancel call, and
// _loadVoucherForView parses it back with Qt::ISODate.
QString ContraVoucherScreenState::_dateIso() const {
    return _voucherDate.toString(s("yyyy-MM-dd"));
}

// Returns a string key, not display text; _save looks it up in AppStrings. The order decides which
// message the user sees when several checks fail.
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
    // Must stay first: passing it proves that debit and credit are both non-null for the
    // comparison that follows. Two debits and no credit, or an empty grid, stop here.
    if (debits != 1 || credits != 1) return s("contra_grid_two_lines");
    // Compared with a tolerance because the amounts are floating point, where exact equality could
    // refuse lines that match.
    if (!money::withinMilli(debit->amount, credit->amount, 9)) return s("vlines_not_balanced");
    if (_drAccountCode.trimmed().isEmpty()) return s("contra_select_debit_account");
    if (_crAccountCode.trimmed().isEmpty()) return s("contra_select_credit_account");
    if (_drAccountCode == _crAccountCode) return s("contra_same_account_error");
    if (amount_text::paise(_amountController) <= 0) return s("contra_enter_valid_amount");
    if (_voucherNoController.trimmed().isEmpty()) return s("contra_enter_voucher_no");
    return std::nullopt;
}

// The amount goes from the field's text through whole paise and back, so the stored total is what
// firstRefusal checked and not the raw grid value.
RowMap ContraVoucherScreenState::row() const {
    return {{s("company_id"), companyId},
            {s("voucher_no"), _voucherNoController.trimmed()},
            {s("voucher_date"), _dateIso()},
            {s("dr_account_code"), _drAccountCode},
            {s("cr_account_code"), _crAccountCode},
            {s("total_amount"), money::fromPaise(amount_text::paise(_amountController))},
            {s("inst_type"), _instType},
            {s("inst_no"), _instNoController.trimmed()},
            {s("narration"), _narrationController.trimmed()},
            {s("is_cancelled"), 0},
            {s("dr_narration"), _drNarration},
            {s("cr_narration"), _crNarration}};
}

QCoro::Task<> ContraVoucherScreenState::_save() {
    // Keeps this object alive in the coroutine frame if the screen drops its pointer while the
    // save is suspended.
    const std::shared_ptr<ContraVoucherScreenState> self = shared_from_this();
    if (_isViewMode() || _saving) co_return;
    const std::optional<QString> refusal = firstRefusal();
    if (refusal) {
        _showSnackBar(AppStrings::of(*refusal));
        co_return;
    }
    // Set before the first co_await, so a second press during the save returns at the guard above.
    _saving = true;
    changed();
    bool stored = false;
    try {
        // The row goes into this company's database however the selection moves meanwhile.
        ContraVoucherScreenState* st = this;
        // A named local lives in the coroutine frame until the awaited call ends. Its raw pointer
        // stays valid for that time because self holds the object.
        const auto body = [st](CompanyLease& lease) { return st->_storeInCompany(lease); };
        stored = co_await DatabaseHelper::instance().runWithCompany(companyId, body);
    } catch (const std::exception& e) {
        qDebug().noquote() << s("Error saving contra voucher: ") + errorText(e);
        _showSnackBar(
            AppStrings::template_(s("contra_save_error_template"), {{s("error"), errorText(e)}}));
    }
    if (stored) {
        // The contra is stored: nothing after this may report the save as failed.
        advanceNumber();
        _saving = false;
        if (shown()) {
            _showSnackBar(AppStrings::of(s("contra_voucher_saved")), true);
            if (onClose) onClose(true);
        }
        co_return;
    }
    // Reached after an error and also when the store returned false, for instance after the year
    // question was declined. The fields are untouched, so the user can save again.
    _saving = false;
    changed();
}

// Returns false, with nothing written, if the screen has gone or the year question says not to go
// on. shown() is asked again after the await because the screen can close while the question is
// open.
QCoro::Task<bool> ContraVoucherScreenState::_storeInCompany(CompanyLease& lease) {
    const std::shared_ptr<SqliteDatabase> db = lease.database();
    if (!shown()) co_return false;
    const bool goOn = co_await lease.carry(
        VoucherLockHelper::resolveFYMismatch(companyId, *dialogs_, db, _dateIso()));
    if (!goOn || !shown()) co_return false;
    VoucherDbHelper::insertContraVoucher(row());
    co_return true;
}

void ContraVoucherScreenState::_loadVoucherForView() {
    _loadingVoucher = true;
    changed();
    try {
        const std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
        // Matching the company as well as the id makes another company's voucher come back as not
        // found.
        const std::vector<QVariantMap> rows = db->query(
            s("SELECT * FROM contra_voucher_master WHERE id = ? AND company_id = ? LIMIT 1"),
            {*voucherId, companyId});
        if (rows.empty()) {
            _showSnackBar(AppStrings::of(s("contra_voucher_not_found")));
        } else {
            const QVariantMap& r = rows.front();
            const QString dr = r.value(s("dr_account_code")).toString();
            const QString cr = r.value(s("cr_account_code")).toString();
            QVariantMap names;
            for (const QVariantMap& l :
                 db->query(s("SELECT account_code, name_en FROM ledgers WHERE company_id = ? AND "
                             "account_code IN (?, ?)"),
                           {companyId, dr, cr}))
                names.insert(l.value(s("account_code")).toString(), l.value(s("name_en")));
            const auto nameOf = [&](const QString& code) {
                // A code with no ledger row is shown as the code itself, so the line still names
                // its account.
                return names.contains(code) ? names.value(code).toString() : code;
            };
            const QDate date =
                QDate::fromString(r.value(s("voucher_date")).toString(), Qt::ISODate);
            if (date.isValid()) _voucherDate = date;
            const QVariant total = r.value(s("total_amount"));
            bool ok = false;
            double amount = total.toDouble(&ok);
            // A total that does not convert directly is tried as trimmed text, then taken as 0, so
            // an unreadable amount does not stop the rest from loading.
            if (!ok) amount = total.toString().trimmed().toDouble(&ok);
            if (!ok) amount = 0;
            amount = money::round(amount);
            _voucherNoController = r.value(s("voucher_no")).toString();
            _drAccountCode = dr;
            _crAccountCode = cr;
            _amountController = amount_text::twoDecimals(money::toPaise(amount));
            const QVariant inst = r.value(s("inst_type"));
            _instType = InstType::normalize(
                inst.isNull() ? std::nullopt : std::optional<QString>(inst.toString()), s("CASH"));
            _instNoController = r.value(s("inst_no")).toString();
            _narrationController = r.value(s("narration")).toString();
            _drNarration = r.value(s("dr_narration")).toString();
            _crNarration = r.value(s("cr_narration")).toString();
            // The row keeps one total and no grid lines, so both lines are rebuilt with the same
            // amount on opposite sides.
            _gridLines = {DcLine{s("D"), dr, nameOf(dr), amount, _drNarration},
                          DcLine{s("C"), cr, nameOf(cr), amount, _crNarration}};
            // Set last, after the fields are filled: _cancelVoucherAction refuses to run without
            // it, so a failed or empty read cannot lead to a cancel.
            _loaded = true;
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << s("Error loading contra voucher for view: ") + errorText(e);
        _showSnackBar(
            AppStrings::template_(s("contra_load_error_template"), {{s("error"), errorText(e)}}));
    }
    _loadingVoucher = false;
    // Set on success, on a missing row and on error alike; _loaded tells these outcomes apart.
    _viewReadDone = true;
    changed();
}

QCoro::Task<> ContraVoucherScreenState::_cancelVoucherAction() {
    const std::shared_ptr<ContraVoucherScreenState> self = shared_from_this();
    // _cancelling is tested here and set before the await, so a second press cannot start another
    // cancel.
    if (!voucherId || !_loaded || _cancelling) co_return;
    _cancelling = true;
    changed();
    bool cancelled = false;
    try {
        // Nothing that needs destroying is made inside an awaited expression.
        const QString table = s("contra_voucher_master");
        const QString date = _dateIso();
        const QString type = s("CONTRA");
        cancelled = co_await VoucherCancelHelper::cancelVoucher(companyId, *dialogs_, false, table,
                                                                date, *voucherId, type);
    } catch (const std::exception& e) {
        qDebug().noquote() << s("Error cancelling contra voucher: ") + errorText(e);
        _showSnackBar(
            AppStrings::template_(s("contra_cancel_error_template"), {{s("error"), errorText(e)}}));
    }
    _cancelling = false;
    // Closing replaces the redraw. If the cancel did not happen, the screen stays open and
    // changed() shows it as usable again.
    if (cancelled && shown() && onClose) {
        onClose(true);
        co_return;
    }
    changed();
}

// Takes the lines and narration only; number, date and instrument details are left out, so a paste
// keeps those of the receiving voucher.
VoucherCopy ContraVoucherScreenState::_copyVoucher() const {
    return VoucherCopy{.voucherType = s("CONTRA"),
                       .dcLines = _gridLines,
                       .narration = _narrationController.trimmed()};
}

void ContraVoucherScreenState::_pasteVoucher(const VoucherCopy& copy) {
    if (_isViewMode()) return;
    _narrationController = copy.narration;
    if (onReplaceGridLines) onReplaceGridLines(copy.dcLines);
    // Called directly so that codes and amount follow the pasted lines even when
    // onReplaceGridLines is unset or the grid does not report back.
    _onGridChanged(copy.dcLines);
}

}  // namespace orvanta
