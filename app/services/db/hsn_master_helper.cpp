#include "hsn_master_helper.h"

#include <QtCore/QDebug>
#include <QtCore/QStringDecoder>

#include <cmath>
#include <optional>

#include "services/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/csv_text.h"

namespace orvanta {

namespace {

const char* const kCreateSql = R"sql(CREATE TABLE IF NOT EXISTS hsn_sac_master (
  hsn_cd TEXT PRIMARY KEY,
  hsn_description TEXT NOT NULL,
  gst_rate REAL NOT NULL,
  is_dynamic INTEGER NOT NULL DEFAULT 0,
  uqc_code TEXT NOT NULL,
  keywords TEXT,
  business_category TEXT,
  remarks TEXT
))sql";

void debugLine(const QString& text) { qDebug().noquote() << text; }

QString cleanCell(QString cell) {
    cell.remove(QLatin1Char('\r'));
    return cell.trimmed();
}

QString decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw DataError(QStringLiteral("hsn_sac.csv is not valid UTF-8"));
    // A byte-order mark would make the first header "\uFEFFHSN_CD" and miss it.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

double rateOf(QString cell) {
    cell.remove(QLatin1Char('%'));
    bool ok = false;
    const double rate = cell.trimmed().toDouble(&ok);
    return ok && std::isfinite(rate) ? rate : 0.0;
}

qint64 flagOf(const QString& cell) {
    bool ok = false;
    const qint64 v = cell.toLongLong(&ok, 10);
    return ok ? v : 0;
}

QVariant textOrNull(const QString& cell) { return cell.isEmpty() ? QVariant() : QVariant(cell); }

QString headerList(const QStringList& headers) {
    return QLatin1Char('[') + headers.join(QStringLiteral(", ")) + QLatin1Char(']');
}

struct Columns {
    qsizetype code = -1, description = -1, rate = -1, unit = -1;
    qsizetype dynamic = -1, keywords = -1, category = -1, remarks = -1;
    bool complete() const { return code >= 0 && description >= 0 && rate >= 0 && unit >= 0; }
};

Columns findColumns(const QStringList& headers) {
    auto at = [&headers](const char* name) { return headers.indexOf(QLatin1String(name)); };
    Columns c;
    c.code = at("HSN_CD");
    c.description = at("HSN_Description");
    c.rate = at("gst_rate");
    c.unit = at("uqc_code");
    c.dynamic = at("is_dynamic");
    c.keywords = at("keywords");
    c.category = at("business_category");
    c.remarks = at("remarks");
    return c;
}

// Returns the debug line to write, or nullopt when the file gave no usable data and the samples
// must be seeded (the reason already written).
std::optional<QString> seedFromFile(SqliteDatabase& db) {
    const auto bytes = AppDataStore::readDataFile(QStringLiteral("hsn_sac.csv"));
    if (!bytes) throw DataError(QStringLiteral("hsn_sac.csv cannot be read"));
    const QList<QStringList> rows = CsvText::parse(decodeUtf8(*bytes));
    if (rows.size() < 2) {
        debugLine(QStringLiteral("⚠️ CSV फ़ाइल खाली मिली, फॉलबैक डेटा लोड कर रहे हैं।"));
        return std::nullopt;
    }
    QStringList headers;
    for (const QString& h : rows.first()) headers << cleanCell(h);
    const Columns col = findColumns(headers);
    if (!col.complete()) {
        debugLine(QStringLiteral("⚠️ आवश्यक हेडर्स मिसमैच। CSV हेडर्स पाए गए: ") +
                  headerList(headers));
        return std::nullopt;
    }

    int inserted = 0;
    int skipped = 0;
    SqlTransaction txn(db);
    SqlStatement insert(db, QStringLiteral(
        "INSERT OR REPLACE INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, is_dynamic, "
        "uqc_code, keywords, business_category, remarks) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        if (row.isEmpty() || (row.size() == 1 && row.first().trimmed().isEmpty())) continue;
        auto cell = [&row](qsizetype i) { return i >= 0 && i < row.size() ? cleanCell(row.at(i)) : QString(); };
        const QString code = cell(col.code);
        const QString description = cell(col.description);
        if (code.isEmpty() || description.isEmpty()) {
            ++skipped;
            continue;
        }
        const QString unit = cell(col.unit);
        insert.reset();
        insert.bindAll({code, description, rateOf(cell(col.rate)), flagOf(cell(col.dynamic)),
                        unit.isEmpty() ? QStringLiteral("PCS") : unit, textOrNull(cell(col.keywords)),
                        textOrNull(cell(col.category)), textOrNull(cell(col.remarks))});
        while (insert.step()) {
        }
        ++inserted;
    }
    txn.commit();
    return QStringLiteral("✅ HSN मास्टर डेटा सफलतापुर्वक सीड हुआ: ") + QString::number(inserted) +
           QStringLiteral(" rows इन्सर्ट हुईं। (") + QString::number(skipped) +
           QStringLiteral(" skipped)");
}

}  // namespace

void HsnMasterHelper::createHsnTable(SqliteDatabase& db) {
    db.execute(QString::fromUtf8(kCreateSql));
}

void HsnMasterHelper::seedHsnMasterData(SqliteDatabase& db) {
    const auto total =
        db.scalar(QStringLiteral("SELECT COUNT(*) as total FROM hsn_sac_master"));
    const qint64 count = total && total->isValid() ? total->toLongLong() : 0;
    if (count >= 1) {
        debugLine(QStringLiteral("ℹ️ HSN डेटा पहले से मौजूद है (") + QString::number(count) +
                  QStringLiteral(" rows)।"));
        return;
    }
    try {
        const auto done = seedFromFile(db);
        if (done) {
            debugLine(*done);
            return;
        }
        _seedFallbackSample(db);
    } catch (const std::exception& e) {
        // C++ gives no stack trace; the failing step's name stands in for it.
        const QString message = dynamic_cast<const DataError*>(&e)
                                    ? static_cast<const DataError&>(e).message()
                                    : QString::fromUtf8(e.what());
        debugLine(QStringLiteral("❌ CSV Parser Error: ") + message +
                  QStringLiteral(" \n HsnMasterHelper::seedHsnMasterData"));
        _seedFallbackSample(db);
    }
}

void HsnMasterHelper::_seedFallbackSample(SqliteDatabase& db) {
    struct Sample {
        const char* code;
        const char* description;
        double rate;
        const char* unit;
        const char* keywords;
    };
    static constexpr Sample kSamples[] = {
        {"6109", "T-Shirts, Knitted Cotton", 5.0, "PCS", "clothes"},
        {"8471", "Computers & Processors", 18.0, "NOS", "laptop"},
        {"1905", "Biscuits & Bakery Products", 18.0, "BOX", "biscuit"},
    };
    SqlTransaction txn(db);
    for (const auto& s : kSamples) {
        db.execute(QStringLiteral(
                       "INSERT OR IGNORE INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, "
                       "is_dynamic, uqc_code, keywords, business_category, remarks) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromUtf8(s.code), QString::fromUtf8(s.description), s.rate, 0,
                    QString::fromUtf8(s.unit), QString::fromUtf8(s.keywords), QVariant(),
                    QVariant()});
    }
    txn.commit();
    debugLine(QStringLiteral("⚠️ Fallback सैंपल डेटा सफलतापूर्वक सीड किया गया!"));
}

}  // namespace orvanta
