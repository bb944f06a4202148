/*
 * Keeps a journal's lines, decides whether it may be saved and works out the TDS that goes with
 * it. Grid edits and stored rows both become _lines, from which totals, balance, TDS and the saved
 * entries are computed; _gridLines keeps the lines in the grid's form. For TDS, _tdsHeads sorts
 * the lines into heads, the party's history is loaded under a key, and _tdsDecisions answers only
 * while that key fits. A save runs _checkSave, which freezes the fields into a plan held in
 * pending_, and storeRows later writes that plan instead of the live fields.
 */
#include "vouchers/journal/journal_voucher_state.h"

#include <QtCore/QDebug>

#include <exception>
#include <utility>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/accounts/account_group_helper.h"
#include "services/db/company_books.h"
#include "services/master_data/tds_master_service.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "services/vouchers/stores/voucher_ledgers.h"
#include "services/vouchers/tds/tds_engine.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

// Decodes as UTF-8, which the rupee sign in _rs depends on.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Built once on first use and shared by the constructor and the static proposedNumber, so both
// number a journal under the same prefixes.
const DcVoucherState::Kind& journalKind() {
    static const DcVoucherState::Kind kind{.name = s("journal"),
                                           .voucherType = s("JOURNAL"),
                                           .table = s("journal_master"),
                                           .programPrefix = s("OV/Journal Voucher/"),
                                           .ownPrefix = s("JV-")};
    return kind;
}

// A stored amount: a number, else its text read as one, else 0.
double storedAmount(const QVariant& value) {
    bool ok = false;
    const double direct = value.toDouble(&ok);
    if (ok) return direct;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? parsed : 0.0;
}

QString twoDecimals(double amount) {
    return amount_text::twoDecimals(money::toPaise(amount));
}

}  // namespace

// The text is the only amount a line holds; it is parsed on each call, so sums and checks follow
// whatever the text says.
qint64 JournalLine::paise() const {
    return amount_text::paise(amountText);
}

// A new journal starts with one empty debit and one empty credit line. _checkSave refuses both
// until they have an account and an amount.
JournalVoucherScreenState::JournalVoucherScreenState(ItemBillSources sources, QString companyId_,
                                                     QString mode_,
                                                     std::optional<qint64> voucherId_,
                                                     std::shared_ptr<VoucherDialogs> dialogs)
    : DcVoucherState(std::move(sources), journalKind(), std::move(companyId_), std::move(mode_),
                     voucherId_, std::move(dialogs)),
      _lines{JournalLine{.side = s("DR")}, JournalLine{.side = s("CR")}} {}

// Everything is read into locals first and moved into the members together, so a failed read
// leaves the earlier ledgers and groups whole instead of mixing old and new.
void JournalVoucherScreenState::_loadLedgers() {
    try {
        const std::shared_ptr<SqliteDatabase> db = books().database();
        std::vector<QVariantMap> rows = VoucherLedgers::all(*db, companyId);
        const QStringList party = AccountGroupHelper::expand(
            *db, companyId, {s("GRP_SUNDRY_DEBTORS"), s("GRP_SUNDRY_CREDITORS")});
        const QStringList jobWorker =
            AccountGroupHelper::expand(*db, companyId, {s("GRP_JOB_WORKER")});
        const QStringList jobWorkPaid =
            AccountGroupHelper::expand(*db, companyId, {s("GRP_JOB_WORK_PAID")});
        std::vector<TdsSection> sections;
        // The sections have their own catch: when they cannot be read the list stays empty, and
        // the ledgers are still loaded.
        try {
            sections = TdsMasterService::loadAll();
        } catch (const std::exception& e) {
            qDebug().noquote() << s("TDS master load error: ") + messageOf(e);
        }
        _ledgers = CompanyTdsHelper::filterLedgers(rows);
        _partyGroupCodes = party;
        _jobWorkerGroupCodes = jobWorker;
        _jobWorkPaidGroupCodes = jobWorkPaid;
        _tdsSections = std::move(sections);
    } catch (const std::exception& e) {
        qDebug().noquote() << s("Error loading ledgers for journal: ") + messageOf(e);
        return;
    }
    // Has to follow the assignments above, since finding the party and the heads needs the
    // ledgers, groups and sections.
    _refreshTdsHistory();
    changed();
}

