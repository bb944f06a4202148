/*
 * Works out a financial year's depreciation per asset and per income-tax block, books it as one
 * journal, and records asset sales. disposeAssetNow() stores the sale date and value on the
 * ledger; runYear() later reads them as deletions and books what is left as loss or gain.
 * runYear() replaces an earlier run of the same year, and takes a block's opening from the block
 * rows stored for the year before, so years build on each other. The totals read back the stored
 * rows, and the coroutine forms run the same synchronous functions through runWithCompany.
 */
#include "depreciation_engine.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "language/app_strings.h"
#include "services/cloud/drive_sync_service.h"
#include "utils/data_error.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/journal_balance.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_save.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kDepFixedAssets = QStringLiteral("GRP_FIXED_ASSETS");
const QString kDepJournals = QStringLiteral("journal_master");
const QString kDepJournalLines = QStringLiteral("journal_entries");
const QString kDepLedgers = QStringLiteral("ledgers");

struct DepFyBounds {
    int startYear = 0;
    QDate start, end;
};

// Takes a label whose second part is the following year's last two digits: "2024-25" and "1999-00"
// pass, "2024-26" throws. A label of another shape leaves start at 0 and meets the same throw, so
// no bounds are built from it.
DepFyBounds depBoundsOf(const QString& fy) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = pattern.match(fy);
    const int start = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (!m.hasMatch() || (start + 1) % 100 != m.captured(2).toInt())
        throw DataError(QStringLiteral("Not a financial year: ") + fy);
    return {start, QDate(start, 4, 1), QDate(start + 1, 3, 31)};
}

// Must give the same spelling that runYear() stores in financial_year, since the carried block
// value is looked up by it: 2024 gives "2023-24" and 2000 gives "1999-00", the zero padding
// supplying the "00".
QString depPreviousYear(int startYear) {
    return QString::number(startYear - 1) + QLatin1Char('-') +
           QStringLiteral("%1").arg(startYear % 100, 2, 10, QLatin1Char('0'));
}

// Only the calendar day of a depStored date counts; a time of day after it is ignored.
std::optional<QDate> depDayOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    // A stored "2024-10-03T09:15:00.000" is cut to its first ten characters. Text that is no date
    // comes back as none, which runYear() treats like a missing date: not bought in the year, or
    // not disposed of.
    const QDate d = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

double depStored(double v) { return money::round(v, 2); }

// The line has no journal_id yet. The callers add it once the journal row has an id, which lets
// the balance check run on the bare lines.
RowMap depLine(const QString& account, const char* side, double amount) {
    return {{QStringLiteral("account_code"), account},
            {QStringLiteral("entry_type"), QString::fromLatin1(side)},
            {QStringLiteral("amount"), depStored(amount)}};
}

void depLogLedgerUpdate(VoucherSave& save, const QString& code) {
    // Ledgers are logged by their account code with no row id, unlike the journals, which are
    // logged by id.
    SyncLogHelper::logEntry(save.transaction(), save.batchId(), save.companyId(),
                            QStringLiteral("UPDATE"), kDepLedgers, std::nullopt, code);
}

// The depreciation ledger beside an asset, made as the account master makes it when missing.
void depEnsureLedger(VoucherSave& save, const QString& code, const QString& name) {
    SqliteDatabase& db = save.database();
    const QString dep = code + QStringLiteral("_DEP");
    const int made = db.execute(
        QStringLiteral("INSERT OR IGNORE INTO ledgers (company_id, account_code, name_en, "
                       "name_hi, group_code, is_system, is_gst_ledger, opening_balance) "
                       "VALUES (?, ?, ?, ?, 'GRP_DEPRECIATION', 'Y', 0, 0.0)"),
        {save.companyId(), dep, QString(QStringLiteral("Depreciation - ") + name),
         QString(QStringLiteral("मूल्यह्रास - ") + name)});
    // A ledger that already exists is passed over by the insert and made is 0, so a later run
    // neither renames it nor logs it as new.
    if (made > 0)
        SyncLogHelper::logEntry(save.transaction(), save.batchId(), save.companyId(),
                                QStringLiteral("INSERT"), kDepLedgers, std::nullopt, dep);
}

