/*
 * Carries a voucher between its three forms: the rows kept in the books, the fields held by the
 * state and the debit/credit lines of the grid. applyStored turns stored rows into fields and
 * formLinesWith turns fields into grid lines, while a save builds its header and further rows from
 * _gridLines through split(). Amounts are added up in whole paise, so the totals of both sides can
 * match exactly. The coroutines that go on after a dialog take a watch from alive() before they
 * wait, and touch members again only when it has not expired.
 */
#include "vouchers/bank/bank_voucher_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "models/inst_type.h"
#include "services/accounts/account_group_helper.h"
#include "services/db/company_books.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/stores/bank_voucher_store.h"
#include "services/vouchers/stores/voucher_ledgers.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

// noquote keeps qDebug from putting quotes around the QString and escaping its characters.
void debugError(const char* prefix, const std::exception& e) {
    qDebug().noquote() << QString::fromLatin1(prefix) + messageOf(e);
}

}  // namespace

// allocation is built from the voucherType member, not from the parameter, which has been moved
// from by then. This works because voucherType is declared before allocation in the class; keep
// that order.
BankVoucherState::BankVoucherState(ItemBillSources sources, QString companyId_, QString mode_,
                                   std::optional<qint64> voucherId_, QString voucherType_,
                                   VoucherDialogs& engineDialogs, BankVoucherDialogs dialogs)
    : companyId(std::move(companyId_)),
      mode(std::move(mode_)),
      voucherId(voucherId_),
      voucherType(std::move(voucherType_)),
      allocation(voucherType),
      engineDialogs_(engineDialogs),
      dialogs_(std::move(dialogs)),
      sources_(std::move(sources)) {}

BankVoucherState::~BankVoucherState() = default;

QString BankVoucherState::bankSide() const {
    return partySide() == QLatin1String("D") ? QStringLiteral("C") : QStringLiteral("D");
}

// Setting the text it already has stops here, so an amountChanged override that writes back the
// same amount does not run itself again.
void BankVoucherState::setAmountText(const QString& text) {
    if (text == amountText_) return;
    amountText_ = text;
    amountChanged();
}

qint64 BankVoucherState::_mainAmount() const {
    return amount_text::paise(amountText_);
}

// Covers just the further bank lines. The first bank line has no amount of its own in the state;
// formLinesWith derives it from this sum.
qint64 BankVoucherState::_bankLinesTotal() const {
    qint64 total = 0;
    for (const VoucherExtraLine& line : _bankLines) total += amount_text::paise(line.amountText);
    return total;
}

// On a payment "C" gives the bank and cash ledgers and "D" the parties; on a receipt it is the
// other way round. A side that is not the bank side gets the parties.
std::vector<QVariantMap> BankVoucherState::accountsFor(const QString& side) const {
    return side == bankSide() ? _bankCashAccounts : _parties;
}

// The names read by applyStored come first, so a viewed voucher can name its accounts before the
// lists are loaded, or when a ledger is not in them. constFind looks the code up without adding an
// entry.
QString BankVoucherState::_accountName(const QString& code) const {
    if (const auto it = _accountNames.constFind(code); it != _accountNames.constEnd()) return *it;
    for (const QVariantMap& row : _bankCashAccounts)
        if (columnText(row, "account_code") == code) {
            const QString name = columnText(row, "name_en");
            return name.isEmpty() ? code : name;
        }
    for (const QVariantMap& row : _parties)
        if (columnText(row, "account_code") == code) return columnText(row, "name_en");
    return code;
}

// Answers from what _loadParties last stored, so until that has run there are no parties or
// bill-wise groups to match against.
bool BankVoucherState::_isBillWiseAccount(const QString& code) const {
    return BillWiseAllocation::isBillWiseAccount(code, _parties, _billWiseGroupCodes);
}

QStringList BankVoucherState::bankCashRoots() const {
    return {QStringLiteral("GRP_BANK_ACCOUNTS"), QStringLiteral("GRP_CASH_IN_HAND")};
}

void BankVoucherState::_loadBankCashAccounts() {
    try {
        _bankCashAccounts = VoucherDbHelper::getBankCashAccounts(*books().database(), companyId);
        _changed();
    } catch (const std::exception& e) {
        debugError("Error loading bank/cash accounts: ", e);
    }
}

