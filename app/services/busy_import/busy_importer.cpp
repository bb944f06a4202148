/*
 * Writes a reviewed import plan into one company's books and proves the result against the closing
 * balances computed from the export. BusyImporter::buildPlan matches the export's groups, accounts
 * and items to the company's own by normalised name and writes nothing; BusyImporter::run hands
 * the finished plan to a BusyRun. That object does the whole import in one immediate transaction:
 * groups first, then ledgers, items and vouchers, since each step looks up codes the earlier ones
 * stored in its maps and in state_. Before the commit, every ledger's balance is read back and
 * compared with the expected one, and a mismatch throws so that nothing is committed.
 */
#include "busy_importer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <limits>

#include "services/accounts/account_codes.h"
#include "services/busy_import/busy_voucher_converter.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/voucher_bulk_write.h"
#include "services/tax/returns/kept_totals_ahead.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/text/name_key.h"

namespace orvanta {

namespace {

// Used as the "as of" date both before and after the import, so that a voucher of whatever date
// counts in the two balances being compared.
const QString kEndOfBooks = QStringLiteral("9999-12-31");

// The present values of a ledger that a merge may fill.
struct BusyLedgerRow {
    // The name is kept so that a failed balance check can show it instead of the account code.
    QString nameEn;
    QString groupCode;
    // For a ledger already in the books this is the whole selected row, keyed by column name, and
    // _merge keeps it up to date as accounts are folded in. For a ledger created by the import it
    // stays empty.
    QVariantMap fields;
};

// The next number of a kind: the voucher number with the largest trailing digit run (the
// earliest on ties), as its prefix and that number + 1.
std::optional<std::pair<QString, qint64>> _nextNumber(const std::vector<BusyVoucher>& vouchers,
                                                      BusyVoucherKind kind) {
    // The lazy prefix leaves the whole trailing digit run to the second group: "INV/24-007" splits
    // into "INV/24-" and "007", not "INV/24-00" and "7". A number that ends in a letter does not
    // match and is passed over.
    static const QRegularExpression kNumbered(QStringLiteral("^(.*?)(\\d+)$"));
    std::optional<std::pair<QString, qint64>> best;
    for (const BusyVoucher& v : vouchers) {
        if (v.kind != kind) continue;
        const auto m = kNumbered.match(v.voucherNo.trimmed());
        if (!m.hasMatch()) continue;
        bool ok = false;
        const qint64 n = m.captured(2).toLongLong(&ok);
        // A digit run too long for qint64 fails to convert and is skipped. The largest qint64
        // itself is skipped too, because the increment after the loop would overflow.
        if (!ok || n == std::numeric_limits<qint64>::max()) continue;
        // Strictly greater, so the earliest voucher keeps its prefix on a tie: with "A-9" then
        // "B-9" the result is "A-" and 10. Cancelled vouchers take part like the others.
        if (!best || n > best->second) best = std::pair{m.captured(1), n};
    }
    if (best) ++best->second;
    return best;
}

// One import, used once: the code counter, the expected balances and the result all build up over
// run() and are not reset. The plan and the database are held by reference and must outlive the
// object.
class BusyRun {
  public:
    // state_ is what the voucher converter works from, so the ledgers, account names and unit
    // codes put into it by the earlier steps must be complete before the conversion starts.
    BusyRun(SqliteDatabase& db, const QString& companyId, const BusyImportPlan& plan,
            const QString& gstin, BusyConversionThreads threads)
        : db_(db), companyId_(companyId), plan_(plan), writer_(db), threads_(threads) {
        state_.companyId = companyId;
        // The first two characters of a GSTIN are its state code, so one that starts with 27 gives
        // "27". A missing or one-character GSTIN leaves the state code empty.
        state_.companyStateCode = gstin.size() >= 2 ? gstin.left(2) : QString();
        // Points into this same object, so a BusyRun must not be copied or moved: the copy's
        // state_ would still refer to the first object's result_.
        state_.result = &result_;
    }