double depYearSum(SqliteDatabase& db, const QString& sql, const QString& companyId,
                  const QString& fy) {
    const auto v = db.scalar(sql, {companyId, fy});
    // SUM over no rows is NULL in SQL, so a year that was never run reads as 0 and not as a
    // failure.
    return v && v->isValid() ? v->toDouble() : 0.0;
}

// The parameters are taken by value because a coroutine may still be suspended after the caller's
// own strings are gone; its frame then holds the copies.
QCoro::Task<double> depOnCompany(QString companyId, std::function<double()> read) {
    auto body = [read]() -> QCoro::Task<double> { co_return read(); };
    QCoro::Task<double> reading = DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    co_return co_await reading;
}

}  // namespace

QVariantMap AssetYearRow::toMap() const {
    // The block id and the disposed flag are not in the map, so callers of
    // runAssetWiseDepreciation() do not receive them.
    return {{QStringLiteral("account_code"), accountCode},
            {QStringLiteral("name"), name},
            {QStringLiteral("rate"), rate},
            {QStringLiteral("opening_wdv"), openingWdv},
            {QStringLiteral("additions_full_rate"), additionsFull},
            {QStringLiteral("additions_half_rate"), additionsHalf},
            {QStringLiteral("deletions"), deletions},
            {QStringLiteral("value_before_dep"), valueBeforeDep},
            {QStringLiteral("depreciation"), depreciation},
            {QStringLiteral("closing_wdv"), closingWdv}};
}

QString DepreciationEngine::freeVoucherNo(SqliteDatabase& db, const QString& prefix) {
    qint64 ms = Clock::epochMillis();
    // Counts upwards until the number is unused: with 1000 and 1001 taken, a clock at 1000 gives
    // 1002. The test covers the journals of all companies in the database, cancelled ones too. The
    // number stays free only if the caller inserts it within the same transaction.
    while (db.scalar(QStringLiteral("SELECT 1 FROM journal_master WHERE voucher_no = ?"),
                     {QString(prefix + QString::number(ms))}))
        ++ms;
    return prefix + QString::number(ms);
}

DepreciationRunResult DepreciationEngine::runYear(const QString& companyId,
                                                  const QString& financialYear) {
    return runYear(VoucherDbHelper::saveDatabase(), companyId, financialYear);
}

