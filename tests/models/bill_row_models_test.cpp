/*
 * Checks how bill and item rows turn into models and back, and how payment instrument names are
 * brought to a fixed set. Row maps go through fromMap, which fills in missing or null columns and
 * throws DataError for a value of the wrong kind. The round trip then writes toMap's result to a
 * test database, reads the row back by id and compares the maps. The column lists serve both as
 * the expected key order and as the columns of that SELECT, so they must follow any change to the
 * models.
 */
#include <gtest/gtest.h>

#include "language/app_strings.h"
#include "models/inst_type.h"
#include "models/invoice_item_model.h"
#include "models/invoice_model.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {
// The order matters: the list is compared with toMap's keys position by position.
const QStringList kInvoiceColumns = {u"id"_s,
                                     u"company_id"_s,
                                     u"voucher_type"_s,
                                     u"invoice_no"_s,
                                     u"invoice_date"_s,
                                     u"account_code"_s,
                                     u"company_state_code"_s,
                                     u"customer_state_code"_s,
                                     u"supply_type"_s,
                                     u"original_invoice_id"_s,
                                     u"taxable_amount"_s,
                                     u"cgst_total"_s,
                                     u"sgst_total"_s,
                                     u"igst_total"_s,
                                     u"round_off"_s,
                                     u"grand_total"_s,
                                     u"narration"_s,
                                     u"is_cancelled"_s,
                                     u"payment_status"_s,
                                     u"source"_s,
                                     u"eway_bill_no"_s,
                                     u"eway_bill_date"_s,
                                     u"company_snapshot_json"_s,
                                     u"party_snapshot_json"_s};
const QStringList kItemColumns = {
    u"id"_s,          u"invoice_id"_s,  u"item_name"_s,       u"hsn_cd"_s,   u"uqc_code"_s,
    u"quantity"_s,    u"rate"_s,        u"discount_amount"_s, u"gst_rate"_s, u"cgst_amount"_s,
    u"sgst_amount"_s, u"igst_amount"_s, u"item_description"_s};

// Inserts a row map the way a saver does: without "id", every other column named.
qint64 insert(SqliteDatabase& db, const QString& table, RowMap row) {
    // Without an id SQLite assigns one, which is returned below. The map is taken by value, so the
    // caller's copy keeps its "id" key.
    row.remove(u"id"_s);
    QStringList marks;
    // One mark is made per column. The names come from keys() and the bound values from values(),
    // which run in the same order, so each value lands in its own column.
    for (int i = 0; i < row.size(); ++i) marks << u"?"_s;
    db.execute(u"INSERT INTO "_s + table + u" ("_s + row.keys().join(u", "_s) + u") VALUES ("_s +
                   marks.join(u", "_s) + u")"_s,
               row.values());
    return db.lastInsertRowId();
}

// The id must belong to a stored row, since front() is called on the result without a check for an
// empty one.
RowMap stored(SqliteDatabase& db, const QString& table, const QStringList& columns, qint64 id) {
    return RowMap(
        db.query(u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table + u" WHERE id = ?"_s,
                 {id})
            .front());
}
}  // namespace