// All reads finish into locals before a member is assigned. A query that throws therefore leaves
// _parties and _billWiseGroupCodes as the matching pair they were.
void BankVoucherState::_loadParties() {
    try {
        auto db = books().database();
        const GroupInClause bankCash =
            AccountGroupHelper::inClause(*db, companyId, bankCashRoots());
        const std::vector<QVariantMap> ledgers =
            VoucherLedgers::outsideGroups(*db, companyId, bankCash.codes);
        const QStringList billWise = AccountGroupHelper::expand(
            *db, companyId,
            {QStringLiteral("GRP_SUNDRY_CREDITORS"), QStringLiteral("GRP_SUNDRY_DEBTORS")});
        _parties = CompanyTdsHelper::filterLedgers(ledgers);
        _billWiseGroupCodes = QSet<QString>(billWise.begin(), billWise.end());
        // Fills in the group of a party that was set by code alone, because partyIsBillWise tests
        // the group. The search runs over the unfiltered ledgers, so a party that filterLedgers
        // drops from the offered list still gets its group.
        if (_partyGroupCode.isEmpty() && !_partyCode.isEmpty()) {
            for (const QVariantMap& row : ledgers)
                if (columnText(row, "account_code") == _partyCode) {
                    _partyGroupCode = columnText(row, "group_code");
                    break;
                }
        }
        _changed();
    } catch (const std::exception& e) {
        debugError("Error loading parties: ", e);
    }
}

bool BankVoucherState::numberTaken(SqliteDatabase& db, const QString& voucherNo) const {
    return BankVoucherStore::numberTaken(db, companyId, voucherType, voucherNo);
}

std::optional<BankVoucherState::Stored> BankVoucherState::readStored(SqliteDatabase& db,
                                                                     qint64 id) const {
    // Read by company and type too: another company's voucher, or a receipt's id on the
    // payment screen, counts as none.
    return BankVoucherStore::rows(db, companyId, voucherType, id);
}

// Fills the fields from the rows without running amountChanged or onChanged; redrawing is left to
// the caller. loadedVoucherId is set last, and cancelVoucher does nothing until it is there.
QVariantMap BankVoucherState::applyStored(SqliteDatabase& db, const Stored& stored) {
    const QVariantMap& h = stored.header;
    _accountNames = VoucherLedgers::names(db, companyId);
    const QString partyCode = columnText(h, "account_code");
    // A party whose ledger is not found gives an empty map: name, GSTIN, address and group become
    // blank, while _partyCode keeps the stored code.
    const QVariantMap party = VoucherLedgers::one(db, companyId, partyCode).value_or(QVariantMap());

    _viewVoucherDate = columnText(h, "voucher_date");
    // A stored date that does not parse leaves _voucherDate as it was. _viewVoucherDate keeps the
    // stored text either way, and cancelVoucher passes that on.
    const QDate date = QDate::fromString(_viewVoucherDate, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) _voucherDate = QDateTime(date, QTime(0, 0));
    _partyCode = partyCode;
    _partyNameController = columnText(party, "name_en");
    _partyGstin = columnText(party, "gstin");
    _partyAddress = columnText(party, "address");
    _partyGroupCode = columnText(party, "group_code");
    _bankCashCode = columnText(h, "bank_cash_account_code");
    _mainNarration = columnText(h, "main_narration");
    _bankNarration = columnText(h, "bank_narration");
    // A NULL column is handed over as no value at all, which keeps it apart from a stored empty
    // text.
    const QVariant rawType = h.value(QStringLiteral("inst_type"));
    _instType = InstType::normalize(
        rawType.isNull() ? std::nullopt : std::optional<QString>(rawType.toString()),
        QStringLiteral("CHQ"));
    _instNoController = columnText(h, "inst_no");
    _bankNameController = columnText(h, "bank_name");
    _narrationController = columnText(h, "narration");

    // Party-side extras are only summed here, not kept; a caller that shows them has to read them
    // from the same rows.
    qint64 partyExtras = 0;
    _bankLines.clear();
    for (const QVariantMap& row : stored.extraLines) {
        if (columnText(row, "line_side") == QLatin1String("BANK")) {
            _bankLines.emplace_back(VoucherExtraLine::Init{
                columnText(row, "account_code"), row.value(QStringLiteral("amount")).toDouble(),
                columnText(row, "narration")});
        } else {
            partyExtras += amount_text::paise(row.value(QStringLiteral("amount")).toString());
        }
    }
    const qint64 total = amount_text::paise(h.value(QStringLiteral("total_amount")).toString());
    // The header stores the total of the whole party side, so the extras come off to get the first
    // line's amount. With a total of 1050.00 and one extra of 50.00, the party line shows 1000.00.
    // Assigning amountText_ directly bypasses setAmountText and its listener.
    amountText_ = amount_text::twoDecimals(total - partyExtras);
    allocation.chooseParty(_partyCode);
    allocation.loadStored(stored.clearances);
    loadedVoucherId = h.value(QStringLiteral("id")).toLongLong();
    return party;
}