QString JournalVoucherScreenState::proposedNumber(std::optional<bool> appGenerated,
                                                  std::optional<QString> prefix,
                                                  std::optional<qint64> next) {
    return DcVoucherState::proposedNumber(journalKind(), appGenerated, std::move(prefix), next);
}

// Needs voucherId to be set, as it is dereferenced without a check. Nothing is changed when the
// header row is absent; otherwise both line lists are rebuilt from the stored entries.
bool JournalVoucherScreenState::showStored(SqliteDatabase& db) {
    const std::optional<QVariantMap> stored =
        DcVoucherStore::journalHeaderRow(db, companyId, *voucherId);
    if (!stored) return false;
    const QVariantMap& master = *stored;
    const std::vector<QVariantMap> entries =
        DcVoucherStore::journalEntryRows(db, companyId, *voucherId);
    _voucherNoController = master.value(s("voucher_no")).toString();
    _narrationController = master.value(s("narration")).toString();
    _partyBillNoController = master.value(s("party_bill_no")).toString();
    const QDate date = QDate::fromString(master.value(s("voucher_date")).toString(), Qt::ISODate);
    // An unreadable stored date leaves the date the state already had.
    if (date.isValid()) _voucherDate = date;
    _lines.clear();
    _gridLines.clear();
    for (const QVariantMap& e : entries) {
        const bool credit = e.value(s("entry_type")).toString() == QLatin1String("CREDIT");
        const double amount = storedAmount(e.value(s("amount")));
        JournalLine line{.accountCode = e.value(s("account_code")).toString(),
                         .accountName = e.value(s("name_en")).toString(),
                         .side = credit ? s("CR") : s("DR"),
                         .amountText = twoDecimals(amount),
                         .narration = e.value(s("narration")).toString()};
        // The grid marks sides as D and C, while _lines uses DR and CR. This copy comes before the
        // line is moved into _lines, which would leave its texts unspecified.
        _gridLines.push_back(DcLine{credit ? s("C") : s("D"), line.accountCode, line.accountName,
                                    money::round(amount), line.narration});
        _lines.push_back(std::move(line));
    }
    return true;
}

// Replaces all lines with the grid's. The amount text made here is already rounded to paise, so
// only _gridLines still shows whether finer decimals were typed.
void JournalVoucherScreenState::_onGridChanged(const std::vector<DcLine>& lines) {
    _gridLines = lines;
    _lines.clear();
    for (const DcLine& l : lines) {
        _lines.push_back(JournalLine{.accountCode = l.accountCode,
                                     .accountName = l.accountName,
                                     .side = l.side == QLatin1String("D") ? s("DR") : s("CR"),
                                     .amountText = amount_text::fieldText(money::toPaise(l.amount)),
                                     .narration = l.narration});
    }
    // Comes before the redraw, because the banner and the bill label show no TDS until the history
    // for the current party is loaded.
    _refreshTdsHistory();
    changed();
}

qint64 JournalVoucherScreenState::_totalDr() const {
    qint64 sum = 0;
    for (const JournalLine& l : _lines)
        if (l.side == QLatin1String("DR")) sum += l.paise();
    return sum;
}

qint64 JournalVoucherScreenState::_totalCr() const {
    qint64 sum = 0;
    // Whatever is not DR counts as credit, the complement of the test in _totalDr, so no line
    // drops out of both sums.
    for (const JournalLine& l : _lines)
        if (l.side != QLatin1String("DR")) sum += l.paise();
    return sum;
}

bool JournalVoucherScreenState::_isBalanced() const {
    const qint64 dr = _totalDr();
    return dr > 0 && money::withinMilli(money::fromPaise(dr), money::fromPaise(_totalCr()), 9);
}

QString JournalVoucherScreenState::totalDebitText() const {
    return AppStrings::template_(s("journal_total_debit_template"),
                                 {{s("amount"), amount_text::twoDecimals(_totalDr())}});
}