DepreciationRunResult DepreciationEngine::runYear(std::shared_ptr<SqliteDatabase> database,
                                                  const QString& companyId,
                                                  const QString& financialYear) {
    const DepFyBounds fy = depBoundsOf(financialYear);
    const QDate today = Clock::today();
    // A year still running may be depreciated, one that has not begun may not.
    if (today < fy.start)
        throw DataError(AppStrings::template_(QStringLiteral("depr_year_not_begun_template"),
                                              {{QStringLiteral("fy"), financialYear}}));
    // On 10 July 2025 a run for 2025-26 is dated 2025-07-10, while a run for 2024-25 is dated
    // 2025-03-31. This is also the date the lock test below sees.
    const QString journalDate = std::min(today, fy.end).toString(Qt::ISODate);
    // The lock test comes first: a locked year writes nothing.
    VoucherSave save(std::move(database), QVariant(companyId), QVariant(journalDate),
                     QStringLiteral("JOURNAL"));
    SqliteDatabase& db = save.database();
    DepreciationRunResult result;

    // A second run replaces the first: its journal is cancelled before the books are read, so
    // that its lines count neither as the year's additions nor as its depreciation.
    const auto earlier = db.query(
        QStringLiteral("SELECT id FROM journal_master WHERE company_id = ? AND voucher_no LIKE ? "
                       "AND is_cancelled = 0 ORDER BY id"),
        {companyId, QString(QStringLiteral("DEP-") + financialYear + QStringLiteral("-%"))});
    for (const QVariantMap& r : earlier) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        // The old journal is kept and only marked, with a log row of its own. Later runs pass over
        // it because the query above takes uncancelled journals alone.
        db.execute(QStringLiteral("UPDATE journal_master SET is_cancelled = 1 WHERE id = ?"), {id});
        SyncLogHelper::logEntry(save.transaction(), save.batchId(), companyId,
                                QStringLiteral("UPDATE"), kDepJournals, id);
    }

    const auto ledgers = db.query(
        QStringLiteral("SELECT account_code, name_en, block_id, depreciation_rate, purchase_date, "
                       "disposal_date, disposal_value, opening_balance FROM ledgers "
                       "WHERE company_id = ? AND asset_code IS NOT NULL AND group_code IN "
                       "(SELECT group_code FROM account_groups WHERE company_id = ? AND "
                       "(group_code = ? OR under_group_code = ?)) ORDER BY rowid"),
        {companyId, companyId, kDepFixedAssets, kDepFixedAssets});
    // With no asset ledger at all the run ends before commit(). When ledgers exist but the loop
    // skips every one of them, the run still clears the year's old schedule and block rows and
    // commits.
    if (ledgers.empty()) return result;

    // Cost dated up to 180 days before the year's end earns the full rate, later cost half.
    const QDate lastFullDay = fy.end.addDays(-179);
    // For the year ending 2025-03-31 the last full-rate day is 2024-10-03, which makes 180 days
    // when both ends are counted.
    const QString startText = fy.start.toString(Qt::ISODate);
    const auto fullPart =
        LedgerReportHelper::periodBalances(db, companyId, startText, lastFullDay.toString(Qt::ISODate));
    const auto halfPart = LedgerReportHelper::periodBalances(
        db, companyId, lastFullDay.addDays(1).toString(Qt::ISODate), fy.end.toString(Qt::ISODate));
    // The year is read as two periods so that debits fall on the right side of the rate cut. The
    // opening is taken from the first period alone, as that one starts with the year.
    std::map<QString, std::pair<double, double>> openingAndFull;  // code -> (opening, debits)
    std::map<QString, double> halfDebits;
    for (const LedgerBalance& b : fullPart) openingAndFull[b.accountCode] = {b.opening, b.debit};
    for (const LedgerBalance& b : halfPart) halfDebits[b.accountCode] = b.debit;

    std::vector<RowMap> lines;
    qint64 totalPaise = 0;
    // Cleared before the loop, so an asset that an earlier run included and this one skips leaves
    // no old row behind.
    db.execute(QStringLiteral("DELETE FROM asset_depreciation_schedule WHERE company_id = ? AND "
                              "financial_year = ?"),
               {companyId, financialYear});
    for (const QVariantMap& l : ledgers) {
        const double rate = l.value(QStringLiteral("depreciation_rate")).toDouble();
        // Written as a negation so that a NaN rate is skipped as well as zero, negative and NULL
        // ones. A skipped asset gets no schedule row and adds nothing to a block.
        if (!(rate > 0)) continue;
        const auto bought = depDayOf(l.value(QStringLiteral("purchase_date")));
        const auto disposed = depDayOf(l.value(QStringLiteral("disposal_date")));
        // An asset sold in an earlier year is out of this one, and one bought after the year's end
        // is not yet in it.
        if (disposed && *disposed < fy.start) continue;
        if (bought && *bought > fy.end) continue;

        AssetYearRow row;
        row.accountCode = l.value(QStringLiteral("account_code")).toString();
        row.name = l.value(QStringLiteral("name_en")).toString();
        row.rate = rate;
        const QString block = l.value(QStringLiteral("block_id")).toString().trimmed();
        // Assets without a block_id share a block when their rates are equal. The id has to come
        // out the same each year, because the closing value carried from the year before is found
        // by it.
        row.blockId = block.isEmpty() ? QStringLiteral("@") + money::shortestText(rate) : block;
        const auto found = openingAndFull.find(row.accountCode);
        const double before = found == openingAndFull.end() ? 0.0 : found->second.first;
        row.additionsFull = found == openingAndFull.end() ? 0.0 : found->second.second;
        row.additionsHalf = halfDebits.count(row.accountCode) ? halfDebits[row.accountCode] : 0.0;
        // For an asset bought in the year the opening from the report is not used and openingWdv
        // stays as it was; its stored opening balance goes to the additions instead, on top of the
        // debits already counted there.
        if (bought && *bought >= fy.start) {
            // Bought in the year: its depStored opening balance is its cost on the purchase day.
            const double cost = l.value(QStringLiteral("opening_balance")).toDouble();
            // The same cut as lastFullDay: in 2024-25 a purchase on 3 October counts 180 days and
            // earns the full rate, one on 4 October counts 179 and earns half.
            if (bought->daysTo(fy.end) + 1 >= 180)
                row.additionsFull += cost;
            else
                row.additionsHalf += cost;
        } else {
            row.openingWdv = before;
        }
        // A sale dated after the year's end does not count yet: for this year the asset is still
        // held and its sale value is left out.
        row.disposed = disposed && *disposed <= fy.end;
        if (row.disposed) row.deletions = l.value(QStringLiteral("disposal_value")).toDouble();
        row.openingWdv = depStored(row.openingWdv);
        row.additionsFull = depStored(row.additionsFull);
        row.additionsHalf = depStored(row.additionsHalf);
        row.deletions = depStored(row.deletions);
        // Added up in integer paise so that the sign tests below are exact. The value can fall
        // below 0 when the sale brought more than the asset was worth in the books.
        const qint64 valuePaise = money::toPaise(row.openingWdv) + money::toPaise(row.additionsFull) +
                                  money::toPaise(row.additionsHalf) - money::toPaise(row.deletions);
        row.valueBeforeDep = money::fromPaise(valuePaise);
        qint64 depPaise = 0;
        if (!row.disposed && valuePaise > 0) {
            // Opening 100000 and half-rate additions 10000 at 15 percent give 15000 + 750 = 15750.
            const double raw = (row.openingWdv + row.additionsFull) * rate / 100.0 +
                               row.additionsHalf * rate / 200.0;
            // Rounding up to the rupee could pass a very small value, so the result is capped:
            // 0.40 at 15 percent is 0.06, which rounds up to 1.00 and is cut back to 0.40, leaving
            // a closing value of 0.
            depPaise = money::toPaise(raw) > 0 ? std::min(money::paiseUpToRupee(raw), valuePaise) : 0;
            row.closingWdv = money::fromPaise(valuePaise - depPaise);
        } else if (!row.disposed) {
            // An asset still held at zero or below earns no depreciation and closes at the value
            // it has.
            row.closingWdv = row.valueBeforeDep;
        }
        row.depreciation = money::fromPaise(depPaise);

        VoucherSave::insertRow(
            db, QStringLiteral("asset_depreciation_schedule"),
            {{QStringLiteral("company_id"), companyId},
             {QStringLiteral("account_code"), row.accountCode},
             {QStringLiteral("financial_year"), financialYear},
             {QStringLiteral("rate"), rate},
             {QStringLiteral("opening_wdv"), row.openingWdv},
             {QStringLiteral("additions_full_rate"), row.additionsFull},
             {QStringLiteral("additions_half_rate"), row.additionsHalf},
             {QStringLiteral("deletions"), row.deletions},
             {QStringLiteral("value_before_dep"), row.valueBeforeDep},
             {QStringLiteral("depreciation_amount"), row.depreciation},
             {QStringLiteral("closing_wdv"), row.closingWdv}});
        if (depPaise > 0) {
            depEnsureLedger(save, row.accountCode, row.name);
            // The asset's own ledger is credited, not a separate provision, so the opening that
            // the next year reads from the books is already written down.
            lines.push_back(depLine(row.accountCode + QStringLiteral("_DEP"), "DEBIT", row.depreciation));
            lines.push_back(depLine(row.accountCode, "CREDIT", row.depreciation));
            totalPaise += depPaise;
        }
        // A sold asset leaves the books: what its ledger still holds after the sale is the
        // book loss (above 0) or gain (below 0) of the sale.
        if (row.disposed && valuePaise > 0) {
            // Held at 50000 and sold for 30000, the ledger still shows 20000 once the sale is
            // credited; this pair moves it to the loss account and brings the asset to 0.
            lines.push_back(depLine(QStringLiteral("ACC_STCL_ASSETS"), "DEBIT", row.valueBeforeDep));
            lines.push_back(depLine(row.accountCode, "CREDIT", row.valueBeforeDep));
        } else if (row.disposed && valuePaise < 0) {
            // Held at 50000 and sold for 60000, the ledger is 10000 in credit. The value is
            // negative here, so its sign is turned to give both lines a positive amount.
            lines.push_back(depLine(row.accountCode, "DEBIT", -row.valueBeforeDep));
            lines.push_back(depLine(QStringLiteral("ACC_STCG_ASSETS"), "CREDIT", -row.valueBeforeDep));
        }
        db.execute(QStringLiteral("UPDATE ledgers SET current_wdv = ? WHERE company_id = ? AND "
                                  "account_code = ?"),
                   {row.closingWdv, companyId, row.accountCode});
        depLogLedgerUpdate(save, row.accountCode);
        // The row is moved away, so this has to stay the last use of it in the loop.
        result.rows.push_back(std::move(row));
    }

    // The income-tax blocks of the year, from the rows and the blocks of the year before.
    std::vector<AssetBlockComputation> blocks;
    for (const AssetYearRow& r : result.rows) {
        auto it = std::find_if(blocks.begin(), blocks.end(),
                               [&r](const AssetBlockComputation& b) { return b.blockId == r.blockId; });
        if (it == blocks.end()) {
            AssetBlockComputation b;
            b.blockId = r.blockId;
            // The block takes the rate of its first asset in ledger order; the rates of later
            // assets in the same block are not looked at.
            b.rate = r.rate;
            // Starts false, against the struct's default, so that one asset still held turns it
            // true and a block whose assets were all sold stays false.
            b.assetLeft = false;
            blocks.push_back(b);
            // push_back may move the vector's storage, so the iterator is taken afresh.
            it = blocks.end() - 1;
        }
        it->opening += r.openingWdv;
        it->additionsFull += r.additionsFull;
        it->additionsHalf += r.additionsHalf;
        it->sales += r.deletions;
        if (!r.disposed) it->assetLeft = true;
    }
    db.execute(QStringLiteral("DELETE FROM fixed_asset_blocks WHERE company_id = ? AND "
                              "financial_year = ?"),
               {companyId, financialYear});
    const QString before = depPreviousYear(fy.startYear);
    for (AssetBlockComputation& b : blocks) {
        const auto carried = db.scalar(
            QStringLiteral("SELECT closing_wdv FROM fixed_asset_blocks WHERE company_id = ? AND "
                           "block_id = ? AND financial_year = ?"),
            {companyId, b.blockId, before});
        // The tax value drifts from the books after a sale. Two assets of 50000 at 10 percent, one
        // sold for 30000, leave a block of 70000 that closes at 63000, while the books keep 45000
        // for the asset left. The carried value therefore wins, and the sum of the rows serves
        // only when no row of the year before exists. Running an earlier year again does not alter
        // later years until they are run again too.
        if (carried && carried->isValid()) b.opening = carried->toDouble();
        b.opening = depStored(b.opening);
        b.additionsFull = depStored(b.additionsFull);
        b.additionsHalf = depStored(b.additionsHalf);
        b.sales = depStored(b.sales);
        // The inputs are rounded to two decimals before this, so the row below stores the same
        // figures that compute() worked from.
        b.compute();
        VoucherSave::insertRow(db, QStringLiteral("fixed_asset_blocks"),
                               {{QStringLiteral("company_id"), companyId},
                                {QStringLiteral("block_id"), b.blockId},
                                {QStringLiteral("financial_year"), financialYear},
                                {QStringLiteral("block_rate"), b.rate},
                                {QStringLiteral("opening_wdv"), b.opening},
                                {QStringLiteral("additions_full_rate"), b.additionsFull},
                                {QStringLiteral("additions_half_rate"), b.additionsHalf},
                                {QStringLiteral("disposals_value"), b.sales},
                                {QStringLiteral("depreciation_amount"), b.depreciation},
                                {QStringLiteral("closing_wdv"), b.closingWdv},
                                {QStringLiteral("stcg_stcl_amount"), b.gainOrLoss},
                                {QStringLiteral("is_finalized"), 0}});
    }
    result.blocks = std::move(blocks);

    // A year without depreciation and without a sale difference writes no journal, yet its
    // schedule and block rows are still committed below.
    if (!lines.empty()) {
        journal_balance::require(lines);
        result.totalDepreciation = money::fromPaise(totalPaise);
        // The prefix has to stay "DEP-", the year and a dash: the next run finds the journal to
        // cancel by it, and bookSaleResult() finds its lines by it.
        result.voucherNo = freeVoucherNo(db, QStringLiteral("DEP-") + financialYear + QLatin1Char('-'));
        const qint64 id = save.insertLogged(
            kDepJournals,
            {{QStringLiteral("company_id"), companyId},
             {QStringLiteral("voucher_no"), result.voucherNo},
             {QStringLiteral("voucher_date"), journalDate},
             {QStringLiteral("narration"),
              QString(QStringLiteral("Auto depreciation — FY ") + financialYear +
                      QStringLiteral(" (Total: Rs. ") + money::fixedText(result.totalDepreciation) +
                      QLatin1Char(')'))},
             {QStringLiteral("is_cancelled"), 0}});
        for (RowMap l : lines) {
            // Each line is copied by the loop, since it needs the id of the journal inserted just
            // above.
            l.insert(QStringLiteral("journal_id"), id);
            save.insertLogged(kDepJournalLines, l);
        }
    }
    // The cancelled earlier journal, the new rows and the new journal take effect together here.
    // An exception before this point must not leave a year with its old journal cancelled and no
    // new one.
    save.commit();
    return result;
}