    BusyImportResult run() {
        // The import opens its own transaction below, and SQLite does not nest BEGIN, so a
        // caller's open transaction is refused before anything is read or written.
        if (db_.inTransaction())
            throw DataError(QStringLiteral("Import se pehle database ka transaction khula hai"));
        // Refuses early, without taking the write lock, when the company plainly has vouchers.
        _refuseUnlessEmpty();
        {
            SqlTransaction txn(db_, TransactionMode::Immediate);
            // Repeated under the write lock: another connection may have saved a voucher
            // between the first test and BEGIN IMMEDIATE.
            _refuseUnlessEmpty();
            // Must be set before _groups, because _nextCode starts its search for free code
            // numbers from this value.
            nowMs_ = Clock::epochMillis();
            _readGroups();
            _groups();
            _readLedgers();
            // Raises DataError when an amount is out of money's range. That happens before any
            // ledger row is written, and the groups inserted so far are not committed.
            const BusyBalances closing = plan_.data.closingBalances();
            _ledgers(closing);
            _items();
            // The company has no vouchers (refused above otherwise) and every row is its own.
            VoucherBulkWrite bulk(db_, companyId_);
            // Needs the codes from _ledgers and _items, which is why the vouchers come after both.
            BusyVoucherConverter(writer_, state_, threads_).convertAll(plan_.data.vouchers);
            bulk.finish();
            _financialYear();
            // Comes after the bulk write has finished, because it reads the balances of all the
            // vouchers back from the database, and before the commit, because its refusal must
            // leave nothing behind.
            _prove();
            // The vouchers left every date of the company marked: the month totals and the
            // annual return's kept sums are derived here, as part of the import, not by the
            // first report the user opens after it.
            KeptTotalsAhead::bringUpToDate(db_, companyId_);
            txn.commit();
        }
        // Looks only at the plan's vouchers, so it can wait until after the commit. A kind with no
        // voucher number ending in digits gets no entry in nextNumbers.
        const std::pair<const char*, BusyVoucherKind> kNumbered[] = {
            {"sales", BusyVoucherKind::sale},
            {"credit_note", BusyVoucherKind::saleReturn},
            {"debit_note", BusyVoucherKind::purchaseReturn}};
        for (const auto& [key, kind] : kNumbered)
            if (auto next = _nextNumber(plan_.data.vouchers, kind))
                result_.nextNumbers.insert(QString::fromLatin1(key), *next);
        return result_;
    }

  private:
    void _refuseUnlessEmpty() {
        if (!BusyImporter::isCompanyEmpty(db_, companyId_))
            throw BusyImportRefusal(QStringLiteral("Is company mein pehle se voucher hain"));
    }

    // Gives a number free for the prefix and moves the counter past it. With nowMs_ 1000 and
    // counter_ 0 the search starts at 1000; if 1003 comes back, counter_ becomes 4 and the next
    // search starts at 1004. Groups and ledgers share the counter, so no number is handed out
    // twice in one run even across the two prefixes.
    qint64 _nextCode(const QString& prefix) {
        const qint64 n = AccountCodes::nextFreeNumber(db_, companyId_, prefix, nowMs_ + counter_);
        counter_ = n - nowMs_ + 1;
        return n;
    }

    void _readGroups() {
        for (const QVariantMap& row :
             db_.query(QStringLiteral("SELECT group_code, nature FROM account_groups "
                                      "WHERE company_id = ?"),
                       {companyId_})) {
            const QString nature = row.value(QStringLiteral("nature")).toString();
            // A group stored without a nature counts as "asset", the same default a new top-level
            // group receives.
            nature_.insert(row.value(QStringLiteral("group_code")).toString(),
                           nature.isEmpty() ? QStringLiteral("asset") : nature);
        }
    }