// The first bank line is what remains after the further bank lines, which keeps both sides equal.
// With a party amount of 1000.00, a party extra of 50.00 and a further bank line of 200.00,
// partyTotal is 1050.00 and the first bank line gets 850.00, so the bank side is 850.00 + 200.00.
// The order matters too: split() and the header tell the first line of each side from the further
// ones.
std::vector<DcLine> BankVoucherState::formLinesWith(const std::vector<DcLine>& partyExtras) const {
    std::vector<DcLine> lines;
    lines.push_back({partySide(), _partyCode, _partyNameController.trimmed(),
                     money::fromPaise(_mainAmount()), _mainNarration});
    qint64 partyTotal = _mainAmount();
    for (const DcLine& extra : partyExtras) {
        lines.push_back({partySide(), extra.accountCode, _accountName(extra.accountCode),
                         extra.amount, extra.narration});
        partyTotal += money::toPaise(extra.amount);
    }
    lines.push_back({bankSide(), _bankCashCode, _accountName(_bankCashCode),
                     money::fromPaise(partyTotal - _bankLinesTotal()), _bankNarration});
    for (const VoucherExtraLine& line : _bankLines)
        lines.push_back({bankSide(), line.accountCode, _accountName(line.accountCode),
                         money::fromPaise(amount_text::paise(line.amountText)), line.narration});
    return lines;
}

VoucherCopy BankVoucherState::_copyVoucher() const {
    VoucherCopy copy;
    copy.voucherType = voucherType;
    copy.dcLines = _gridLines;
    copy.narration = _narrationController.trimmed();
    // _pasteVoucher looks for this same key; change both together.
    copy.extra[QStringLiteral("instType")] = _instType;
    return copy;
}

void BankVoucherState::_pasteVoucher(const VoucherCopy& copy) {
    _narrationController = copy.narration;
    // A copy without an instrument type leaves the present one standing.
    if (const auto it = copy.extra.find(QStringLiteral("instType")); it != copy.extra.end())
        _instType = it->second;
    _changed();
    // Refilling the grid does not report back, so _onGridChanged is called by hand to bring the
    // state in line with the pasted rows.
    if (onReplaceGridLines) onReplaceGridLines(copy.dcLines);
    _onGridChanged(copy.dcLines);
}

// The line is taken by value because a coroutine can outlive its caller's argument. No watch is
// needed, as no member is touched after the wait.
QCoro::Task<> BankVoucherState::_onGridAmountDone(DcLine line) {
    if (!allocation.opensDialogAfterAmount(line, allocatesBills(), books(), companyId)) co_return;
    auto dialog = _showAdjustmentDialog();
    co_await std::move(dialog);
}

QCoro::Task<> BankVoucherState::_showAdjustmentDialog() {
    const auto life = alive();
    // Items already held are not read again. If the refresh finds none either, no dialog opens.
    if (allocation.openItems().empty()) allocation.refresh(books(), companyId);
    if (allocation.openItems().empty() || !dialogs_.showAllocation) co_return;
    auto dialog = dialogs_.showAllocation();
    co_await std::move(dialog);
    if (!life.expired()) _changed();
}

// Both lists are read again because the new account may belong to either. A failed reload is only
// logged, so the saved name still reaches the grid.
QCoro::Task<std::optional<QString>> BankVoucherState::_addAccountFromGrid(QString typedName) {
    if (!dialogs_.editAccount) co_return std::nullopt;
    const auto life = alive();
    auto editing = dialogs_.editAccount(typedName, std::nullopt);
    const std::optional<QString> saved = co_await std::move(editing);
    if (life.expired() || !saved) co_return std::nullopt;
    _loadParties();
    _loadBankCashAccounts();
    co_return saved;
}