QString JournalVoucherScreenState::totalCreditText() const {
    return AppStrings::template_(s("journal_total_credit_template"),
                                 {{s("amount"), amount_text::twoDecimals(_totalCr())}});
}

// Empty when balanced; otherwise the gap without its sign, so 500 against 450 and 450 against 500
// both read as 50.
QString JournalVoucherScreenState::differenceText() const {
    if (_isBalanced()) return {};
    return AppStrings::template_(
        s("journal_dr_cr_difference_template"),
        {{s("amount"), amount_text::twoDecimals(std::abs(_totalDr() - _totalCr()))}});
}

// ---- TDS --------------------------------------------------------------------------------

std::optional<QVariantMap> JournalVoucherScreenState::_ledgerRow(const QString& accountCode) const {
    // Takes the first row with the code. An unknown code gives no row, which _partyCreditLine
    // treats as not being a party.
    for (const QVariantMap& row : _ledgers)
        if (row.value(s("account_code")).toString() == accountCode) return row;
    return std::nullopt;
}

std::optional<JournalLine> JournalVoucherScreenState::_partyCreditLine() const {
    std::optional<JournalLine> found;
    for (const JournalLine& l : _lines) {
        if (l.side != QLatin1String("CR") || l.accountCode.isEmpty()) continue;
        const std::optional<QVariantMap> ledger = _ledgerRow(l.accountCode);
        if (!ledger || !_partyGroupCodes.contains(ledger->value(s("group_code")).toString()))
            continue;
        // A second party credit line makes the party ambiguous, even when it repeats the same
        // account, so the answer is none: no bill number is asked for through this line and no TDS
        // entries are built.
        if (found) return std::nullopt;
        found = l;
    }
    return found;
}

// The gate for all TDS work: in view mode, with the TDS setting off or when no head is found it
// returns nothing, and then no history is loaded and there are no decisions. The ledger lookup is
// handed over as a callback, so the engine works on the accounts already in memory.
std::optional<TdsBillHeads> JournalVoucherScreenState::_tdsHeads() const {
    if (_isViewMode() || !isTdsDynamicNotifier().value()) return std::nullopt;
    std::vector<TdsLineInput> inputs;
    for (const JournalLine& l : _lines)
        inputs.push_back(TdsLineInput{l.accountCode, l.side == QLatin1String("DR"),
                                      money::fromPaise(l.paise())});
    std::optional<TdsBillHeads> heads = TdsEngine::billHeads(
        inputs, [this](const QString& code) { return _ledgerRow(code); }, _partyGroupCodes,
        _jobWorkerGroupCodes, _jobWorkPaidGroupCodes, _tdsSections);
    if (!heads || heads->heads.empty()) return std::nullopt;
    return heads;
}

// Party and starting year of the financial year together name one history. Changing either gives
// another key, and _tdsDecisions then ignores the history held so far.
QString JournalVoucherScreenState::_historyKey(const QString& partyCode) const {
    return partyCode + QLatin1Char('|') + QString::number(TdsEngine::fyStartYear(_dateIso()));
}

// Reads the history without looking at the key, so it also serves to force a fresh read before a
// save. It throws on failure.
void JournalVoucherScreenState::_loadTdsHistory(const QString& partyCode) {
    const QString key = _historyKey(partyCode);
    _tdsHistoryLoadingKey = key;
    try {
        const std::shared_ptr<SqliteDatabase> db = books().database();
        TdsPartyHistory history = TdsEngine::partyHistory(
            *db, companyId, _dateIso(), partyCode,
            [this](const QString& code) { return _ledgerRow(code); }, _partyGroupCodes,
            _jobWorkerGroupCodes, _jobWorkPaidGroupCodes, _tdsSections);
        // History and key are replaced only after the read has succeeded, so the key always names
        // the history that is really held.
        _tdsHistory = std::move(history);
        _tdsHistoryKey = key;
    } catch (...) {
        if (_tdsHistoryLoadingKey == key) _tdsHistoryLoadingKey.reset();
        throw;
    }
    if (_tdsHistoryLoadingKey == key) _tdsHistoryLoadingKey.reset();
}

