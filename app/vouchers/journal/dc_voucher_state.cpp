/*
 * Runs the life of a debit/credit voucher without touching a widget: opening, numbering, saving,
 * cancelling, copy and paste. start() loads the accounts, then either reads the stored voucher or
 * proposes a number. A save goes from storeAndClose() into _storeInCompany(), which asks about the
 * financial year, has the derived class write its rows and notes the highest number in the books;
 * advanceNumber() then moves the counter. Saves and cancels can outlast the screen, so they hold a
 * pointer to the state itself and test shown() before they report back.
 */
#include "vouchers/journal/dc_voucher_state.h"

#include <QtCore/QDebug>

#include <exception>
#include <utility>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/fy/voucher_year_check.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_dialogs.h"
#include "services/vouchers/voucher_series_number.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

QString dcText(const char* text) {
    return QString::fromUtf8(text);
}

void debugError(const QString& prefix, const std::exception& e) {
    qDebug().noquote() << prefix + messageOf(e);
}

}  // namespace

// Reads nothing from the database yet: the voucher is dated today and the rest waits for start().
DcVoucherState::DcVoucherState(ItemBillSources sources, Kind kind, QString companyId_,
                               QString mode_, std::optional<qint64> voucherId_,
                               std::shared_ptr<VoucherDialogs> dialogs)
    : companyId(std::move(companyId_)),
      mode(std::move(mode_)),
      voucherId(voucherId_),
      _voucherDate(Clock::today()),
      sources_(std::move(sources)),
      kind_(std::move(kind)),
      dialogs_(std::move(dialogs)) {}

DcVoucherState::~DcVoucherState() = default;

// A state without dialogs counts as not shown, so it sends no redraws or messages and
// _storeInCompany() stops before it needs them.
bool DcVoucherState::shown() const {
    return dialogs_ && dialogs_->isShown();
}

void DcVoucherState::changed() {
    if (onChanged && shown()) onChanged();
}

void DcVoucherState::_showSnackBar(const QString& message, bool success) {
    if (shown()) dialogs_->showMessage(message, success);
}

QString DcVoucherState::ownKey(const char* key) const {
    return kind_.name + QLatin1Char('_') + QString::fromLatin1(key);
}

// The key carries both company and kind, so each company keeps separate counters and prefixes for
// its journals and contras.
QString DcVoucherState::prefKey(const char* key) const {
    return VoucherConfigPrefs::key(companyId, ownKey(key));
}

// View mode without a voucher id takes the number path, so showStored() can rely on having an id.
void DcVoucherState::start() {
    loadAccounts();
    if (_isViewMode() && voucherId) {
        _loadVoucherForView();
        return;
    }
    _loadVoucherNumber();
}

// Padding only widens: in the program's numbering 7 becomes "007" and 1001 stays as it is. With
// the user's own prefix the number is left plain, so "CON-" and 7 give "CON-7".
QString DcVoucherState::proposedNumber(const Kind& kind, std::optional<bool> appGenerated,
                                       std::optional<QString> prefix, std::optional<qint64> next) {
    const qint64 number = next.value_or(1001);
    if (appGenerated.value_or(true))
        return numberPrefix(kind, appGenerated, prefix) +
               QString::number(number).rightJustified(3, QLatin1Char('0'));
    return numberPrefix(kind, appGenerated, prefix) + QString::number(number);
}

// In the program's numbering a stored prefix is ignored. Otherwise the kind's own prefix steps in
// only when none is stored; one stored as empty text stays empty.
QString DcVoucherState::numberPrefix(const Kind& kind, std::optional<bool> appGenerated,
                                     std::optional<QString> prefix) {
    return appGenerated.value_or(true) ? kind.programPrefix : prefix.value_or(kind.ownPrefix);
}

