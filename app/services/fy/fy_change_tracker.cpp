/*
 * Turns a year's books into a JSON snapshot and later reports how the books differ from it. A
 * snapshot holds two maps: "v", voucher entries by key, and "b", ledger movements by account code.
 * rememberYear stores the baseline; collect decodes it, captures the year afresh, compares the two
 * maps separately, and has redoClosing post the closing again where a closed year's balances
 * moved. The stored row is the only state carried between the two calls, so rememberYear must run
 * before the year is edited for the edits to show.
 */
#include "fy_change_tracker.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "utils/data_error.h"
#include "services/db/snapshot_table.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_snapshot_builder.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

// Files opened before the table was made at every open may still lack it.
void createTable(SqliteDatabase& db) {
    SnapshotTable::ensure(db);
}

// A missing key or a value that is not a string reads as an empty text, so two entries that both
// lack a field compare as equal in it.
QString snapshotTextOf(const Json& entry, const char* key) {
    const Json v = entry.value(key, Json());
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

double amountOf(const Json& entry) {
    const Json v = entry.value("a", Json());
    return v.is_number() ? v.get<double>() : 0.0;
}

// An entry without a numeric flag counts as not cancelled, the same as a stored 0.
std::int64_t cancelledOf(const Json& entry) {
    const Json v = entry.value("c", Json());
    return v.is_number() ? v.get<std::int64_t>() : 0;
}

// `shown` supplies the descriptive fields, while `before` and `after` supply only the amounts; a
// null side leaves its amount at the default.
FyVoucherChange changeOf(const char* kind, const Json& shown, const Json* before,
                         const Json* after) {
    FyVoucherChange c;
    c.kind = QString::fromUtf8(kind);
    c.voucherType = snapshotTextOf(shown, "t");
    c.voucherNo = snapshotTextOf(shown, "n");
    c.date = snapshotTextOf(shown, "d");
    c.party = snapshotTextOf(shown, "p");
    if (before) c.oldAmount = amountOf(*before);
    if (after) c.newAmount = amountOf(*after);
    return c;
}

// Table letter, type and number: a voucher stored again under a new row id keeps it.
std::string signatureOf(const std::string& key, const Json& entry) {
    return key.substr(0, 1) + "|" + snapshotTextOf(entry, "t").toStdString() + "|" +
           snapshotTextOf(entry, "n").toStdString();
}

// Works in three passes: keys that vanished are paired with new keys by signature, unpaired new
// keys become ADDED, and keys on both sides are compared in place. The constant [] lookups need an
// existing key, which holds because each key used was taken from that same map or checked with
// contains first.
std::vector<FyVoucherChange> voucherDifferences(const Json& before, const Json& after) {
    std::vector<std::string> gone;
    std::vector<std::string> fresh;
    for (const auto& [key, entry] : before.items())
        if (!after.contains(key)) gone.push_back(key);
    for (const auto& [key, entry] : after.items())
        if (!before.contains(key)) fresh.push_back(key);

    std::vector<FyVoucherChange> changes;
    for (const std::string& key : gone) {
        const Json& old = before[key];
        const std::string signature = signatureOf(key, old);
        const auto match = std::find_if(fresh.begin(), fresh.end(), [&](const std::string& k) {
            return signatureOf(k, after[k]) == signature;
        });
        if (match == fresh.end()) {
            changes.push_back(changeOf("DELETED", old, &old, nullptr));
            continue;
        }
        // `now` refers into `after`, not into `fresh`, so it outlives the erase; `match` does not,
        // hence this order. Erasing lets a new voucher stand in for one vanished voucher only.
        const Json& now = after[*match];
        fresh.erase(match);
        if (snapshotTextOf(old, "h") != snapshotTextOf(now, "h"))
            changes.push_back(changeOf("CHANGED", now, &old, &now));
    }
    for (const std::string& key : fresh)
        changes.push_back(changeOf("ADDED", after[key], nullptr, &after[key]));
    for (const auto& [key, old] : before.items()) {
        if (!after.contains(key)) continue;
        const Json& now = after[key];
        // The cancel flag is looked at before the fingerprint, so a voucher both edited and
        // cancelled gives one CANCELLED entry rather than two.
        if (cancelledOf(old) == cancelledOf(now)) {
            if (snapshotTextOf(old, "h") != snapshotTextOf(now, "h"))
                changes.push_back(changeOf("CHANGED", now, &old, &now));
        } else {
            changes.push_back(
                changeOf(cancelledOf(now) == 1 ? "CANCELLED" : "RESTORED", now, &old, &now));
        }
    }
    // Dates are compared as text, which is calendar order for yyyy-MM-dd. Being stable, the sort
    // keeps the order of the passes within a day: vanished or stored again, then added, then the
    // rest.
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const FyVoucherChange& a, const FyVoucherChange& b) { return a.date < b.date; });
    return changes;
}

