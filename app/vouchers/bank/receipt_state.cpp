/*
 * Turns the lines of the debit/credit grid into a receipt and stores it. Each grid change is split
 * into credits and debits: the first line of each side fills the single party and bank fields, the
 * others become extra lines, and the party and amount then drive the bill-wise allocation. Saving
 * checks those fields, then runs inside one company unit, where the user may be asked about a
 * reused number or the financial year. Viewing goes the other way, from stored rows back to grid
 * lines. After an await the life token is tested before members are touched.
 */
#include "vouchers/bank/receipt_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/fy/voucher_year_check.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

const QString kReceipt = QStringLiteral("RECEIPT");
using Tone = BankVoucherNotice::Tone;

// Skips the first line, which the caller keeps in the single party or bank fields: three lines
// give two extras, while one line or none gives an empty list. Starting at 1 and comparing with
// size() needs no subtraction that could wrap on an empty list.
std::vector<VoucherExtraLine> extraLines(const std::vector<DcLine>& lines) {
    std::vector<VoucherExtraLine> out;
    for (size_t i = 1; i < lines.size(); ++i)
        out.emplace_back(
            VoucherExtraLine::Init{lines[i].accountCode, lines[i].amount, lines[i].narration});
    return out;
}

// Adds whole paise rather than doubles, so the total carries no rounding error.
qint64 sum(const std::vector<VoucherExtraLine>& lines) {
    qint64 total = 0;
    for (const VoucherExtraLine& line : lines) total += amount_text::paise(line.amountText);
    return total;
}

}  // namespace

// The base is initialised before hooks_, so hooks.common is read while the hooks are still intact;
// only afterwards are they moved into the member.
ReceiptScreenState::ReceiptScreenState(ItemBillSources sources, QString companyId_, QString mode_,
                                       std::optional<qint64> voucherId_, VoucherDialogs& dialogs,
                                       ReceiptScreenHooks hooks)
    : BankVoucherState(std::move(sources), std::move(companyId_), std::move(mode_), voucherId_,
                       kReceipt, dialogs, hooks.common),
      hooks_(std::move(hooks)) {
    _voucherDate = Clock::now();
}

// The lines need an explicit dispose(). _bankLines belongs to the base class but is released here
// along with the credit lines.
ReceiptScreenState::~ReceiptScreenState() {
    for (VoucherExtraLine& line : _extraCreditLines) line.dispose();
    for (VoucherExtraLine& line : _bankLines) line.dispose();
}

// The account lists come first because account names are looked up in them when a stored receipt
// is shown.
void ReceiptScreenState::start() {
    _loadBankCashAccounts();
    _loadParties();
    if (isViewMode()) _loadVoucherForView();
}

// In paise: a party line of 1000.00 and one extra credit of 250.00 give 100000 + 25000 = 125000.
qint64 ReceiptScreenState::_totalReceipt() const {
    return _mainAmount() + sum(_extraCreditLines);
}

// The allocation is adjusted before the screen is told, so one redraw shows the amount and its
// allocation together.
void ReceiptScreenState::amountChanged() {
    allocation.suggest(amountText());
    _changed();
}

// Rebuilds the voucher fields from the grid. For credits A 700 and B 300 against one debit of
// 1000, with A first, A becomes the party with an amount of 70000 paise, B the only extra credit,
// and _bankLines stays empty.
void ReceiptScreenState::_onGridChanged(const std::vector<DcLine>& lines) {
    _gridLines = BillWiseAllocation::partyFirst(
        lines, QStringLiteral("C"),
        [this](const QString& code) { return _isBillWiseAccount(code); });
    std::vector<DcLine> credits, debits;
    for (const DcLine& line : _gridLines) (line.isDebit() ? debits : credits).push_back(line);
    const QString newParty = credits.empty() ? QString() : credits.front().accountCode;
    // Compared now, while _partyCode still holds the party from before this change; the branches
    // below overwrite it.
    const bool partyChanged = newParty != _partyCode;

    // The old lines must be disposed before the assignments below replace the vectors that hold
    // them.
    for (VoucherExtraLine& line : _extraCreditLines) line.dispose();
    for (VoucherExtraLine& line : _bankLines) line.dispose();
    _extraCreditLines = extraLines(credits);
    _bankLines = extraLines(debits);
    _mainNarration = credits.empty() ? QString() : credits.front().narration;
    _bankNarration = debits.empty() ? QString() : debits.front().narration;
    // The bank name is the drawee bank the user types, not the account's name.
    _bankCashCode = debits.empty() ? QString() : debits.front().accountCode;
    if (partyChanged && newParty.isEmpty()) {
        _partyCode.clear();
        _partyGstin.clear();
        _partyNameController.clear();
        allocation.chooseParty(QString());
    }
    _changed();
    if (partyChanged && !newParty.isEmpty()) {
        for (const QVariantMap& row : _parties)
            if (columnText(row, "account_code") == newParty) {
                _onPartySelected(row);
                break;
            }
    }
    // The amount is set after the party, because setAmountText leads to allocation.suggest, which
    // should work on the new party's items. Comparing paise instead of text leaves the field alone
    // when only its spelling differs.
    const qint64 first = credits.empty() ? 0 : money::toPaise(credits.front().amount);
    if (first != _mainAmount()) setAmountText(amount_text::fieldText(first));
}

// Reports twice: first so that the party appears, then again once its open items have been read.
// The allocation must know the party before refresh reads the books.
void ReceiptScreenState::_onPartySelected(const QVariantMap& row) {
    _partyNameController = columnText(row, "name_en");
    _partyCode = columnText(row, "account_code");
    _partyGstin = columnText(row, "gstin");
    _partyGroupCode = columnText(row, "group_code");
    allocation.chooseParty(_partyCode);
    _changed();
    // Whatever its group: an income account with an opening bill is settled too.
    allocation.refresh(books(), companyId);
    _changed();
}