// Reads only when the key has changed, so typing amounts for the same party in the same year does
// not query the books at every edit. A failure is only logged here; _checkSave reads again and
// does stop on it.
void JournalVoucherScreenState::_refreshTdsHistory() {
    const std::optional<TdsBillHeads> heads = _tdsHeads();
    if (!heads) return;
    if (_tdsHistoryKey == _historyKey(heads->partyCode)) return;
    try {
        _loadTdsHistory(heads->partyCode);
    } catch (const std::exception& e) {
        qDebug().noquote() << s("TDS history load error: ") + messageOf(e);
    }
}

std::vector<TdsDecision> JournalVoucherScreenState::_tdsDecisions() const {
    const std::optional<TdsBillHeads> heads = _tdsHeads();
    // A history of another party or year would give a wrong tax, so a key that does not fit means
    // no decisions at all. Being const, this method cannot load one; _refreshTdsHistory has to run
    // first.
    if (!heads || _tdsHistoryKey != _historyKey(heads->partyCode)) return {};
    return TdsEngine::decide(*heads, _dateIso(), _tdsHistory);
}

std::vector<TdsDecision> JournalVoucherScreenState::_tdsToDeduct() const {
    std::vector<TdsDecision> out;
    // Compared after rounding to paise: a tax of 0.004 rupees comes to 0 paise and is left out, so
    // no empty TDS entry is made.
    for (const TdsDecision& d : _tdsDecisions())
        if (money::toPaise(d.tds) > 0) out.push_back(d);
    return out;
}

QString JournalVoucherScreenState::_rs(double amount) {
    return s("₹") + twoDecimals(amount);
}

// One text per decision: the taxed form with rate, base and tax, or the limit form with the
// period's total so far. No decisions means no banner.
std::optional<JournalTdsBanner> JournalVoucherScreenState::_buildTdsBanner() const {
    const std::vector<TdsDecision> decisions = _tdsDecisions();
    if (decisions.empty()) return std::nullopt;
    JournalTdsBanner banner;
    bool anyTax = false;
    for (const TdsDecision& d : decisions) {
        const bool taxed = money::toPaise(d.tds) > 0;
        anyTax = anyTax || taxed;
        // A decision without TDS and without a limit (a section rate of 0) reads as a taxed one.
        if (taxed || !d.threshold) {
            QString line = d.head.partyTds.section.title + s(" @ ") +
                           TdsMasterService::pct(d.head.partyTds.rate) + s("%") + s(" on ") +
                           _rs(d.baseNow) + s(" = ") + _rs(d.tds);
            if (d.head.partyTds.higherRate)
                line += s(" (") + AppStrings::of(s("acc_tds_no_pan_higher")) + s(")");
            // The taxed base can include earlier bills that had stayed under the limit. With a
            // bill of 20,000 and a base of 50,000, the extra text gives the bill as 20,000 and the
            // earlier part as 30,000. The margin of 9 thousandths keeps floating point noise below
            // one paisa from adding it.
            if (money::toMilli(d.baseNow) - money::toMilli(d.head.base) > 9) {
                line += QLatin1Char('\n') +
                        AppStrings::template_(s("journal_tds_catch_up"),
                                              {{s("bill"), _rs(d.head.base)},
                                               {s("earlier"), _rs(d.baseNow - d.head.base)}});
            }
            banner.lines << line;
        } else {
            banner.lines << AppStrings::template_(s("journal_tds_below_threshold"),
                                                  {{s("section"), d.head.partyTds.section.title},
                                                   {s("total"), _rs(d.periodTotal)},
                                                   {s("limit"), _rs(d.threshold->limit)}});
        }
    }
    banner.title = AppStrings::of(anyTax ? s("journal_auto_tds_info")
                                         : s("journal_tds_below_threshold_title"));
    return banner;
}

