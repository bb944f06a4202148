#pragma once
// The bill series of a company, kept as one compact JSON array in the preference
// "<company id>_bill_series" (which travels with the company's settings file). Nothing is held
// in memory: every call reads the preference afresh and every change rewrites the whole list.
// The company's own letterhead is the first series and is not stored here.
//
// Series identifiers come back from settings files and restores, so one that is not "S" and
// digits never names a file or reaches SQL.
#include <QtCore/QString>

#include <vector>

#include "services/vouchers/bills/bill_series.h"

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

class BillSeriesStore {
  public:
    // The series in stored order. An absent or empty preference, text that is no JSON array:
    // an empty list. Elements that are not objects are skipped. Never raises for the stored text.
    static std::vector<BillSeries> loadAll(const QString& companyId);
    static std::vector<BillSeries> loadAll(const PreferenceStore& prefs, const QString& companyId);
    // Replaces the first series with the same id in place, or appends it; writes the list back.
    static void save(const QString& companyId, const BillSeries& series);
    static void save(PreferenceStore& prefs, const QString& companyId, const BillSeries& series);
    // Removes every series with the id (checks no use, removes no logo); writes the list back.
    static void delete_(const QString& companyId, const QString& seriesId);
    static void delete_(PreferenceStore& prefs, const QString& companyId, const QString& seriesId);
    // "S" + one more than the highest number among the ids ("S7" -> 7; others count 0), and
    // never below S2.
    static QString newId(const std::vector<BillSeries>& list);
    // A new, unsaved series with the id, its letterhead from the company profile preferences;
    // no name or logo, own numbering off, no prefix, next number 1.
    static BillSeries prefilled(const QString& companyId, const QString& seriesId);
    static BillSeries prefilled(const PreferenceStore& prefs, const QString& companyId,
                                const QString& seriesId);
    // The path to keep in logoPath: the picked file copied to "series_<id>_logo<ext>" in the
    // company folder (ext lower-cased, ".png" when the name has none). On any failure, a missing
    // file, or an id that is not "S" and digits, the picked path itself. Never raises.
    static QString adoptLogo(const QString& companyId, const QString& seriesId,
                             const QString& pickedPath);
    // True when a bill of the company (any type, cancelled ones too) has the series' id as
    // "seriesId" in its company snapshot. RAISES DataError for an id that is not "S" and digits
    // and for a database error.
    static bool isUsed(SqliteDatabase& db, const QString& companyId, const QString& seriesId);
    // "seriesId" of a bill's company snapshot as text; empty for empty text, no JSON object or no
    // such key. Never raises.
    static QString idOfSnapshot(const QString& snapshot);

    // Whether an id has the form "S" followed by digits.
    static bool isValidId(const QString& seriesId);

    static QString _key(const QString& companyId);
    static void _saveAll(PreferenceStore& prefs, const QString& companyId,
                         const std::vector<BillSeries>& list);
};

}  // namespace orvanta