QCoro::Task<std::vector<QVariantMap>> DepreciationEngine::runAssetWiseDepreciation(
    QString companyId, QString financialYear) {
    auto body = [companyId, financialYear]() -> QCoro::Task<DepreciationRunResult> {
        co_return runYear(companyId, financialYear);
    };
    QCoro::Task<DepreciationRunResult> running =
        DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    // Awaited outside the try block, so a failed run reaches the caller. The cloud copy below
    // starts after runYear() has committed and can hold the new rows.
    const DepreciationRunResult result = co_await running;
    std::vector<QVariantMap> rows;
    for (const AssetYearRow& r : result.rows) rows.push_back(r.toMap());
    if (!result.rows.empty()) {
        // The schedule and block rows have no ids for the change log: the cloud copy is replaced.
        try {
            auto& drive = DriveSyncService::instance();
            QCoro::Task<DriveSyncStatus> asking = drive.getStatus(companyId);
            const DriveSyncStatus status = co_await asking;
            if (status.linked) {
                QCoro::Task<bool> upload =
                    drive.uploadFullSnapshot(companyId, QStringLiteral("depreciation"));
                co_await upload;
            }
        } catch (...) {
            // The run stands whether or not the cloud copy could be replaced.
        }
    }
    co_return rows;
}

void DepreciationEngine::disposeAssetNow(const QString& accountCode, const QString& companyId,
                                         const QDateTime& date, const QString& receivedInCode,
                                         double saleValue, const QString& narration) {
    // NaN and infinity are ruled out before the conversion to paise, which needs a finite number.
    // Zero is allowed and stands for an asset given up for nothing.
    if (!std::isfinite(saleValue) || money::toPaise(saleValue) < 0)
        throw DataError(uiText("sellasset_enter_valid_amount"));
    const QString day = date.date().toString(Qt::ISODate);
    VoucherSave save(QVariant(companyId), QVariant(day), QStringLiteral("JOURNAL"));
    SqliteDatabase& db = save.database();
    // The two columns written here are what runYear() reads as the disposal and its deletions. The
    // time of day is stored too, but runYear() looks at the day alone.
    const int changed = db.execute(
        QStringLiteral("UPDATE ledgers SET disposal_date = ?, disposal_value = ? WHERE "
                       "company_id = ? AND account_code = ?"),
        {date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), depStored(saleValue), companyId,
         accountCode});
    if (changed == 0) throw DataError(QStringLiteral("the asset no longer exists"));
    depLogLedgerUpdate(save, accountCode);
    // With a sale value of 0 only the ledger is marked. An asset held at 40000 then shows its full
    // 40000 as a loss when the year is run.
    if (money::toPaise(saleValue) > 0) {
        const QString text = narration.trimmed();
        const qint64 id = save.insertLogged(
            kDepJournals, {{QStringLiteral("company_id"), companyId},
                        {QStringLiteral("voucher_no"), freeVoucherNo(db, QStringLiteral("ASD-"))},
                        {QStringLiteral("voucher_date"), day},
                        {QStringLiteral("narration"),
                         text.isEmpty() ? QString(QStringLiteral("Fixed Asset disposal — ") + accountCode)
                                        : text},
                        {QStringLiteral("is_cancelled"), 0}});
        RowMap debit = depLine(receivedInCode, "DEBIT", saleValue);
        // The credit is the sale value, not the book value, so the difference remains on the
        // asset's ledger until runYear() books it as loss or gain.
        RowMap credit = depLine(accountCode, "CREDIT", saleValue);
        journal_balance::require({debit, credit});
        debit.insert(QStringLiteral("journal_id"), id);
        save.insertLogged(kDepJournalLines, debit);
        credit.insert(QStringLiteral("journal_id"), id);
        save.insertLogged(kDepJournalLines, credit);
    }
    save.commit();
}