// Builds the rows of the linked TDS journal: the party is debited with the whole tax and each TDS
// ledger credited with its share. Without exactly one party credit line or without decisions it
// returns no rows, and no linked journal is stored.
std::vector<RowMap> JournalVoucherScreenState::_autoTdsEntries(
    const std::vector<TdsDecision>& decisions) const {
    const std::optional<JournalLine> party = _partyCreditLine();
    if (!party || decisions.empty()) return {};
    qint64 total = 0;
    // Adding whole paise keeps the debit equal to the credits: taxes of 100.00 and 50.50 add up to
    // 15050 paise, a debit of 150.50 against the same two credits.
    for (const TdsDecision& d : decisions) total += money::toPaise(d.tds);
    std::vector<RowMap> rows;
    rows.push_back({{s("account_code"), party->accountCode},
                    {s("entry_type"), s("DEBIT")},
                    {s("amount"), money::fromPaise(total)}});
    for (const TdsDecision& d : decisions) {
        rows.push_back({{s("account_code"), d.head.tdsLedgerCode},
                        {s("entry_type"), s("CREDIT")},
                        {s("amount"), money::round(d.tds)},
                        {s("tds_section_code"), d.head.sectionCode},
                        {s("tds_base_amount"), money::round(d.baseNow)},
                        {s("tds_party_code"), party->accountCode}});
    }
    return rows;
}

// While entering, the field needs a single party credit line. In view mode a stored number is
// enough, so it still shows when the party cannot be determined from the ledgers.
bool JournalVoucherScreenState::showsPartyBillNo() const {
    if (_partyCreditLine()) return true;
    return _isViewMode() && !_partyBillNoController.trimmed().isEmpty();
}

QString JournalVoucherScreenState::partyBillNoLabel() const {
    // Asks the same question as _checkSave, so the label says the number is required when a save
    // would refuse it empty. In view mode there are no decisions and the plain label stays.
    return AppStrings::of(_tdsToDeduct().empty() ? s("journal_party_bill_no_label")
                                                 : s("journal_party_bill_no_label_required"));
}

// ---- Save ---------------------------------------------------------------------------------