    // Creates just the unmapped groups that a new ledger will sit in, with their ancestors.
    // Accounts that are left out or merged into an existing ledger ask for no group.
    void _groups() {
        QHash<QString, std::optional<QString>> parentOf;
        for (const BusyGroup& g : plan_.data.groups) parentOf.insert(g.name, g.parent);
        QSet<QString> needed;
        for (const BusyAccountMap& a : plan_.accounts) {
            if (!a.imported() || a.targetCode) continue;
            QString name = a.account.group;
            // Climbs from the account's group to the top. Stopping at a name already in the set
            // saves repeating a climb made for another account, and also ends the loop if the
            // parents form a circle. It stops as well at a group without a parent or one the
            // export does not list.
            while (!needed.contains(name)) {
                needed.insert(name);
                const auto it = parentOf.constFind(name);
                if (it == parentOf.constEnd() || !*it) break;
                name = **it;
            }
        }
        std::vector<const BusyGroupMap*> pending;
        for (const BusyGroupMap& g : plan_.groups) {
            // Mapped groups get their codes before any group is created, so a new group can be
            // placed under one of the company's own.
            if (g.targetCode) groupCode_.insert(g.group.name, *g.targetCode);
            else if (needed.contains(g.group.name)) pending.push_back(&g);
        }
        // The export may list a child before its parent, so groups are created in rounds, each as
        // soon as its parent has a code. Listed as C under B, B under A, then A, the first round
        // creates A, the second B and the third C; listed the other way round, one round is
        // enough.
        while (!pending.empty()) {
            std::vector<const BusyGroupMap*> waiting;
            for (const BusyGroupMap* g : pending) {
                const std::optional<QString>& parent = g->group.parent;
                if (parent && !groupCode_.contains(*parent)) {
                    waiting.push_back(g);
                    continue;
                }
                const QString parentCode = parent ? groupCode_.value(*parent) : QString();
                const QString code = QStringLiteral("USR_GRP_") +
                                     QString::number(_nextCode(QStringLiteral("USR_GRP_")));
                // A new group takes its parent's nature. A top-level one has an empty parent code,
                // finds nothing and becomes "asset".
                const QString nature = nature_.value(parentCode, QStringLiteral("asset"));
                writer_.insert(QStringLiteral("account_groups"),
                               {{QStringLiteral("company_id"), companyId_},
                                {QStringLiteral("group_code"), code},
                                {QStringLiteral("name_en"), g->group.name},
                                {QStringLiteral("name_hi"), g->group.name},
                                {QStringLiteral("nature"), nature},
                                {QStringLiteral("under_group_code"),
                                 parent ? QVariant(parentCode) : QVariant()},
                                {QStringLiteral("is_primary"),
                                 parent ? QStringLiteral("N") : QStringLiteral("Y")},
                                {QStringLiteral("is_system"), QStringLiteral("N")}});
                // Recorded at once, together with the nature, so that a child later in this same
                // round can already use both.
                groupCode_.insert(g->group.name, code);
                nature_.insert(code, nature);
                ++result_.groupsNew;
            }
            // A round that placed nothing can never place more: the remaining groups form a circle
            // or hang under a parent that has no code. Refusing here also keeps the outer loop
            // from running for ever.
            if (waiting.size() == pending.size())
                throw BusyImportRefusal(QStringLiteral("Group ka parent nahi mila: ") +
                                        waiting.front()->group.name);
            pending = std::move(waiting);
        }
    }