void ReceiptScreenState::setInstType(const QString& type) {
    _instType = type.isEmpty() ? QStringLiteral("CHQ") : type;
    _changed();
}

void ReceiptScreenState::setVoucherDate(const QDateTime& date) {
    _voucherDate = date;
    _changed();
}

// The order decides which message the user sees when several things are wrong: party, bank,
// amount, grid lines, allocation, instrument number. The amount checked is that of the first
// credit line, so extra credits do not make up for a zero there.
std::optional<QString> ReceiptScreenState::firstFailedCheck() const {
    const auto key = [](const char* k) { return AppStrings::of(QString::fromLatin1(k)); };
    if (_partyCode.trimmed().isEmpty()) return key("receipt_select_party");
    if (_bankCashCode.trimmed().isEmpty()) return key("receipt_select_bank_cash");
    if (_mainAmount() <= 0) return key("receipt_enter_valid_amount");
    if (const auto k = PaymentVoucherLines::validate(_gridLines, kReceipt))
        return AppStrings::of(*k);
    if (const auto over = allocation.overAllocation()) return over;
    if (_instNoController.trimmed().isEmpty()) return key("receipt_enter_cheque_no");
    return std::nullopt;
}

void ReceiptScreenState::failed(const QString& error) {
    qDebug().noquote() << QStringLiteral("Error saving receipt voucher: ") + error;
    _saving = false;
    notice(QStringLiteral("सेव करने में गड़बड़ी हुई: ") + error, Tone::Error);
    _changed();
}

// Ends in one of four ways: the screen is gone and nothing is touched, an error is shown, the user
// stopped the save and the form stays open without a notice, or the receipt is stored and the
// screen closes. The body captures `life` by reference, which holds because this coroutine's frame
// waits for the body to finish.
QCoro::Task<> ReceiptScreenState::_save() {
    if (!startSave(firstFailedCheck())) co_return;
    const Lifeline::Watch life = alive();
    bool saved = false;
    std::optional<QString> failure;
    try {
        // A named body: GCC destroys a closure temporary inside co_await twice.
        CompanyBooks::Work body = [this, &life](BooksUnit& unit) {
            return saveInCompany(unit, life);
        };
        auto saving = books().runWithCompany(companyId, std::move(body));
        saved = co_await std::move(saving);
    } catch (const std::exception& e) {
        // Only a local is written here, since the state may already be destroyed; the error is
        // shown after the life check below.
        failure = messageOf(e);
    }
    if (life.expired()) co_return;
    if (failure) {
        failed(*failure);
        co_return;
    }
    if (!saved) {
        _saving = false;
        _changed();
        co_return;
    }
    _saving = false;
    notice(QStringLiteral("Receipt वाउचर सेव हो गया।"), Tone::Success);
    // Must stay the last step: closing the screen can destroy this state.
    if (onClose) onClose(true);
}

// Runs inside the books unit, and both questions go through unit.carry. `life` lives in the frame
// of _save(), not in the state, so it can still be tested after the state is gone. That test comes
// first after each await.
QCoro::Task<bool> ReceiptScreenState::saveInCompany(BooksUnit& unit, const Lifeline::Watch& life) {
    const std::shared_ptr<SqliteDatabase> db = unit.database();
    const QString voucherNo = _instNoController.trimmed();
    // A failed read raises: the user must learn that nothing was stored.
    if (numberTaken(*db, voucherNo)) {
        // With no hook to ask, a taken number stops the save.
        if (!hooks_.askReuseNumber) co_return false;
        auto question = hooks_.askReuseNumber();
        const bool reuse = co_await unit.carry(std::move(question));
        if (life.expired() || !reuse) co_return false;
    }
    const QString date = _voucherDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto fy = VoucherYearCheck::resolveFYMismatch(companyId, engineDialogs_, db, date);
    const bool goOn = co_await unit.carry(std::move(fy));
    if (life.expired() || !goOn) co_return false;
    // No await lies between the last life check and this call, so the members read here still
    // exist.
    BankVoucherStore::save(db, voucher(voucherNo, date), &drive());
    co_return true;
}

void ReceiptScreenState::_loadVoucherForView() {
    if (!voucherId) return;
    _loadingVoucher = true;
    _changed();
    try {
        auto db = books().database();
        if (const std::optional<Stored> stored = readStored(*db, *voucherId)) {
            applyStored(*db, *stored);
            for (VoucherExtraLine& line : _extraCreditLines) line.dispose();
            _extraCreditLines.clear();
            // Rows marked BANK are passed over because applyStored restores the bank lines; the
            // rest are credits.
            for (const QVariantMap& row : stored->extraLines)
                if (columnText(row, "line_side") != QLatin1String("BANK"))
                    _extraCreditLines.emplace_back(
                        VoucherExtraLine::Init{columnText(row, "account_code"),
                                               row.value(QStringLiteral("amount")).toDouble(),
                                               columnText(row, "narration")});
            // Built last, since _formLines() reads the extra credits filled just above.
            _gridLines = _formLines();
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading voucher for view: ") + messageOf(e);
    }
    _loadingVoucher = false;
    _changed();
}

std::vector<DcLine> ReceiptScreenState::_formLines() const {
    std::vector<DcLine> extras;
    for (const VoucherExtraLine& line : _extraCreditLines)
        extras.push_back({QStringLiteral("C"), line.accountCode, QString(),
                          money::fromPaise(amount_text::paise(line.amountText)), line.narration});
    return formLinesWith(extras);
}

}  // namespace orvanta