TEST(BillRowModels, FallbacksForMissingAndNullColumns) {
    const InvoiceModel empty = InvoiceModel::fromMap(RowMap());
    EXPECT_EQ(empty.id, std::nullopt);
    EXPECT_EQ(empty.voucherType, u"SALE"_s);
    EXPECT_EQ(empty.supplyType, u"B2C-Small"_s);
    EXPECT_EQ(empty.invoiceNo, QString());
    EXPECT_EQ(empty.narration, std::nullopt);

    // These columns are present but null, unlike the missing ones above, and must lead to usable
    // defaults as well.
    const InvoiceModel m =
        InvoiceModel::fromMap(RowMap{{u"is_cancelled"_s, QVariant()},
                                     {u"payment_status"_s, QVariant()},
                                     {u"source"_s, QVariant()},
                                     {u"taxable_amount"_s, QVariant::fromValue<qint64>(100)},
                                     {u"round_off"_s, QVariant()}});
    EXPECT_EQ(m.isCancelled, 0);
    EXPECT_EQ(m.paymentStatus, u"UNPAID"_s);
    EXPECT_EQ(m.source, u"MANUAL"_s);
    // SQLite can hand back a whole amount as an integer, so 100 must be accepted for a decimal
    // field. Going out again it is a double, whichever kind came in.
    EXPECT_EQ(m.taxableAmount, 100.0);
    EXPECT_EQ(m.toMap().value(u"taxable_amount"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(m.roundOff, 0.0);

    const InvoiceItemModel item = InvoiceItemModel::fromMap(RowMap{{u"quantity"_s, 2}});
    EXPECT_EQ(item.quantity, 2.0);
    EXPECT_EQ(item.invoiceId, std::nullopt);
    EXPECT_EQ(item.discountAmount, 0.0);
}

TEST(BillRowModels, WrongKindOfValueIsAnError) {
    // Each row has one column of the wrong kind. Nothing is converted on the way in: the text
    // "100" is no amount, and neither 1.0 nor true is accepted for the whole-number cancel flag.
    const RowMap invoiceRows[] = {
        {{u"invoice_no"_s, 5}},     {{u"taxable_amount"_s, u"100"_s}},
        {{u"is_cancelled"_s, 1.0}}, {{u"is_cancelled"_s, true}},
        {{u"id"_s, u"7"_s}},        {{u"narration"_s, 1.5}},
    };
    // The column's name is added to the message, as the rows share one check.
    for (const RowMap& row : invoiceRows)
        EXPECT_THROW(InvoiceModel::fromMap(row), DataError) << row.keys().front().toStdString();
    EXPECT_THROW(InvoiceItemModel::fromMap(RowMap{{u"hsn_cd"_s, 1001}}), DataError);
    EXPECT_THROW(InvoiceItemModel::fromMap(RowMap{{u"invoice_id"_s, 2.0}}), DataError);
}

// What a bill screen saves comes back the same from the stored row, keys in table order and
// NULL where a nullable field is empty.
TEST(BillRowModels, ToMapKeepsTableOrderAndSurvivesAStoredRow) {
    // The test environment is set up before the database is first asked for, and lives until the
    // test ends.
    test::DbTestEnv env;
    auto db = DatabaseHelper::instance().database();

    InvoiceModel bill;
    bill.companyId = u"OVCOMP001"_s;
    bill.voucherType = u"CREDIT_NOTE"_s;
    bill.invoiceNo = u"CN/1"_s;
    bill.invoiceDate = u"2024-05-01"_s;
    bill.accountCode = u"PARTY"_s;
    bill.companyStateCode = u"03"_s;
    bill.customerStateCode = u"07"_s;
    bill.supplyType = u"B2B"_s;
    bill.originalInvoiceId = 41;
    bill.taxableAmount = 1000;
    bill.igstTotal = 180.5;
    bill.grandTotal = 1180.5;
    bill.narration = u"Return"_s;
    // Fields left unset still have their key, so the key list is complete even for a new bill.
    // Their values are invalid QVariants, which are stored as NULL.
    EXPECT_EQ(bill.toMap().keys(), kInvoiceColumns);
    EXPECT_FALSE(bill.toMap().value(u"id"_s).isValid());
    EXPECT_FALSE(bill.toMap().value(u"eway_bill_no"_s).isValid());

    const qint64 id = insert(*db, u"invoice_master"_s, bill.toMap());
    const InvoiceModel back =
        InvoiceModel::fromMap(stored(*db, u"invoice_master"_s, kInvoiceColumns, id));
    // The insert dropped the id and the database chose one, so it has to be set here before the
    // two maps can be equal.
    bill.id = id;
    EXPECT_EQ(back.toMap(), bill.toMap());

    InvoiceItemModel line;
    line.invoiceId = id;
    line.itemName = u"Rice"_s;
    line.hsnCd = u"1006"_s;
    line.uqcCode = u"KGS"_s;
    line.quantity = 2.5;
    line.rate = 40;
    line.gstRate = 5;
    // The sample amounts agree with each other: 2.5 at 40 is 100, and 5 percent of that is 5.
    line.igstAmount = 5;
    EXPECT_EQ(line.toMap().keys(), kItemColumns);
    const qint64 lineId = insert(*db, u"invoice_item_entries"_s, line.toMap());
    line.id = lineId;
    EXPECT_EQ(
        InvoiceItemModel::fromMap(stored(*db, u"invoice_item_entries"_s, kItemColumns, lineId))
            .toMap(),
        line.toMap());
}

TEST(InstType, NormalizeAndLabel) {
    struct Case {
        std::optional<QString> raw;
        const char* fallback;
        const char* expected;
    };
    // Spaces around the text and its case do not count, so "  chq " gives CHQ. Another name such
    // as UPI becomes DIGITAL whatever the fallback is. Blank or missing text gives the fallback
    // just as it was passed, which "weird" shows: it is not checked against the known types.
    const Case cases[] = {
        {u"  chq "_s, "CASH", "CHQ"},     {u"cash"_s, "CHQ", "CASH"},
        {u"Digital"_s, "CHQ", "DIGITAL"}, {u"UPI"_s, "CHQ", "DIGITAL"},
        {u""_s, "CASH", "CASH"},          {u"   "_s, "CHQ", "CHQ"},
        {std::nullopt, "CHQ", "CHQ"},     {std::nullopt, "weird", "weird"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstType::normalize(c.raw, QString::fromLatin1(c.fallback)),
                  QString::fromLatin1(c.expected))
            << c.raw.value_or(u"<none>"_s).toStdString();
    EXPECT_EQ(InstType::label(u"CHQ"_s), AppStrings::of(u"inst_cheque"_s));
    EXPECT_EQ(InstType::label(u"CASH"_s), AppStrings::of(u"inst_cash"_s));
    // A raw name that is not one of the fixed types is labelled as digital too.
    EXPECT_EQ(InstType::label(u"NEFT"_s), AppStrings::of(u"inst_digital"_s));
    // The check against the string table would pass with any wording; this one pins the text
    // itself.
    EXPECT_EQ(InstType::label(u"NEFT"_s), u"Digital"_s);
}