    // Must run before _ledgers changes any opening balance, because the balances read here are the
    // starting point of the proof.
    void _readLedgers() {
        const LedgerBalanceMap before = LedgerReportHelper::balancesAsOf(db_, companyId_, kEndOfBooks);
        for (const QVariantMap& row : db_.query(
                 QStringLiteral("SELECT account_code, name_en, group_code, opening_balance, "
                                "address, state, pincode, gstin, pan_no, phone, email, "
                                "bank_account_no, bank_ifsc_code FROM ledgers WHERE company_id = ?"),
                 {companyId_})) {
            const QString code = row.value(QStringLiteral("account_code")).toString();
            ledgers_.insert(code, BusyLedgerRow{row.value(QStringLiteral("name_en")).toString(),
                                                row.value(QStringLiteral("group_code")).toString(),
                                                row});
            state_.ledgers.insert(code, {row.value(QStringLiteral("group_code")).toString(),
                                         row.value(QStringLiteral("name_en")).toString()});
            // Every existing ledger is entered, not only those the import touches. One that
            // receives nothing keeps its old balance as the expected one, so _prove also catches
            // an amount posted to the wrong ledger.
            expected_.insert(code, money::toMilli(before.value(code)));
            proofOrder_.append(code);
        }
    }

    // Creates or merges one ledger per imported account, raises its expected balance and writes
    // its opening bills. Accounts neither selected nor required are skipped and get no entry in
    // codeByName.
    void _ledgers(const BusyBalances& closing) {
        for (const BusyAccountMap& map : plan_.accounts) {
            if (!map.imported()) continue;
            const BusyAccount& a = map.account;
            const QString address = a.addressLines.join(QStringLiteral(", "));
            QString code;
            if (!map.targetCode) {
                // Finds both mapped groups and those just made by _groups. The lookup is by the
                // exact group name, so a group the export never defined ends the import.
                const auto group = groupCode_.constFind(a.group);
                if (group == groupCode_.constEnd())
                    throw BusyImportRefusal(u'"' + a.name + QStringLiteral("\" ka group nahi mila: ") +
                                            a.group);
                code = QStringLiteral("USR_ACC_") +
                       QString::number(_nextCode(QStringLiteral("USR_ACC_")));
                writer_.insert(
                    QStringLiteral("ledgers"),
                    {{QStringLiteral("company_id"), companyId_},
                     {QStringLiteral("account_code"), code},
                     {QStringLiteral("name_en"), a.name},
                     {QStringLiteral("name_hi"), a.name},
                     {QStringLiteral("group_code"), *group},
                     {QStringLiteral("is_system"), QStringLiteral("N")},
                     {QStringLiteral("is_gst_ledger"), 0},
                     {QStringLiteral("opening_balance"), a.opening},
                     {QStringLiteral("address"), address},
                     {QStringLiteral("state"), a.state},
                     {QStringLiteral("pincode"), a.pinCode},
                     {QStringLiteral("gstin"), a.gstin.toUpper()},
                     {QStringLiteral("pan_no"), a.pan.toUpper()},
                     {QStringLiteral("phone"), a.mobile},
                     {QStringLiteral("email"), a.email},
                     {QStringLiteral("bank_account_no"),
                      a.bankAccountNo.isEmpty() ? QVariant() : QVariant(a.bankAccountNo)},
                     {QStringLiteral("bank_ifsc_code"),
                      a.ifsc.isEmpty() ? QVariant() : QVariant(a.ifsc.toUpper())}});
                ledgers_.insert(code, BusyLedgerRow{a.name, *group, {}});
                state_.ledgers.insert(code, {*group, a.name});
                // A new ledger starts from nothing; its whole expected balance is the closing
                // balance added below.
                expected_.insert(code, 0);
                proofOrder_.append(code);
                ++result_.accountsNew;
            } else {
                code = *map.targetCode;
                _merge(code, a, address);
                ++result_.accountsMatched;
            }
            state_.codeByName.insert(a.name, code);
            // Adds rather than sets, because the ledger may hold a balance already and several
            // accounts may be merged into it. A ledger at 500 rupees that takes in an account
            // closing at 1200 is expected at 500000 + 1200000 = 1700000 milli-rupees.
            expected_[code] += closing.milliOf(a.name);
            for (const BusyBillRef& r : a.billRefs) {
                const qint64 milli = money::toMilli(r.value);
                // Anything under half a paisa (5 milli-rupees) on either side is treated as nil
                // and gets no bill row.
                if (std::llabs(milli) < 5) continue;
                writer_.insert(QStringLiteral("opening_balance_bills"),
                               {{QStringLiteral("company_id"), companyId_},
                                {QStringLiteral("account_code"), code},
                                {QStringLiteral("bill_ref"), r.refNo},
                                {QStringLiteral("bill_date"),
                                 r.date.isEmpty() ? plan_.data.finYear : r.date},
                                {QStringLiteral("amount"), std::abs(r.value)},
                                {QStringLiteral("dr_cr"),
                                 milli > 0 ? QStringLiteral("DR") : QStringLiteral("CR")}});
                ++result_.openingBills;
            }
        }
    }