QCoro::Task<> DepreciationEngine::disposeAsset(QString accountCode, QString companyId,
                                               QDateTime date, QString receivedInCode,
                                               double saleValue, QString narration) {
    // The captures are copies, as the body may run after the arguments are gone. The bool only
    // gives the task a value and is dropped by the caller below.
    auto body = [=]() -> QCoro::Task<bool> {
        disposeAssetNow(accountCode, companyId, date, receivedInCode, saleValue, narration);
        co_return true;
    };
    QCoro::Task<bool> saving = DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    co_await saving;
}

double DepreciationEngine::totalBookDepreciation(SqliteDatabase& db, const QString& companyId,
                                                 const QString& financialYear) {
    return depYearSum(db,
                      QStringLiteral("SELECT SUM(depreciation_amount) FROM "
                                     "asset_depreciation_schedule WHERE company_id = ? AND "
                                     "financial_year = ?"),
                      companyId, financialYear);
}

double DepreciationEngine::totalItActDepreciation(SqliteDatabase& db, const QString& companyId,
                                                  const QString& financialYear) {
    return depYearSum(db,
                      QStringLiteral("SELECT SUM(depreciation_amount) FROM fixed_asset_blocks "
                                     "WHERE company_id = ? AND financial_year = ?"),
                      companyId, financialYear);
}

