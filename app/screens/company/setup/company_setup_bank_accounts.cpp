// The company set-up's bank accounts: the list, the primary account's opening, the default
// account, and adding and deleting a further account.
#include "screens/company/setup/company_setup_state.h"
#include "screens/company/setup/company_setup_state_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "language/app_strings.h"
#include "services/busy_import/busy_importer.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/company/company_setup_store.h"
#include "services/db/database_helper.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst/company_gst_helper.h"
#include "services/tax/tax_id_lock_helper.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/text/udyam_number_input_formatter.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

QString setupValue(const QVariant& v) {
    // A column missing from the row and an SQL NULL both come out as an empty string, so callers
    // can compare and store the text without a null test of their own.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

// Splits the company's accounts in two. The row coded kPrimaryBank gives just the default flag, as
// its fields are edited through _primaryBank; the other rows become the list of further accounts.
QCoro::Task<> CompanySetupState::_loadBankAccountsList() {
    if (_companyId.isEmpty()) co_return;
    const Lifeline::Watch alive = alive_.watch();
    try {
        auto read = [id = _companyId](SqliteDatabase& db) {
            return DatabaseHelper::getBankAccounts(db, id);
        };
        const auto rows = co_await _onBooks(read);
        if (alive.expired()) co_return;
        // Emptied after the read has succeeded, so a failed read leaves the former list and flag
        // standing. The flag starts at false for books that hold no primary row.
        _extraBankAccounts.clear();
        _primaryIsDefault = false;
        for (const QVariantMap& row : rows) {
            if (setupValue(row.value(QStringLiteral("account_code"))) == kPrimaryBank)
                _primaryIsDefault = row.value(QStringLiteral("is_default_bank")).toInt() == 1;
            else
                _extraBankAccounts.push_back(row);
        }
        _changed();
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Bank accounts load error: ") + messageOf(e));
    }
}

// Turns the stored signed balance into the form's side and unsigned amount; signedOpening() goes
// the other way. A stored -2500.50 becomes -250050 paise, hence Cr with 2500.50 to format. Zero,
// or no primary row, gives Dr with an empty amount.
QCoro::Task<> CompanySetupState::_loadPrimaryBankOpening() {
    if (_companyId.isEmpty()) co_return;
    const Lifeline::Watch alive = alive_.watch();
    try {
        auto read = [id = _companyId](SqliteDatabase& db) {
            return CompanySetupStore::bankAccount(db, id, kPrimaryBank);
        };
        const std::optional<CompanyBankAccount> bank = co_await _onBooks(read);
        if (alive.expired()) co_return;
        const double opening = bank ? bank->openingBalance : 0.0;
        // Sign and zero are judged on whole paise, so a tiny remainder of the double cannot decide
        // the side.
        const qint64 paise = money::toPaise(opening);
        _primaryBank.side = paise >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr");
        _primaryBank.openingAmount =
            paise == 0 ? QString()
                       : _formatBankOpening(money::fromPaise(paise < 0 ? -paise : paise));
        _changed();
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Primary bank opening load error: ") + messageOf(e));
    }
}

// ---- bank accounts --------------------------------------------------------------------

QString CompanySetupState::openingNote(const QString& openingAmount) {
    // An empty note means that the amount is accepted; addExtraBankAccount() tests for exactly
    // that.
    return figure_limits::refusesAmount(openingAmount) ? amount_text::tooLargeText() : QString();
}

double CompanySetupState::signedOpening(const BankEntryForm& form) {
    // The saves refuse a figure beyond the limit first (openingNote); text that is no number
    // is no opening.
    const std::optional<double> value = figure_limits::readAmount(form.openingAmount);
    if (!value) return 0.0;
    // Dr is kept as positive and Cr as negative: 1500 on the Cr side gives -150000 paise, so
    // -1500. A side other than Cr counts as Dr.
    const qint64 paise = money::toPaise(*value);
    return money::fromPaise(form.side == QStringLiteral("Cr") ? -paise : paise);
}

// Copies the default account's details from the database into the company's preferences, so it
// must run after the write whose result it is to pick up. It catches nothing itself: both callers
// here await it inside their own try.
QCoro::Task<> CompanySetupState::_refreshLetterheadPrefsFromDefaultBank() {
    if (_companyId.isEmpty()) co_return;
    auto read = [id = _companyId](SqliteDatabase& db) {
        return DatabaseHelper::getBankAccounts(db, id);
    };
    const auto rows = co_await _onBooks(read);
    // Without an account the stored bank preferences stay as they are.
    if (rows.empty()) co_return;
    // The first row stands in when no row carries the default flag. The pointer leads into rows,
    // which must therefore outlive the writes below.
    const QVariantMap* chosen = &rows.front();
    for (const QVariantMap& r : rows)
        if (r.value(QStringLiteral("is_default_bank")).toInt() == 1) {
            chosen = &r;
            break;
        }
    PreferenceStore& p = prefs();
    // A detail the chosen account lacks is written as an empty string, so the former default's
    // value does not linger beside the new bank's name.
    p.setString(key(QStringLiteral("bank_name")), setupValue(chosen->value(QStringLiteral("name_en"))));
    p.setString(key(QStringLiteral("account_no")),
                setupValue(chosen->value(QStringLiteral("bank_account_no"))));
    p.setString(key(QStringLiteral("ifsc_code")),
                setupValue(chosen->value(QStringLiteral("bank_ifsc_code"))));
    p.setString(key(QStringLiteral("branch_address")),
                setupValue(chosen->value(QStringLiteral("bank_branch_address"))));
}

// Both strings are taken by value: the coroutine still needs the code after the question is
// answered, when the caller's strings may be gone.
QCoro::Task<> CompanySetupState::_confirmMakeDefault(QString accountCode, QString accountName) {
    if (!dialogs_) co_return;
    const Lifeline::Watch alive = alive_.watch();
    const bool yes = co_await dialogs_->confirmMakeDefault(accountName);
    if (alive.expired() || !yes) co_return;
    co_await _makeDefaultBankAccount(accountCode);
}

// Writes the flag, then refreshes the preferences from the changed rows, then reloads the list.
// Each step reads what the one before it has stored.
QCoro::Task<> CompanySetupState::_makeDefaultBankAccount(QString accountCode) {
    const Lifeline::Watch alive = alive_.watch();
    try {
        auto write = [id = _companyId, accountCode](SqliteDatabase& db) {
            DatabaseHelper::setDefaultBankAccount(db, id, accountCode);
            return 0;
        };
        co_await _onBooks(write);
        if (alive.expired()) co_return;
        co_await _refreshLetterheadPrefsFromDefaultBank();
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Default bank change error: ") + messageOf(e));
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
    }
    // Reached after a failure as well, so the list shows the default that the database really
    // holds.
    if (alive.expired()) co_return;
    co_await _loadBankAccountsList();
}

bool CompanySetupState::isBankAccountInUse(SqliteDatabase& db, const QString& companyId,
                                           const QString& accountCode) {
    // Needs no object, which lets the deletion's lambda call it without capturing this.
    return CompanySetupStore::bankAccountInUse(db, companyId, accountCode);
}

// Refuses the default account and one in use before asking, so the user is not asked to confirm a
// deletion that would then be turned down.
QCoro::Task<> CompanySetupState::_confirmDeleteExtraBankAccount(QVariantMap row) {
    const Lifeline::Watch alive = alive_.watch();
    const QString code = setupValue(row.value(QStringLiteral("account_code")));
    if (row.value(QStringLiteral("is_default_bank")).toInt() == 1) {
        if (onNotice) onNotice(uiText("csetup_extra_bank_is_default"), NoticeKind::orange);
        co_return;
    }
    try {
        auto used = [id = _companyId, code](SqliteDatabase& db) {
            return isBankAccountInUse(db, id, code);
        };
        const bool inUse = co_await _onBooks(used);
        if (alive.expired()) co_return;
        if (inUse) {
            if (onNotice) onNotice(uiText("csetup_bank_in_use"), NoticeKind::orange);
            co_return;
        }
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
        co_return;
    }
    if (!dialogs_) co_return;
    const bool yes = co_await dialogs_->confirmDeleteBank();
    if (alive.expired() || !yes) co_return;
    try {
        auto remove = [id = _companyId, code](SqliteDatabase& db) {
            return CompanySetupStore::deleteBankAccount(db, id, code);
        };
        const bool deleted = co_await _onBooks(remove);
        if (alive.expired()) co_return;
        // The store can still decline although the check above passed, since the question stayed
        // open in between. The list is reloaded in that case too.
        if (!deleted && onNotice) onNotice(uiText("csetup_bank_in_use"), NoticeKind::orange);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Bank account delete error: ") + messageOf(e));
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
        co_return;
    }
    co_await _loadBankAccountsList();
}

// Returns true once the row is stored. A blank bank name, a missing company or a refused opening
// gives false without a notice; a failure of the database gives false with one.
QCoro::Task<bool> CompanySetupState::addExtraBankAccount(BankEntryForm form) {
    if (form.bankName.trimmed().isEmpty() || _companyId.isEmpty() ||
        !openingNote(form.openingAmount).isEmpty())
        co_return false;
    const Lifeline::Watch alive = alive_.watch();
    const qint64 now = Clock::epochMillis();
    try {
        // The form is converted while the lambda is being made, so the work on the books gets a
        // finished account and does not touch the form.
        auto insert = [id = _companyId, now, account = bankAccountOf(form)](SqliteDatabase& db) {
            return CompanySetupStore::addBankAccount(db, id, account, now);
        };
        co_await _onBooks(insert);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return false;
        debugLine(QStringLiteral("Bank account add error: ") + messageOf(e));
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
        co_return false;
    }
    // The row is already stored, so the answer stays true although there is no state left to
    // reload.
    if (alive.expired()) co_return true;
    co_await _loadBankAccountsList();
    co_return true;
}

}  // namespace orvanta