std::optional<JournalVoucherScreenState::SavePlan> JournalVoucherScreenState::_checkSave() {
    if (_isViewMode() || _saving) return std::nullopt;
    // 12.345 would be stored as 12.35 while the cell still shows what was typed.
    for (const DcLine& l : _gridLines) {
        // Looks at _gridLines because the amounts in _lines were already rounded by _onGridChanged
        // and could no longer reveal the extra digits.
        if (!money::finerThanPaise(l.amount)) continue;
        _showSnackBar(AppStrings::of(s("figure_more_than_two_decimals")));
        if (onFocusRefusedAmount) onFocusRefusedAmount();
        return std::nullopt;
    }
    for (const JournalLine& l : _lines) {
        if (l.accountCode.trimmed().isEmpty()) {
            _showSnackBar(AppStrings::of(s("journal_select_account_every_line")));
            return std::nullopt;
        }
        if (l.paise() <= 0) {
            _showSnackBar(AppStrings::of(s("journal_enter_valid_amount_every_line")));
            return std::nullopt;
        }
    }
    // Also catches a voucher without lines: the loop above passes it, but its debit sum is zero.
    if (!_isBalanced()) {
        _showSnackBar(AppStrings::template_(s("journal_dr_cr_mismatch_template"),
                                            {{s("dr"), amount_text::twoDecimals(_totalDr())},
                                             {s("cr"), amount_text::twoDecimals(_totalCr())}}));
        return std::nullopt;
    }
    SavePlan plan;
    plan.voucherNo = _voucherNoController.trimmed();
    if (plan.voucherNo.isEmpty()) {
        _showSnackBar(AppStrings::of(s("journal_enter_voucher_no")));
        return std::nullopt;
    }
    // The party's history is read again, so that the journals stored meanwhile count; without
    // it the TDS due cannot be known and the journal is not stored.
    const std::optional<TdsBillHeads> heads = _tdsHeads();
    if (heads) {
        try {
            // Called directly and not through _refreshTdsHistory, which would skip the read
            // because the key still fits.
            _loadTdsHistory(heads->partyCode);
        } catch (const std::exception& e) {
            qDebug().noquote() << s("TDS history load error: ") + messageOf(e);
            _showSnackBar(AppStrings::template_(s("journal_save_error_template"),
                                                {{s("error"), messageOf(e)}}));
            changed();
            return std::nullopt;
        }
    }
    // Has to be worked out after the fresh read, as it may differ from what the banner showed.
    // That is also why a refusal below redraws the screen.
    const std::vector<TdsDecision> toDeduct = _tdsToDeduct();
    const QString billNo = _partyBillNoController.trimmed();
    if (!toDeduct.empty() && billNo.isEmpty()) {
        _showSnackBar(AppStrings::of(s("journal_party_bill_no_required")));
        changed();
        return std::nullopt;
    }

    plan.date = _dateIso();
    const std::optional<JournalLine> party = _partyCreditLine();
    plan.master = RowMap{{s("company_id"), companyId},
                         {s("voucher_no"), plan.voucherNo},
                         {s("voucher_date"), plan.date},
                         {s("narration"), _narrationController.trimmed()},
                         {s("is_cancelled"), 0}};
    // The text can outlive the field: when the party line is changed or doubled the field is
    // hidden but keeps its number, which then must not be stored.
    if (!billNo.isEmpty() && party) plan.master.insert(s("party_bill_no"), billNo);
    for (const JournalLine& l : _lines) {
        plan.entries.push_back(
            {{s("account_code"), l.accountCode},
             {s("entry_type"), l.side == QLatin1String("DR") ? s("DEBIT") : s("CREDIT")},
             {s("amount"), money::fromPaise(l.paise())},
             {s("narration"), l.narration}});
    }
    // Can be empty although tax is due, since it needs the single party line. The TDS number and
    // master are then left unset, and storeRows takes the empty list as the sign to store the
    // journal alone.
    plan.tdsEntries = _autoTdsEntries(toDeduct);
    if (!plan.tdsEntries.empty()) {
        plan.tdsVoucherNo =
            TdsMasterService::autoTdsVoucherNo(party ? party->accountName : QString(), billNo);
        // The voucher number is kept apart in tdsVoucherNo and joins this map only in storeRows.
        // For bill B-7 and journal JV-12 the narration reads "TDS against bill B-7 (JV-12)", which
        // ties the two vouchers together for a reader.
        plan.tdsMaster = RowMap{{s("company_id"), companyId},
                                {s("voucher_date"), plan.date},
                                {s("narration"), QString(s("TDS against bill ") + billNo + s(" (") +
                                                         plan.voucherNo + s(")"))},
                                {s("is_cancelled"), 0}};
    }
    return plan;
}

// Needs pending_ to hold a plan, which _save makes sure of before storeAndClose. It works on
// copies of the plan and hands the journal and its linked TDS journal to the store in one call, so
// both belong to the same save.
void JournalVoucherScreenState::storeRows(const std::shared_ptr<SqliteDatabase>& db) {
    const SavePlan& plan = *pending_;
    JournalVoucher journal{plan.master, plan.entries, std::nullopt};
    if (!plan.tdsEntries.empty()) {
        RowMap tdsMaster = plan.tdsMaster;
        tdsMaster.insert(s("voucher_no"), plan.tdsVoucherNo);
        journal.tds = LinkedTdsJournal{std::move(tdsMaster), plan.tdsEntries};
    }
    DcVoucherStore::save(db, journal, &drive());
}

QCoro::Task<> JournalVoucherScreenState::_save() {
    // Held in the coroutine's frame, this keeps the state alive across the wait below even when
    // the screen lets go of it.
    const std::shared_ptr<DcVoucherState> self = shared_from_this();
    // A save under way stores the plan it checked: a second one must not replace it.
    if (_isViewMode() || _saving) co_return;
    pending_ = _checkSave();
    // An empty plan means _checkSave refused and has already told the user why, so nothing more is
    // shown here.
    if (!pending_ || !shown()) co_return;
    co_await storeAndClose();
}

}  // namespace orvanta