    // Folds an account into an existing ledger: openings are added up, while a detail is filled in
    // only where the ledger has none. The ledger's name and group stay as they are.
    void _merge(const QString& code, const BusyAccount& a, const QString& address) {
        auto it = ledgers_.find(code);
        // The plan was built earlier, so the ledger it names may be gone by now; the import then
        // stops instead of updating no row.
        if (it == ledgers_.end()) throw BusyImportRefusal(QStringLiteral("Khaata nahi mila: ") + code);
        QVariantMap& f = it->fields;
        const double opening = f.value(QStringLiteral("opening_balance")).toDouble() + a.opening;
        // Written back to the cached row so that a second account merged into the same ledger adds
        // to the new sum. A ledger opening at 100 that takes in 250 and then -50 goes to 350 and
        // then 300.
        f.insert(QStringLiteral("opening_balance"), opening);
        const std::pair<const char*, QString> fills[] = {
            {"address", address},          {"state", a.state},
            {"pincode", a.pinCode},        {"gstin", a.gstin.toUpper()},
            {"pan_no", a.pan.toUpper()},   {"phone", a.mobile},
            {"email", a.email},            {"bank_account_no", a.bankAccountNo},
            {"bank_ifsc_code", a.ifsc.toUpper()}};
        for (const auto& [column, value] : fills) {
            const QString key = QString::fromLatin1(column);
            // A value filled by one account counts as present for the next, so among several
            // accounts merged into a ledger the first non-empty value wins.
            if (!value.isEmpty() && f.value(key).toString().isEmpty()) f.insert(key, value);
        }
        // Writes every column from the cached row, so those that were not filled go back with the
        // value they were read with.
        db_.execute(QStringLiteral("UPDATE ledgers SET opening_balance = ?, address = ?, state = ?, "
                                   "pincode = ?, gstin = ?, pan_no = ?, phone = ?, email = ?, "
                                   "bank_account_no = ?, bank_ifsc_code = ? "
                                   "WHERE company_id = ? AND account_code = ?"),
                    {opening, f.value(QStringLiteral("address")), f.value(QStringLiteral("state")),
                     f.value(QStringLiteral("pincode")), f.value(QStringLiteral("gstin")),
                     f.value(QStringLiteral("pan_no")), f.value(QStringLiteral("phone")),
                     f.value(QStringLiteral("email")), f.value(QStringLiteral("bank_account_no")),
                     f.value(QStringLiteral("bank_ifsc_code")), companyId_, code});
    }

    void _items() {
        // Filled before the items are inserted, because their unit is looked up through state_.
        // Only the part of the code before the first hyphen is kept, so "nos-Numbers" gives "NOS";
        // unit names are keyed in lower case.
        for (const BusyUnit& u : plan_.data.units)
            state_.unitCodes.insert(u.name.toLower(), u.uqc.section(u'-', 0, 0).trimmed().toUpper());
        for (const BusyItemMap& m : plan_.items) {
            // The exists test holds even if the item was ticked, so an item already in the company
            // is neither changed nor entered twice.
            if (!m.selected || m.exists) continue;
            writer_.insert(QStringLiteral("items"),
                           {{QStringLiteral("company_id"), companyId_},
                            {QStringLiteral("item_name"), m.item.name},
                            {QStringLiteral("purchase_price"), 0.0},
                            {QStringLiteral("selling_price"), m.item.salePrice},
                            {QStringLiteral("hsn_code"), m.item.hsn},
                            {QStringLiteral("gst_rate"), m.item.gstRate},
                            {QStringLiteral("unit"), state_.unitCodeOf(m.item.unit)}});
            ++result_.itemsNew;
        }
    }