double DepreciationEngine::totalBlockGain(SqliteDatabase& db, const QString& companyId,
                                          const QString& financialYear) {
    // Gains are stored above 0 and losses below 0, so the sum is the net over the year's blocks.
    return depYearSum(db,
                      QStringLiteral("SELECT SUM(stcg_stcl_amount) FROM fixed_asset_blocks "
                                     "WHERE company_id = ? AND financial_year = ?"),
                      companyId, financialYear);
}

double DepreciationEngine::bookSaleResult(SqliteDatabase& db, const QString& companyId,
                                          const QString& financialYear) {
    // The sign is the reverse of totalBlockGain(): a loss adds and a gain subtracts, so a loss of
    // 20000 and a gain of 10000 give 10000. Cancelled journals are left out, otherwise a year that
    // was run twice would count its sales twice.
    return depYearSum(
        db,
        QStringLiteral(
            "SELECT SUM(CASE WHEN e.account_code = 'ACC_STCL_ASSETS' AND e.entry_type = "
            "'DEBIT' THEN e.amount WHEN e.account_code = 'ACC_STCG_ASSETS' AND e.entry_type = "
            "'CREDIT' THEN -e.amount ELSE 0 END) FROM journal_entries e JOIN journal_master m "
            "ON m.id = e.journal_id WHERE m.company_id = ? AND m.is_cancelled = 0 AND "
            "m.voucher_no LIKE 'DEP-' || ? || '-%'"),
        companyId, financialYear);
}

