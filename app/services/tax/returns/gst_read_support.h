#pragma once
// Small helpers of the GST return readers (not for use elsewhere): shared copies of the few
// distinct texts of a column, and amounts read with the check that they are numbers.
#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvanta {

class SqlStatement;
class SqliteDatabase;

// A quick hash of a text's bytes, eight at a time: the texts hashed here are few and short, or
// snapshots of a few hundred parties asked for once per bill.
size_t gstTextHash(std::string_view s);

// One QString per distinct text (voucher types, dates, state codes, HSN codes, units) instead
// of one copy per row.
class GstTextPool {
  public:
    const QString& of(QByteArrayView utf8, bool trim = false);

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return gstTextHash(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
    // The last longer text asked for: rows in date order repeat their date, type and state.
    const std::pair<const std::string, QString>* last_ = nullptr;
    // Texts of at most 8 bytes (HSN codes, units, types), each as one number with its length,
    // in slots by that number, looked for before the map: a line asks for two of them. A text
    // whose slot is taken is looked for in the map.
    struct Short {
        quint64 bytes = 0;
        qsizetype size = 0;
        const QString* text = nullptr;
    };
    std::array<Short, 256> short_{};
};

// The GSTIN as billed of each distinct party snapshot text (GstReturnHelper::snapshotGstin),
// decoded once: the bills of one party mostly carry the same snapshot.
class GstSnapshotGstins {
  public:
    const std::optional<QString>& of(QByteArrayView snapshotJson);

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return gstTextHash(s); }
    };
    std::unordered_map<std::string, std::optional<QString>, Hash, std::equal_to<>> decided_;
};

// The GSTIN on the company's party ledgers, read in one statement at the first question: asked
// only for bills whose snapshot does not decide.
class GstLedgerGstins {
  public:
    GstLedgerGstins(SqliteDatabase& db, const QString& companyId)
        : db_(db), companyId_(companyId) {}
    // The ledger's GSTIN trimmed, or empty when it has none. RAISES DataError.
    QString of(QByteArrayView accountCode);

  private:
    SqliteDatabase& db_;
    QString companyId_;
    std::optional<QHash<QString, QString>> gstins_;
};

// The number in column `column` of the current row (an integer or a real).
// RAISES DataError naming the bill (the text of column `billNoColumn`) and `name` when the
// column holds anything else: a text there would otherwise count as 0.
double gstNumberAt(const SqlStatement& st, int column, int billNoColumn, const char* name);

}  // namespace orvanta
