/*
 * Creates the hsn_sac_master table and fills it while it is empty. seedHsnMasterData counts the
 * rows first, then lets seedFromFile read, decode and parse the CSV before it opens a transaction
 * for the inserts. A file without usable shape comes back as nullopt and a refused one as an
 * exception; both paths end in the built-in sample rows. The table must exist before seeding,
 * since the count reads it.
 */
#include "hsn_master_helper.h"

#include <QtCore/QDebug>
#include <QtCore/QStringDecoder>

#include <cmath>
#include <optional>

#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/paths/data_files.h"
#include "utils/files/master_csv.h"

namespace orvanta {

namespace {

// The primary key on hsn_cd is what the OR REPLACE and OR IGNORE inserts below rely on to settle
// repeated codes.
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

void hsnDebugLine(const QString& text) {
    qDebug().noquote() << text;
}

// Carriage returns are dropped wherever they stand in the cell, not just at its ends; header names
// and data cells both pass through here.
QString cleanCell(QString cell) {
    cell.remove(QLatin1Char('\r'));
    return cell.trimmed();
}

QString decodeUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // decode() is lazy: the conversion to QString does the work, so hasError() means something
    // only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw DataError(QStringLiteral("hsn_sac.csv is not valid UTF-8"));
    // A byte-order mark would make the first header "\uFEFFHSN_CD" and miss it.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// Used for the nullable columns only; the others are declared NOT NULL.
QVariant textOrNull(const QString& cell) {
    return cell.isEmpty() ? QVariant() : QVariant(cell);
}

QString headerList(const QStringList& headers) {
    return QLatin1Char('[') + headers.join(QStringLiteral(", ")) + QLatin1Char(']');
}

struct Columns {
    // -1 is what indexOf gives for an absent header, and 0 is a valid first column, hence the >= 0
    // tests.
    qsizetype code = -1, description = -1, rate = -1, unit = -1;
    qsizetype dynamic = -1, keywords = -1, category = -1, remarks = -1;
    bool complete() const { return code >= 0 && description >= 0 && rate >= 0 && unit >= 0; }
};

Columns findColumns(const QStringList& headers) {
    // Names match exactly, case included: "hsn_cd" does not find "HSN_CD". Of a repeated header
    // the first one counts.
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
    const auto bytes = DataFiles::read(QStringLiteral("hsn_sac.csv"));
    if (!bytes) throw DataError(QStringLiteral("hsn_sac.csv cannot be read"));
    // Every row is read and checked before the first insert.
    const HsnMasterHelper::FileRows file = HsnMasterHelper::parseFile(decodeUtf8(*bytes));
    if (file.shape == HsnMasterHelper::FileRows::Shape::noDataRow) {
        hsnDebugLine(
            QStringLiteral("⚠️ CSV फ़ाइल खाली मिली, फॉलबैक डेटा लोड कर रहे "
                           "हैं।"));
        return std::nullopt;
    }
    if (file.shape == HsnMasterHelper::FileRows::Shape::headerMismatch) {
        hsnDebugLine(QStringLiteral("⚠️ आवश्यक हेडर्स मिसमैच। CSV हेडर्स पाए "
                                 "गए: ") +
                  headerList(file.headers));
        return std::nullopt;
    }

    SqlTransaction txn(db);
    // Prepared once and reused for each row. If code 6109 comes twice, first at 5 and then at 12,
    // the row with 12 remains.
    SqlStatement insert(
        db,
        QStringLiteral(
            "INSERT OR REPLACE INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, is_dynamic, "
            "uqc_code, keywords, business_category, remarks) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const HsnMasterHelper::FileRow& r : file.rows) {
        // A stepped statement has to be reset before new values can be bound to it.
        insert.reset();
        insert.bindAll({r.code, r.description, r.gstRate, r.isDynamic, r.unit,
                        textOrNull(r.keywords), textOrNull(r.category), textOrNull(r.remarks)});
        while (insert.step()) {
        }
    }
    txn.commit();
    // The first figure counts the rows inserted, not distinct codes: two rows sharing a code count
    // as 2 but leave one row in the table.
    return QStringLiteral("✅ HSN मास्टर डेटा सफलतापुर्वक सीड हुआ: ") +
           QString::number(file.rows.size()) + QStringLiteral(" rows इन्सर्ट हुईं। (") +
           QString::number(file.skipped) + QStringLiteral(" skipped)");
}

}  // namespace

HsnMasterHelper::FileRows HsnMasterHelper::parseFile(const QString& text) {
    FileRows out;
    const MasterCsv csv(QStringLiteral("hsn_sac.csv"), text);
    for (const QString& h : csv.header()) out.headers << cleanCell(h);
    const Columns col = findColumns(out.headers);
    // Tested before the headers, so a file with wrong headers and no rows is reported as empty,
    // not as a mismatch.
    if (csv.rows().empty()) {
        out.shape = FileRows::Shape::noDataRow;
        return out;
    }
    if (!col.complete()) {
        out.shape = FileRows::Shape::headerMismatch;
        return out;
    }
    for (const MasterCsv::Row& row : csv.rows()) {
        // The width check comes first because cell() indexes row.cells by header position; a
        // shorter row would be read past its end.
        csv.requireHeaderWidth(row);
        // An optional column missing from the file has index -1 and reads as an empty cell, so
        // later code treats both alike.
        auto cell = [&row](qsizetype i) { return i >= 0 ? cleanCell(row.cells.at(i)) : QString(); };
        FileRow r;
        r.code = cell(col.code);
        r.description = cell(col.description);
        // Skipping comes before the checks below, so a row without a code is counted as skipped
        // even when its rate is unreadable.
        if (r.code.isEmpty() || r.description.isEmpty()) {
            ++out.skipped;
            continue;
        }
        // "18%" is 18 as well as "18"; anything else that is not a rate refuses the row.
        QString rate = cell(col.rate);
        rate.remove(QLatin1Char('%'));
        // The message quotes the cell afresh because rate has lost its percent sign: "abc%" is
        // reported as "abc%", not "abc".
        if (!MasterCsv::readNumber(rate, 0, 100, &r.gstRate))
            csv.refuse(row, col.rate,
                       QLatin1Char('"') + cell(col.rate) +
                           QStringLiteral("\" is not a rate from 0 to 100"));
        const QString dynamic = cell(col.dynamic);
        // An empty cell and "0" both fall through and keep the field's default of 0.
        if (dynamic == QLatin1String("1"))
            r.isDynamic = 1;
        else if (!dynamic.isEmpty() && dynamic != QLatin1String("0"))
            csv.refuse(row, col.dynamic,
                       QLatin1Char('"') + dynamic + QStringLiteral("\" is neither 0 nor 1"));
        r.unit = cell(col.unit);
        // The uqc_code header is required, but a blank cell under it is accepted and gets this
        // unit.
        if (r.unit.isEmpty()) r.unit = QStringLiteral("PCS");
        r.keywords = cell(col.keywords);
        r.category = cell(col.category);
        r.remarks = cell(col.remarks);
        out.rows.push_back(std::move(r));
    }
    return out;
}

void HsnMasterHelper::createHsnTable(SqliteDatabase& db) {
    db.execute(QString::fromUtf8(kCreateSql));
}

void HsnMasterHelper::seedHsnMasterData(SqliteDatabase& db) {
    // Counted outside the try, so a failure here, such as a missing table, goes to the caller
    // instead of leading to the samples.
    const auto total = db.scalar(QStringLiteral("SELECT COUNT(*) as total FROM hsn_sac_master"));
    const qint64 count = total && total->isValid() ? total->toLongLong() : 0;
    // The sample rows count as data too: once they are seeded, a later call stops here and does
    // not read the file.
    if (count >= 1) {
        hsnDebugLine(
            QStringLiteral("ℹ️ HSN डेटा पहले से मौजूद है (") +
            QString::number(count) + QStringLiteral(" rows)।"));
        return;
    }
    try {
        const auto done = seedFromFile(db);
        if (done) {
            hsnDebugLine(*done);
            return;
        }
        _seedFallbackSample(db);
    } catch (const std::exception& e) {
        // C++ gives no stack trace; the failing step's name stands in for it.
        const QString message = messageOf(e);
        // An exception thrown by the sample seeding inside the try also lands here, and the
        // samples are then tried a second time; a failure of that second attempt leaves the
        // function.
        hsnDebugLine(QStringLiteral("❌ CSV Parser Error: ") + message +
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
        // OR IGNORE keeps a row already stored under one of these codes, where the file's inserts
        // would replace it. The two empty QVariants store NULL for business_category and remarks.
        db.execute(
            QStringLiteral(
                "INSERT OR IGNORE INTO hsn_sac_master (hsn_cd, hsn_description, gst_rate, "
                "is_dynamic, uqc_code, keywords, business_category, remarks) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(s.code), QString::fromUtf8(s.description), s.rate, 0,
             QString::fromUtf8(s.unit), QString::fromUtf8(s.keywords), QVariant(), QVariant()});
    }
    txn.commit();
    hsnDebugLine(
        QStringLiteral("⚠️ Fallback सैंपल डेटा सफलतापूर्वक सीड किया "
                       "गया!"));
}

}  // namespace orvanta