std::vector<FyBalanceChange> balanceDifferences(SqliteDatabase& db, const QString& companyId,
                                                int startYear, const Json& before,
                                                const Json& after) {
    // The union of both sides' codes: a ledger that moved in only one of them has a movement of 0
    // in the other, and would be missed if just one map were walked.
    std::vector<std::string> codes;
    for (const auto& [code, v] : before.items()) codes.push_back(code);
    for (const auto& [code, v] : after.items())
        if (!before.contains(code)) codes.push_back(code);

    const auto movement = [](const Json& movements, const std::string& code) {
        const Json v = movements.value(code, Json());
        return v.is_number() ? v.get<double>() : 0.0;
    };
    std::vector<FyBalanceChange> changes;
    std::optional<LedgerBalanceMap> openings;  // every ledger's, read once when first needed
    for (const std::string& key : codes) {
        const double oldMove = movement(before, key);
        const double newMove = movement(after, key);
        // Compared to the paisa, so that floating-point residue from summing is not reported as a
        // change.
        if (money::samePaise(oldMove, newMove)) continue;
        const QString code = QString::fromStdString(key);
        if (!openings)
            openings = LedgerReportHelper::balancesAsOf(
                db, companyId, FinancialYearHelper::startDateFor(startYear));
        // The opening comes from the present books and is added to both sides, so the reported
        // difference is the year's movement alone. With an opening of 1000 and movements of 200
        // then and 350 now, the change reads 1200 to 1350.
        const double opening = openings->value(code);
        const auto name = db.scalar(QStringLiteral("SELECT name_en FROM ledgers WHERE "
                                                   "company_id = ? AND account_code = ?"),
                                    {companyId, code});
        // A code without a ledgers row, or with a NULL name, is shown as the code itself.
        const QString shown = name && name->isValid() ? name->toString() : code;
        changes.push_back({shown, opening + oldMove, opening + newMove});
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const FyBalanceChange& a, const FyBalanceChange& b) {
                         return a.ledgerName.toLower() < b.ledgerName.toLower();
                     });
    return changes;
}

}  // namespace

Json FyChangeTracker::_decodeSnapshot(const QString& data, int startYear) {
    // The row may come with books from another machine: read bounded, so that no deep value
    // reaches the copies and comparisons below.
    Json snapshot = OutsideJson::parseOrDiscarded(data, kMaxSnapshotBytes);
    // The object test comes first because value() throws on anything else. Passing this check is
    // what lets collect index "v" and "b" directly.
    if (!snapshot.is_object() || !snapshot.value("v", Json()).is_object() ||
        !snapshot.value("b", Json()).is_object())
        throw DataError(QStringLiteral("The change snapshot of ") +
                        FinancialYearHelper::yearText(startYear) +
                        QStringLiteral(" cannot be read"));
    return snapshot;
}

Json FyChangeTracker::capture(SqliteDatabase& db, const QString& companyId, int startYear) {
    return FySnapshotBuilder::capture(db, companyId, startYear);
}