    // Takes the year from the first four characters, so "2024-25" gives 2024. If they are not four
    // plain digits 0 to 9, no year is created and the import goes on.
    void _financialYear() {
        const QString year = plan_.data.finYear.left(4);
        bool ok = year.size() == 4;
        for (const QChar c : year) ok = ok && c >= u'0' && c <= u'9';
        if (ok) FinancialYearHelper::ensureFYExists(db_, companyId_, year.toInt());
    }

    // Compares each ledger's balance in the database with its old balance plus the export's
    // closing balances, in milli-rupees, and refuses the import if any differ.
    void _prove() {
        const LedgerBalanceMap found = LedgerReportHelper::balancesAsOf(db_, companyId_, kEndOfBooks);
        QStringList lines;
        int failing = 0;
        for (const QString& code : proofOrder_) {
            const qint64 expected = expected_.value(code);
            const qint64 now = money::toMilli(found.value(code));
            // Leaves room for rounding: with 1700000 expected, a balance of 1700011 passes and
            // 1700012 fails.
            if (std::llabs(expected - now) <= 11) continue;
            ++failing;
            // Only the first 15 mismatches are spelled out, to keep the message readable, but the
            // count in its heading covers them all.
            if (lines.size() < 15) {
                const QString name = ledgers_.value(code).nameEn;
                lines.append((name.isEmpty() ? code : name) + QStringLiteral(": Busy ") +
                             money::fixedText(double(expected) / 1000.0) +
                             QStringLiteral(", Orvanta ") + money::fixedText(double(now) / 1000.0));
            }
        }
        if (failing > 0)
            throw BusyImportRefusal(QStringLiteral("Balance nahi mile (") + QString::number(failing) +
                                    QStringLiteral(" khaate):\n") + lines.join(u'\n'));
    }