QCoro::Task<> BankVoucherState::_modifyAccountFromGrid(QString accountCode) {
    if (!dialogs_.editAccount) co_return;
    const auto life = alive();
    auto editing = dialogs_.editAccount(QString(), accountCode);
    const std::optional<QString> saved = co_await std::move(editing);
    if (life.expired() || !saved) co_return;
    _loadParties();
    _loadBankCashAccounts();
}

// Does nothing until applyStored has recorded an id.
QCoro::Task<> BankVoucherState::cancelVoucher() {
    if (!loadedVoucherId) co_return;
    const auto life = alive();
    auto cancelling = VoucherCancelHelper::cancelVoucher(
        companyId, engineDialogs_, false, QStringLiteral("payment_voucher_master"),
        _viewVoucherDate, *loadedVoucherId, voucherType);
    const bool cancelled = co_await std::move(cancelling);
    // The watch has to be tested first: onClose is itself a member and is gone with the state.
    if (!life.expired() && cancelled && onClose) onClose(true);
}

PaymentVoucherSplit BankVoucherState::split() const {
    return PaymentVoucherLines::split(_gridLines, voucherType);
}

// Accounts, narrations and total come from the grid lines, not from _partyCode or the amount text,
// so _gridLines must be current before this is called.
RowMap BankVoucherState::headerRow(const QString& voucherNo, const QString& date) const {
    const PaymentVoucherSplit s = split();
    qint64 total = 0;
    for (const DcLine& line : _gridLines)
        if (line.side == partySide()) total += money::toPaise(line.amount);
    return {
        {QStringLiteral("company_id"), companyId},
        {QStringLiteral("voucher_type"), voucherType},
        {QStringLiteral("voucher_no"), voucherNo},
        {QStringLiteral("voucher_date"), date},
        {QStringLiteral("account_code"), s.partyFirst.accountCode},
        {QStringLiteral("bank_cash_account_code"), s.bankFirst.accountCode},
        {QStringLiteral("total_amount"), money::fromPaise(total)},
        {QStringLiteral("main_narration"), s.partyFirst.narration},
        {QStringLiteral("bank_narration"), s.bankFirst.narration},
        {QStringLiteral("inst_type"), _instType},
        {QStringLiteral("inst_no"), voucherNo},
        {QStringLiteral("bank_name"), _bankNameController.trimmed()},
        {QStringLiteral("narration"), _narrationController.trimmed()},
        {QStringLiteral("is_cancelled"), 0},
    };
}

// A party that is not set against bills gets an empty clearance list, even if the allocation still
// holds entries.
BankVoucher BankVoucherState::voucher(const QString& voucherNo, const QString& date) const {
    return {headerRow(voucherNo, date),
            allocatesBills() ? allocation.clearanceRows(voucherNo, date) : std::vector<RowMap>{},
            extraLineRows(), std::nullopt};
}

std::vector<RowMap> BankVoucherState::extraLineRows() const {
    std::vector<RowMap> rows;
    for (QVariantMap row : split().extraRows()) {
        row[QStringLiteral("amount")] =
            money::round(row.value(QStringLiteral("amount")).toDouble());
        rows.emplace_back(row);
    }
    return rows;
}

void BankVoucherState::_changed() {
    if (onChanged) onChanged();
}

QString BankVoucherState::columnText(const QVariantMap& row, const char* column) {
    return row.value(QString::fromLatin1(column)).toString();
}

// A second call during a save is refused silently, and a failed check leaves _saving untouched so
// the user can try again. Nothing here sets _saving back to false; the _save that got true has to
// do so on each way out.
bool BankVoucherState::startSave(const std::optional<QString>& failedCheck) {
    if (_saving) return false;
    if (failedCheck) {
        notice(*failedCheck, BankVoucherNotice::Tone::Error);
        return false;
    }
    _saving = true;
    _changed();
    return true;
}

// The notice is recorded before the callback runs. The callback gets the local copy, so a further
// notice raised inside it cannot invalidate the reference when the vector grows.
void BankVoucherState::notice(const QString& text, BankVoucherNotice::Tone tone) {
    const BankVoucherNotice n{text, tone};
    notices.push_back(n);
    if (onNotice) onNotice(n);
}

void BankVoucherState::noticeKey(const QString& key, BankVoucherNotice::Tone tone) {
    notice(AppStrings::of(key), tone);
}

}  // namespace orvanta