QCoro::Task<double> DepreciationEngine::getTotalBookDepreciation(QString companyId,
                                                                 QString financialYear) {
    // This getter and the three after it look the shared database up inside the lambda, so that
    // happens while runWithCompany runs the body and not at the moment of the call.
    return depOnCompany(companyId, [companyId, financialYear] {
        return totalBookDepreciation(*VoucherDbHelper::sharedDatabase(), companyId, financialYear);
    });
}

QCoro::Task<double> DepreciationEngine::getTotalItActDepreciation(QString companyId,
                                                                  QString financialYear) {
    return depOnCompany(companyId, [companyId, financialYear] {
        return totalItActDepreciation(*VoucherDbHelper::sharedDatabase(), companyId, financialYear);
    });
}

QCoro::Task<double> DepreciationEngine::getTotalBlockGain(QString companyId, QString financialYear) {
    return depOnCompany(companyId, [companyId, financialYear] {
        return totalBlockGain(*VoucherDbHelper::sharedDatabase(), companyId, financialYear);
    });
}

QCoro::Task<double> DepreciationEngine::getBookSaleResult(QString companyId, QString financialYear) {
    return depOnCompany(companyId, [companyId, financialYear] {
        return bookSaleResult(*VoucherDbHelper::sharedDatabase(), companyId, financialYear);
    });
}

}  // namespace orvanta