// Searches under the prefix a proposal would use, so the two have to keep sharing numberPrefix().
// Any table other than journal_master is looked up among the contras, which a further kind would
// have to change.
std::optional<qint64> DcVoucherState::highestInBooks(SqliteDatabase& db) const {
    const PreferenceStore& store = prefs();
    const QString prefix = numberPrefix(kind_, store.getBool(prefKey("app_generated")),
                                        store.getString(prefKey("prefix")));
    const auto books = kind_.table == QLatin1String("journal_master")
                           ? VoucherSeriesNumber::Books::journals
                           : VoucherSeriesNumber::Books::contras;
    return VoucherSeriesNumber::highestInBooks(db, books, companyId, prefix);
}

void DcVoucherState::_loadVoucherNumber() {
    try {
        const PreferenceStore& store = prefs();
        // A counter behind the books (a window killed after a voucher's commit, before its
        // counter moved) would propose a number already used.
        std::optional<qint64> highest;
        // Has its own try so that unreadable books don't cost the user a proposal: `highest` stays
        // empty and the stored counter, or 1001, is used alone.
        try {
            highest = highestInBooks(*books().database());
        } catch (const std::exception& e) {
            debugError(dcText("Error reading the highest ") + kind_.name + dcText(" number: "), e);
        }
        _voucherNoController = proposedNumber(
            kind_, store.getBool(prefKey("app_generated")), store.getString(prefKey("prefix")),
            VoucherSeriesNumber::atLeastPastBooks(
                store.getInt(prefKey("starting_number")).value_or(1001), highest));
    } catch (const std::exception& e) {
        debugError(dcText("Error loading ") + kind_.name + dcText(" number: "), e);
        return;
    }
    changed();
}

// Steps from the stored counter, not from the number in the field, which the user may have typed
// over: an unset counter counts as 1001 and becomes 1002 before the books are considered. Errors
// are only logged, because the voucher is already stored.
void DcVoucherState::advanceNumber() {
    try {
        PreferenceStore& store = prefs();
        const QString key = prefKey("starting_number");
        store.setInt(key, VoucherSeriesNumber::atLeastPastBooks(
                              store.getInt(key).value_or(1001) + 1, highestAfterSave_));
    } catch (const std::exception& e) {
        debugError(dcText("Error advancing ") + kind_.name + dcText(" number: "), e);
    }
}

// An invalid date is dropped without a redraw. dateChanged() runs before changed(), so whatever it
// alters is part of the same redraw.
void DcVoucherState::setVoucherDate(const QDate& date) {
    if (!date.isValid()) return;
    _voucherDate = date;
    dateChanged();
    changed();
}

QString DcVoucherState::_dateIso() const {
    return _voucherDate.toString(dcText("yyyy-MM-dd"));
}

// _loaded is set only when a voucher was found, and cancelling depends on it. _viewReadDone is set
// on every outcome, as the screen waits for it to build its grid.
void DcVoucherState::_loadVoucherForView() {
    _loadingVoucher = true;
    changed();
    try {
        const std::shared_ptr<SqliteDatabase> db = books().database();
        if (showStored(*db))
            _loaded = true;
        else
            _showSnackBar(AppStrings::of(ownKey("voucher_not_found")));
    } catch (const std::exception& e) {
        debugError(dcText("Error loading ") + kind_.name + dcText(" voucher for view: "), e);
        _showSnackBar(AppStrings::template_(ownKey("load_error_template"),
                                            {{dcText("error"), messageOf(e)}}));
    }
    _loadingVoucher = false;
    _viewReadDone = true;
    changed();
}