void FyChangeTracker::rememberYear(SqliteDatabase& db, const QString& companyId, int startYear) {
    try {
        const auto newest = db.scalar(QStringLiteral("SELECT MAX(fy_start_year) FROM "
                                                     "financial_years WHERE company_id = ?"),
                                      {companyId});
        // The newest year has no successor to have handed results to: with 2024 newest, 2023 is
        // snapshotted and 2024 is not. Without any year MAX gives NULL, which also ends here.
        if (!newest || !newest->isValid() || startYear >= newest->toInt()) return;
        createTable(db);
        // An existing baseline is kept, since replacing it would absorb edits already made and
        // hide them from collect.
        if (db.scalar(QStringLiteral("SELECT 1 FROM fy_change_snapshots WHERE company_id = ? "
                                     "AND fy_start_year = ?"),
                      {companyId, startYear}))
            return;
        const QString takenAt = Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const Json snapshot = capture(db, companyId, startYear);
        db.execute(QStringLiteral("INSERT INTO fy_change_snapshots (company_id, fy_start_year, "
                                  "taken_at, data) VALUES (?, ?, ?, ?)"),
                   {companyId, startYear, takenAt, QString::fromStdString(snapshot.dump())});
    } catch (const DataError& e) {
        // After an error no row is stored, so collect will have nothing to compare for this year.
        qDebug().noquote() << QStringLiteral("FY snapshot error: ") + e.message();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("FY snapshot error: ") + QString::fromUtf8(e.what());
    }
}

std::vector<FyChangeReport> FyChangeTracker::collect(SqliteDatabase& db, const QString& companyId,
                                                     int targetYear) {
    createTable(db);
    // Oldest first matters: an earlier year's closing is posted again before a later year's
    // openings are read.
    const auto snapshots = db.query(QStringLiteral("SELECT fy_start_year, data FROM "
                                                   "fy_change_snapshots WHERE company_id = ? AND "
                                                   "fy_start_year < ? ORDER BY fy_start_year ASC"),
                                    {companyId, targetYear});
    std::vector<FyChangeReport> reports;
    for (const QVariantMap& snap : snapshots) {
        const int year = snap.value(QStringLiteral("fy_start_year")).toInt();
        const auto closed = db.query(QStringLiteral("SELECT is_closed FROM financial_years WHERE "
                                                    "company_id = ? AND fy_start_year = ?"),
                                     {companyId, year});
        if (!closed.empty()) {
            const Json before = _decodeSnapshot(snap.value(QStringLiteral("data")).toString(), year);
            // Captured before any redo, so the report describes the books as the user left them.
            const Json after = capture(db, companyId, year);
            FyChangeReport report;
            report.fyStartYear = year;
            report.voucherChanges = voucherDifferences(before["v"], after["v"]);
            report.balanceChanges =
                balanceDifferences(db, companyId, year, before["b"], after["b"]);
            if (!report.voucherChanges.empty() || !report.balanceChanges.empty()) {
                const QVariant flag = closed.front().value(QStringLiteral("is_closed"));
                // A change that moves no balance, such as one seen only in a fingerprint, is
                // reported but leaves the closing journal alone.
                if (flag.isValid() && flag.toInt() == 1 && !report.balanceChanges.empty()) {
                    report.closingRedone = true;
                    report.netProfitLoss = redoClosing(db, companyId, year).netProfitLoss;
                }
                reports.push_back(std::move(report));
            }
        }
        // Dropping the row lets rememberYear take a fresh baseline the next time the user goes
        // back into this year.
        db.execute(QStringLiteral("DELETE FROM fy_change_snapshots WHERE company_id = ? AND "
                                  "fy_start_year = ?"),
                   {companyId, year});
    }
    return reports;
}

// A year that has no closing journal yet passes through too: the deletes match nothing and the
// year is simply closed. The oldest-year delete relies on this to close its year before balances
// are carried.
FyClosingResult FyChangeTracker::redoClosing(SqliteDatabase& db, const QString& companyId,
                                             int startYear) {
    // A redo that stopped half-way would leave the year reopened without its closing journal.
    SqlSavepoint savepoint(db);
    const QString number = FinancialYearHelper::closingVoucherNo(startYear);
    // The lines go before their master row, because the subquery finds them through it; the other
    // way round they would be left behind.
    db.execute(QStringLiteral("DELETE FROM journal_entries WHERE journal_id IN (SELECT id FROM "
                              "journal_master WHERE company_id = ? AND voucher_no = ?)"),
               {companyId, number});
    db.execute(QStringLiteral("DELETE FROM journal_master WHERE company_id = ? AND voucher_no = ?"),
               {companyId, number});
    db.execute(QStringLiteral("UPDATE financial_years SET is_closed = 0 WHERE company_id = ? AND "
                              "fy_start_year = ?"),
               {companyId, startYear});
    const FyClosingResult result =
        FinancialYearHelper::closeFinancialYear(db, companyId, startYear);
    savepoint.release();
    return result;
}

}  // namespace orvanta
