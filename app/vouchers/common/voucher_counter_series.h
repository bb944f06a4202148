#pragma once
// A voucher series numbered from a stored counter: the three numbering preferences of a kind
// ("<stem>_app_generated", "<stem>_prefix", "<stem>_starting_number", kept per company through
// VoucherConfigPrefs), the number it proposes and the counter a save moves. The sale bill (without
// a bill series of its own) and the credit and debit notes number this way.
#include <QtCore/QString>

#include <optional>

#include "services/vouchers/voucher_series_number.h"

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;

struct VoucherCounterSeries {
    QString stem;            // "sales", "credit_note", "debit_note"
    QString programPrefix;   // with automatic numbering: "OV/Sales/"
    QString fallbackPrefix;  // without it, for a blank stored prefix: "SAL-"
    VoucherSeriesNumber::Books books;

    static const VoucherCounterSeries& sales();
    static const VoucherCounterSeries& creditNotes();
    static const VoucherCounterSeries& debitNotes();

    // Each reads and writes its preferences in `prefs`.
    // The text before the number: the program's prefix (automatic numbering, absent = on),
    // else the stored prefix as stored, or the fallback when it is blank. RAISES DataError.
    QString prefix(const PreferenceStore& prefs, const QString& companyId) const;
    // The next number: the counter (1001 when absent), or one past `highest` when that is more;
    // written after the program's prefix with at least three digits, else after the prefix
    // without leading zeros. RAISES DataError.
    QString propose(const PreferenceStore& prefs, const QString& companyId,
                    std::optional<qint64> highest) const;
    // The highest number of the series in `db`. RAISES DataError.
    std::optional<qint64> highestInBooks(const PreferenceStore& prefs, SqliteDatabase& db,
                                         const QString& companyId) const;
    // After a save: the stored counter (1001 when absent) plus one, never below one past
    // `highestAfterSave`. RAISES DataError.
    void advance(PreferenceStore& prefs, const QString& companyId,
                 std::optional<qint64> highestAfterSave) const;

    QString key(const QString& companyId, const char* field) const;
};

}  // namespace orvanta