// The caller checks the entry and _saving first. `stored` stays false after an exception, a
// declined year question or a closed screen; the voucher then remains open as entered for another
// try.
QCoro::Task<> DcVoucherState::storeAndClose() {
    const std::shared_ptr<DcVoucherState> self = shared_from_this();
    _saving = true;
    changed();
    bool stored = false;
    try {
        // The rows go into this company's database however the selection moves meanwhile.
        DcVoucherState* st = this;
        // The bare pointer is good for the whole wait because `self` keeps the state alive.
        CompanyBooks::Work body = [st](BooksUnit& unit) { return st->_storeInCompany(unit); };
        auto storing = books().runWithCompany(companyId, std::move(body));
        stored = co_await std::move(storing);
    } catch (const std::exception& e) {
        debugError(dcText("Error saving ") + kind_.name + dcText(" voucher: "), e);
        _showSnackBar(AppStrings::template_(ownKey("save_error_template"),
                                            {{dcText("error"), messageOf(e)}}));
    }
    _saving = false;
    saveEnded();
    if (!stored) {
        changed();
        co_return;
    }
    // The voucher is stored: nothing after this may report the save as failed.
    advanceNumber();
    // The counter has moved even if the screen is gone; only the message and the closing depend on
    // it.
    if (shown()) {
        _showSnackBar(AppStrings::of(ownKey("voucher_saved")), true);
        if (onClose) onClose(true);
    }
}

// False means nothing was written. shown() is tested again after the question because the screen
// may close while it is being answered.
QCoro::Task<bool> DcVoucherState::_storeInCompany(BooksUnit& unit) {
    const std::shared_ptr<SqliteDatabase> db = unit.database();
    if (!shown()) co_return false;
    auto question = VoucherYearCheck::resolveFYMismatch(companyId, *dialogs_, db, saveDate());
    const bool goOn = co_await unit.carry(std::move(question));
    if (!goOn || !shown()) co_return false;
    storeRows(db);
    // Read on the connection of the save, right after its commit: it counts this voucher.
    try {
        highestAfterSave_ = highestInBooks(*db);
    } catch (const std::exception& e) {
        // Clears the value of any earlier save, so advanceNumber() doesn't work from an old one.
        // The voucher itself is stored, hence still true.
        highestAfterSave_.reset();
        debugError(dcText("Error reading the highest ") + kind_.name + dcText(" number: "), e);
    }
    co_return true;
}

// Does nothing unless the voucher has been read, and ignores a second call while one is waiting.
// If the voucher wasn't cancelled, the redraw at the end shows the button without its busy state.
QCoro::Task<> DcVoucherState::_cancelVoucherAction() {
    const std::shared_ptr<DcVoucherState> self = shared_from_this();
    if (!voucherId || !_loaded || _cancelling) co_return;
    _cancelling = true;
    changed();
    bool cancelled = false;
    try {
        // Nothing that needs destroying is made inside an awaited expression.
        const QString table = kind_.table;
        const QString date = _dateIso();
        const QString type = kind_.voucherType;
        cancelled = co_await VoucherCancelHelper::cancelVoucher(companyId, *dialogs_, false, table,
                                                                date, *voucherId, type);
    } catch (const std::exception& e) {
        debugError(dcText("Error cancelling ") + kind_.name + dcText(" voucher: "), e);
        _showSnackBar(AppStrings::template_(ownKey("cancel_error_template"),
                                            {{dcText("error"), messageOf(e)}}));
    }
    _cancelling = false;
    if (cancelled && shown() && onClose) {
        onClose(true);
        co_return;
    }
    changed();
}

// Takes the lines, the narration and the kind's type, but not the number or date, which belong to
// the one voucher.
VoucherCopy DcVoucherState::_copyVoucher() const {
    return VoucherCopy{.voucherType = kind_.voucherType,
                       .dcLines = _gridLines,
                       .narration = _narrationController.trimmed()};
}

// The grid is given the lines to show, and the state takes them directly too, so it doesn't depend
// on the grid reporting them back. The narration is set first because the redraw comes only with
// _onGridChanged(). Number and date stay as they were.
void DcVoucherState::_pasteVoucher(const VoucherCopy& copy) {
    if (_isViewMode()) return;
    _narrationController = copy.narration;
    if (onReplaceGridLines) onReplaceGridLines(copy.dcLines);
    _onGridChanged(copy.dcLines);
}

}  // namespace orvanta