    SqliteDatabase& db_;
    QString companyId_;
    const BusyImportPlan& plan_;
    BusyRowWriter writer_;
    BusyConversionThreads threads_;
    BusyConversionState state_;
    BusyImportResult result_;
    // Start of the code numbers, read once per run; counter_ is the offset from it at which the
    // next search begins.
    qint64 nowMs_ = 0;
    qint64 counter_ = 0;
    // Nature by group code, for the company's own groups and the new ones.
    QHash<QString, QString> nature_;
    // Company group code by the export's exact group name.
    QHash<QString, QString> groupCode_;
    QHash<QString, BusyLedgerRow> ledgers_;
    QHash<QString, qint64> expected_;  // milli-rupees
    // Existing ledgers as read, then new ones in plan order. It fixes the order of the lines in
    // the refusal message, which iterating over the hash would not.
    QStringList proofOrder_;
};

}  // namespace

// Empty means without vouchers. Groups, ledgers and items may exist already, and the plan maps
// onto them.
bool BusyImporter::isCompanyEmpty(SqliteDatabase& db, const QString& companyId) {
    return !VoucherBulkWrite::companyHasVouchers(db, companyId);
}

// Proposes where everything goes, for the user to review. Names are compared through NameKey,
// while links inside the export (entry to account, line to item) use the exact name.
BusyImportPlan BusyImporter::buildPlan(SqliteDatabase& db, const QString& companyId,
                                       const BusyData& data) {
    BusyImportPlan plan;
    // The plan carries its own copy of the export, so run() needs nothing but the plan.
    plan.data = data;
    QHash<QString, QString> groupByKey;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT group_code, name_en FROM account_groups "
                                 "WHERE company_id = ?"),
                  {companyId})) {
        const QString code = row.value(QStringLiteral("group_code")).toString();
        const QString name = row.value(QStringLiteral("name_en")).toString();
        groupByKey.insert(NameKey::of(name), code);  // the later row wins
        plan.groupNames.emplace_back(code, name);
    }
    QHash<QString, QString> ledgerByKey;
    for (const QVariantMap& row :
         db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                 "WHERE company_id = ? ORDER BY name_en"),
                  {companyId})) {
        const QString code = row.value(QStringLiteral("account_code")).toString();
        const QString name = row.value(QStringLiteral("name_en")).toString();
        // When two ledgers share a key, the later one in name order becomes the target; both still
        // appear in the list of ledgers to choose from.
        ledgerByKey.insert(NameKey::of(name), code);
        plan.ledgers.push_back({code, name});
    }
    // Names used by the vouchers, cancelled ones included. They decide which accounts are required
    // and which items count as used.
    QSet<QString> entryNames;
    QSet<QString> lineItems;
    for (const BusyVoucher& v : data.vouchers) {
        for (const BusyEntry& e : v.entries) entryNames.insert(e.account);
        for (const BusyItemLine& l : v.itemLines) lineItems.insert(l.itemName);
    }
    QSet<QString> itemKeys;
    for (const QVariantMap& row : db.query(
             QStringLiteral("SELECT item_name FROM items WHERE company_id = ?"), {companyId}))
        itemKeys.insert(NameKey::of(row.value(QStringLiteral("item_name")).toString()));

    static const QHash<QString, QString> kFixedGroups{
        {QStringLiteral("jobwork"), QStringLiteral("GRP_JOB_WORKER")},
        {QStringLiteral("depreciationac"), QStringLiteral("GRP_DEPRECIATION")}};
    plan.groups.reserve(data.groups.size());
    for (const BusyGroup& g : data.groups) {
        const QString key = NameKey::of(g.name);
        std::optional<QString> target;
        // The fixed table is asked first, so these two names go to their set group even if the
        // company has a group of the same name.
        if (const auto fixed = kFixedGroups.constFind(key); fixed != kFixedGroups.cend())
            target = *fixed;
        else if (const auto own = groupByKey.constFind(key); own != groupByKey.cend())
            target = *own;
        plan.groups.push_back({g, target});
    }
    plan.accounts.reserve(data.accounts.size());
    for (const BusyAccount& a : data.accounts) {
        std::optional<QString> target;
        if (const auto own = ledgerByKey.constFind(NameKey::of(a.name)); own != ledgerByKey.cend())
            target = *own;
        // If the range test raises, this stays true and the account is still required, so run()
        // meets the amount and does not silently leave the account out.
        bool hasOpening = true;  // an amount beyond money's range is anything but nil
        try {
            hasOpening = !money::isSettled(a.opening);
        } catch (const DataError&) {
        }
        // An account with an opening, a bill reference or a voucher entry cannot be left out,
        // since the vouchers or the balances would no longer add up. The rest start unselected,
        // and the user may add them.
        const bool required = hasOpening || !a.billRefs.empty() || entryNames.contains(a.name);
        plan.accounts.push_back({a, target, required, required});
    }
    const bool noVouchers = data.vouchers.empty();
    plan.items.reserve(data.items.size());
    for (const BusyItem& i : data.items) {
        const bool exists = itemKeys.contains(NameKey::of(i.name));
        // With no vouchers there is nothing to show which items are in use, so an export of
        // masters alone offers every item. Those the company already has are left unselected.
        const bool used = noVouchers || lineItems.contains(i.name);
        plan.items.push_back({i, exists, used, used && !exists});
    }
    return plan;
}

BusyImportResult BusyImporter::run(SqliteDatabase& db, const QString& companyId,
                                   const BusyImportPlan& plan, const QString& companyGstin,
                                   BusyConversionThreads threads) {
    // A fresh BusyRun for each call, so counters and expected balances start from zero.
    return BusyRun(db, companyId, plan, companyGstin, threads).run();
}

}  // namespace orvanta
