// The export reader: the value rules on hand-written files, the encodings, the refusals of
// unsafe or broken files, the merge and the closing balances; files written by the test writer
// read back whole.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>

#include "fakes/busy_export_writer.h"
#include "fakes/qstring_print.h"
#include "services/busy_import/busy_data.h"
#include "utils/files/import_text_decoder.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The root text is pasted unchanged into both the start and the end tag. A root that carries
// attributes therefore puts them in the end tag too, which is not XML, so the prefixed case below
// replaces that end tag after the call.
QByteArray busyFile(const QString& inner, const QString& root = QStringLiteral("BusyData")) {
    return (u'<' + root + u'>' + inner + QStringLiteral("</") + root + u'>').toUtf8();
}

QByteArray accountFile(const QString& inner) {
    return busyFile(QStringLiteral("<Accounts><Account>") + inner +
                    QStringLiteral("</Account></Accounts>"));
}

// The child is called V here, while other cases use J or C and expect vouchers all the same. The
// kind comes from the section around the child, here Sales.
QByteArray voucherFile(const QString& inner) {
    return busyFile(QStringLiteral("<Sales><V>") + inner + QStringLiteral("</V></Sales>"));
}

enum class Outcome { read, formatError, xmlError };

// Handlers are tried in order, so the one for BusyFormatError must stay ahead of the one for
// DataError; were it derived from DataError, the other order would report every refusal as an XML
// error. An exception of another type is not caught and fails the test that called.
Outcome outcomeOf(const QByteArray& bytes) {
    try {
        BusyData::parse(bytes);
        return Outcome::read;
    } catch (const BusyFormatError&) {
        return Outcome::formatError;
    } catch (const DataError&) {
        return Outcome::xmlError;
    }
}

// Each row pairs a small file with a check on what was parsed from it. The checks reach records
// through at(), which throws when a record was not read, so a lost record fails the test instead
// of reading past the end of a vector.
TEST(BusyExportReader, ReadsEveryValueRule) {
    struct Case {
        const char* what;
        QByteArray file;
        std::function<void(const BusyData&)> check;
    };
    // The first rows fix the sign rule: the export writes a debit as a negative number and the
    // reader turns the sign, so -1500 becomes 1500 and 2,500.50 becomes -2500.5. Commas are
    // dropped wherever they stand, which makes -1,00,000.50 read as 100000.5.
    const std::vector<Case> cases = {
        {"OPBal -1500 is a debit", accountFile(QStringLiteral("<Name>A</Name><OPBal>-1500</OPBal>")),
         [](const BusyData& d) { EXPECT_EQ(d.accounts.at(0).opening, 1500); }},
        {"grouped digits are a credit",
         accountFile(QStringLiteral("<Name>A</Name><OPBal>2,500.50</OPBal>")),
         [](const BusyData& d) { EXPECT_EQ(d.accounts.at(0).opening, -2500.5); }},
        {"Indian grouping", accountFile(QStringLiteral("<OPBal>-1,00,000.50</OPBal>")),
         [](const BusyData& d) { EXPECT_EQ(d.accounts.at(0).opening, 100000.5); }},
        {"nan, inf and 1e400 read 0",
         voucherFile(QStringLiteral("<AccEntries><AccDetail><AmtMainCur>nan</AmtMainCur></AccDetail>"
                                    "<AccDetail><AmtMainCur>inf</AmtMainCur></AccDetail>"
                                    "<AccDetail><AmtMainCur>1e400</AmtMainCur></AccDetail>"
                                    "<AccDetail><AmtMainCur>12abc</AmtMainCur></AccDetail>"
                                    "<AccDetail><AmtMainCur>1.5e2</AmtMainCur></AccDetail>"
                                    "</AccEntries>")),
         [](const BusyData& d) {
             const auto& e = d.vouchers.at(0).entries;
             // The size is asserted first because operator[] below does not check its index. It
             // also shows that an entry with an unreadable amount is kept as an entry.
             ASSERT_EQ(e.size(), 5u);
             // 1e400 is too large for a double and 12abc has letters after its digits. Both read
             // as 0, as the words nan and inf do, and none of them raises an error.
             for (int i = 0; i < 4; ++i) EXPECT_EQ(e[i].amount, 0) << i;
             EXPECT_EQ(e[4].amount, 150);
         }},
        {"bill reference value and missing method",
         accountFile(QStringLiteral("<BillByBillDetail><BillReference><RefNo> B-1 </RefNo>"
                                    "<Value1>-1180</Value1></BillReference><BillReference>"
                                    "<Method>2</Method><Method>x</Method></BillReference>"
                                    "<BillReference><Method>two</Method></BillReference>"
                                    "</BillByBillDetail>")),
         [](const BusyData& d) {
             const auto& r = d.accounts.at(0).billRefs;
             ASSERT_EQ(r.size(), 3u);
             // Value1 follows the same turned sign as OPBal: -1180 in the file is 1180 here.
             EXPECT_EQ(r[0].value, 1180);
             // This reference has no Method element at all, and 1 is the value taken then.
             EXPECT_EQ(r[0].method, 1);
             EXPECT_EQ(r[0].refNo, QStringLiteral("B-1"));
             EXPECT_EQ(r[1].method, 2);  // the first child of the name counts
             // A method that is no number falls back to 1 just as a missing one does.
             EXPECT_EQ(r[2].method, 1);
         }},
        {"credit entry and absolute quantity",
         voucherFile(QStringLiteral("<ItemEntries><ItemDetail><Qty>-3</Qty></ItemDetail></ItemEntries>"
                                    "<AccEntries><AccDetail><AmountType>2</AmountType>"
                                    "<AmtMainCur>-500</AmtMainCur></AccDetail><AccDetail>"
                                    "<AmountType> 1</AmountType></AccDetail></AccEntries>")),
         [](const BusyData& d) {
             const BusyVoucher& v = d.vouchers.at(0);
             // The sign of a quantity is dropped, so -3 reads as 3.
             EXPECT_EQ(v.itemLines.at(0).quantity, 3);
             // AmountType alone decides the side: 2 makes a credit. The minus sign of the amount
             // has no say in it and is dropped, so -500 under type 2 is a credit of 500.
             EXPECT_FALSE(v.entries.at(0).debit);
             EXPECT_EQ(v.entries.at(0).amount, 500);
             EXPECT_TRUE(v.entries.at(1).debit);  // text is trimmed before the test
         }},
        {"cancelled True, not 1",
         busyFile(QStringLiteral("<Sales><V><Cancelled>True</Cancelled></V><V><Cancelled>1</Cancelled>"
                                 "</V></Sales>")),
         [](const BusyData& d) {
             EXPECT_TRUE(d.vouchers.at(0).cancelled);
             // Only the word counts. A 1 leaves the voucher in force, so its entries would go into
             // the balances.
             EXPECT_FALSE(d.vouchers.at(1).cancelled);
         }},
        {"mobile falls back, empty address line skipped",
         accountFile(QStringLiteral("<Address><Address1>Shop 4</Address1><Address2>Main Rd</Address2>"
                                    "<Address3> </Address3><Address4>Ludhiana</Address4>"
                                    "<Mobile></Mobile><WhatsAppNo>98140</WhatsAppNo>"
                                    "<GSTNo>03abc</GSTNo></Address>")),
         [](const BusyData& d) {
             const BusyAccount& a = d.accounts.at(0);
             // Address3 holds a single blank, which is trimmed to nothing and left out. The fourth
             // line of the file thus becomes the third of the list.
             EXPECT_EQ(a.addressLines, QStringList({QStringLiteral("Shop 4"), QStringLiteral("Main Rd"),
                                                    QStringLiteral("Ludhiana")}));
             // Mobile is present but empty, and that counts as missing, so the WhatsApp number is
             // taken.
             EXPECT_EQ(a.mobile, QStringLiteral("98140"));
             // The number keeps the letter case of the file.
             EXPECT_EQ(a.gstin, QStringLiteral("03abc"));
         }},
        {"CDATA and nested text joined and trimmed",
         accountFile(QStringLiteral("<Name>  <![CDATA[Alpha & Sons]]> <b>Traders</b>\n</Name>")),
         [](const BusyData& d) { EXPECT_EQ(d.accounts.at(0).name, QStringLiteral("Alpha & Sons Traders")); }},
        {"prefixed root and section read; a prefixed master list is not",
         busyFile(QStringLiteral("<b:Sales><V><VchNo>1</VchNo></V></b:Sales><b:Accounts><Account>"
                                 "</Account></b:Accounts>"),
                  QStringLiteral("b:BusyData xmlns:b=\"urn:x\"")).replace("</b:BusyData xmlns:b=\"urn:x\">", "</b:BusyData>"),
         [](const BusyData& d) {
             ASSERT_EQ(d.vouchers.size(), 1u);
             EXPECT_EQ(d.vouchers[0].kind, BusyVoucherKind::sale);
             // The account sits in b:Accounts. The prefix is ignored on the root and on b:Sales
             // but not on a master list, so no account is read and yet no error is raised.
             EXPECT_TRUE(d.accounts.empty());
         }},
        {"sections repeat in any order, vouchers keep file order",
         busyFile(QStringLiteral("<Jrnls><J><VchNo>1</VchNo></J></Jrnls><Cntrs><C><VchNo>2</VchNo></C>"
                                 "</Cntrs><Jrnls><J><VchNo>3</VchNo></J></Jrnls><Other><X/></Other>")),
         [](const BusyData& d) {
             // The second Jrnls section adds to the first instead of replacing it. Its voucher 3
             // stays behind the contra voucher 2, because vouchers are not gathered by kind.
             ASSERT_EQ(d.vouchers.size(), 3u);
             EXPECT_EQ(d.vouchers[1].kind, BusyVoucherKind::contra);
             EXPECT_EQ(d.vouchers[2].voucherNo, QStringLiteral("3"));
         }},
        {"only the first master list counts; groups without parent",
         busyFile(QStringLiteral("<AccountGroups><AccountGroup><Name>G</Name><ParentGroupName/>"
                                 "</AccountGroup><Other/></AccountGroups><AccountGroups><AccountGroup>"
                                 "<Name>H</Name></AccountGroup></AccountGroups>")),
         [](const BusyData& d) {
             // G comes from the first AccountGroups list. The second list with H is passed over,
             // and so is the Other element inside the first.
             ASSERT_EQ(d.groups.size(), 1u);
             // An empty ParentGroupName means no parent, which is nullopt and not an empty string.
             // Code that looks a parent up by name relies on that difference.
             EXPECT_FALSE(d.groups[0].parent.has_value());
         }},
    };
    for (const Case& c : cases) {
        // The trace names the row in every failure message. It is needed because an ASSERT inside
        // a check leaves only that lambda, and the loop goes on with the next row.
        SCOPED_TRACE(c.what);
        c.check(BusyData::parse(c.file));
    }
}

TEST(BusyExportReader, ReadsDatesByTheDayFirstRule) {
    // The parts are day, month and a four-digit year, split by slashes or hyphens, and single
    // digits are padded: 5/4/2024 gives 2024-04-05. A two-digit year, a year in front or a fourth
    // part gives an empty date. Only the shape is tested, not the calendar, so 31-02-2024 comes
    // out as 2024-02-31.
    const std::pair<const char*, const char*> cases[] = {
        {"5/4/2024", "2024-04-05"}, {"1-4-2024", "2024-04-01"}, {"01/04/2024", "2024-04-01"},
        {"05-04-24", ""},           {"2024-04-05", ""},          {"", ""},
        {"31-02-2024", "2024-02-31"}, {"1-2-3-2024", ""}};
    for (const auto& [text, date] : cases) {
        const BusyData d = BusyData::parse(voucherFile(QStringLiteral("<Date>") +
                                                       QString::fromLatin1(text) +
                                                       QStringLiteral("</Date>")));
        EXPECT_EQ(d.vouchers.at(0).date, QString::fromLatin1(date)) << text;
        // The text of the file is kept beside the date even where the date could not be read and
        // is empty.
        EXPECT_EQ(d.vouchers.at(0).dateText, QString::fromLatin1(text));
    }
    // The FinYear attribute of the root goes through the same day-first rule. A root without any
    // content is a complete export.
    EXPECT_EQ(BusyData::parse("<BusyData FinYear=\"1-4-2024\"/>").finYear, QStringLiteral("2024-04-01"));
}

TEST(BusyExportReader, DecodesUtf8AndSingleByteFilesWhateverTheyDeclare) {
    const QString hindi = QStringLiteral("राम ट्रेडर्स");
    // The declaration says Latin-1 while the bytes are UTF-8. Trusting the declaration would turn
    // each Hindi letter into three wrong characters.
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><BusyData><Accounts>"
                            "<Account><Name>" + hindi.toUtf8() + "</Name></Account><Account><Name>" +
                            QStringLiteral("Café").toUtf8() + "</Name></Account></Accounts></BusyData>";
    const BusyData u = BusyData::parse(utf8);
    EXPECT_EQ(u.accounts.at(0).name, hindi);
    EXPECT_EQ(u.accounts.at(1).name, QStringLiteral("Café"));
    // Single bytes: 0x92 is Windows-1252's right quote, 0xE9 Latin-1's é, even under a UTF-8
    // declaration.
    const QByteArray single = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><BusyData><Accounts><Account>"
                              "<Name>Ram\x92s Caf\xE9</Name></Account></Accounts></BusyData>";
    EXPECT_EQ(BusyData::parse(single).accounts.at(0).name, QStringLiteral("Ram’s Café"));
    // The three bytes in front are the UTF-8 byte order mark. They must be gone before the XML is
    // parsed and must not end up in any value.
    EXPECT_EQ(BusyData::parse("\xEF\xBB\xBF<BusyData FinYear=\"1-4-2024\"/>").finYear,
              QStringLiteral("2024-04-01"));
}

TEST(ImportTextDecoder, ChoosesTheEncodingFromTheBytes) {
    // A hex escape takes in all hex digits that follow, so the mark and "abc" are separate
    // literals. Bytes made from a plain literal end at its first zero: the last two rows reach the
    // decoder as FF FE 3C and FE FF, so the UTF-16 mark alone has to be enough for nullopt. Byte
    // 0x81 has no character in Windows-1252 and passes as U+0081.
    const struct {
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"\xEF\xBB\xBF" "abc", QStringLiteral("abc")},
        {"\xC3\xA9t\xC3\xA9", QStringLiteral("été")},
        {"\x80 \x93x\x94 \x96 \x81", QStringLiteral("€ “x” – \u0081")},
        {"\xC3\xA9 \xE9", QStringLiteral("Ã© é")},  // not valid UTF-8 throughout: a byte each
        {"\xC0\xAF", QStringLiteral("À¯")},         // an overlong form is no UTF-8
        {"\xED\xA0\x80", QStringLiteral("í\u00A0\u20AC")},  // nor is a surrogate
        {"\xFF\xFE<\0", std::nullopt},
        {"\xFE\xFF\0<", std::nullopt},
    };
    // The bytes are printed in hex, since many of them are not printable text.
    for (const auto& c : cases) EXPECT_EQ(ImportTextDecoder::decode(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(BusyExportReader, RefusesUnsafeFilesAtTheDeclaration) {
    // Each level repeats the one below ten times, so &d; would grow from 10 characters to 10,000.
    // This file and the next three are also broken XML after the document type. A reader that went
    // on past the declaration would report an XML error, so the expected format error proves that
    // it stopped there.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE BusyData [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><BusyData><Accounts><Account><Name>&d;</Name>"
        "</Account></Accounts><broken></BusyData>";
    const QByteArray system = "<!DOCTYPE BusyData SYSTEM \"file:///etc/passwd\"><BusyData><broken>";
    const QByteArray publicId =
        "<!DOCTYPE BusyData PUBLIC \"-//x//y\" \"http://127.0.0.1:9/x.dtd\"><BusyData><broken>";
    const QByteArray onlyElements = "<!DOCTYPE BusyData [<!ELEMENT BusyData ANY>]><BusyData><x>";
    // The root is the first level, hence loops that start at 1: 63 nested elements make 64 levels,
    // the deepest that is read, and 64 make 65, which is refused.
    QByteArray deep64 = "<BusyData>", deep65 = "<BusyData>";
    for (int i = 1; i < 64; ++i) deep64 += "<a>";
    for (int i = 1; i < 64; ++i) deep64 += "</a>";
    deep64 += "</BusyData>";
    for (int i = 1; i < 65; ++i) deep65 += "<a>";
    for (int i = 1; i < 65; ++i) deep65 += "</a>";
    deep65 += "</BusyData>";
    // The UTF-16 rows give their length of 10 because a literal with zeros in it would otherwise
    // be cut at the first one. A document type is accepted only in its bare form, without
    // identifier or internal subset. The root's name must match in letter case as well.
    const struct {
        const char* what;
        QByteArray bytes;
        Outcome outcome;
    } cases[] = {
        {"billion laughs", laughs, Outcome::formatError},
        {"SYSTEM identifier", system, Outcome::formatError},
        {"PUBLIC identifier", publicId, Outcome::formatError},
        {"internal subset without entities", onlyElements, Outcome::formatError},
        {"UTF-16 little end", QByteArray("\xFF\xFE<\0B\0/\0>\0", 10), Outcome::formatError},
        {"UTF-16 big end", QByteArray("\xFE\xFF\0<\0B\0/\0>", 10), Outcome::formatError},
        {"64 levels", deep64, Outcome::read},
        {"65 levels", deep65, Outcome::formatError},
        {"root in another case", "<busydata/>", Outcome::formatError},
        {"another root", "<Tally/>", Outcome::formatError},
        {"bare document type", "<!DOCTYPE BusyData><BusyData/>", Outcome::read},
        {"undeclared entity", "<BusyData><Sales><V><VchNo>&x;</VchNo></V></Sales></BusyData>",
         Outcome::xmlError},
        {"empty file", "", Outcome::xmlError},
        {"not XML", "Name,Group\nA,B\n", Outcome::xmlError},
    };
    for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.bytes), c.outcome) << c.what;
    // 5 << 20 is 5,242,880 bytes, here placed directly under the root where no record is open.
    EXPECT_EQ(outcomeOf(QByteArray("<BusyData>") + QByteArray(5 << 20, 'x') + "</BusyData>"),
              Outcome::read);  // text outside records costs nothing
    // The same amount of text inside one field of a voucher is over the reader's limit. It is
    // refused as a format error, although the XML itself is well formed.
    EXPECT_EQ(outcomeOf(voucherFile(QStringLiteral("<VchNo>") + QString(5 << 20, u'x') +
                                    QStringLiteral("</VchNo>"))),
              Outcome::formatError);
}

// Several tests below share these records and repeat their numbers, so a change here must be
// carried into the merge and balance tests. Sales, CGST and SGST appear only in voucher entries
// and have no account record, which the balance test depends on.
BusyData sampleExport() {
    BusyData d;
    d.finYear = QStringLiteral("2024-04-01");
    d.groups = {{QStringLiteral("Sundry Debtors"), std::nullopt},
                {QStringLiteral("Ludhiana Parties"), QStringLiteral("Sundry Debtors")}};
    BusyAccount alpha;
    alpha.name = QStringLiteral("राम ट्रेडर्स");
    alpha.group = QStringLiteral("Ludhiana Parties");
    // Balances are debit-positive once parsed, so this is a credit of 2500.50.
    alpha.opening = -2500.5;
    alpha.addressLines = {QStringLiteral("Shop 4"), QStringLiteral("Main Rd")};
    alpha.gstin = QStringLiteral("03ABCDE1234F1Z5");
    alpha.billRefs = {{1, QStringLiteral("OB-1"), QStringLiteral("2024-03-31"), -1180}};
    BusyAccount cash;
    cash.name = QStringLiteral("Cash");
    cash.group = QStringLiteral("Cash-in-hand");
    cash.opening = 1000;
    d.accounts = {alpha, cash};
    d.items = {{QStringLiteral("Tea"), QStringLiteral("Kg."), QStringLiteral("0902"), 5, 250}};
    d.units = {{QStringLiteral("Kg."), QStringLiteral("KGS-KILOGRAMS")}};
    BusyVoucher sale;
    sale.kind = BusyVoucherKind::sale;
    sale.date = QStringLiteral("2024-05-02");
    sale.voucherNo = QStringLiteral("SI/001");
    sale.party = alpha.name;
    sale.narration = QStringLiteral("by hand");
    sale.itemLines = {{QStringLiteral("Tea"), QStringLiteral("Kg."), QStringLiteral("0902"),
                       QStringLiteral("GST 5%"), QStringLiteral("Assam"), 4, 250, 1000}};
    // The sale balances: a debit of 1050 against credits of 1000, 25 and 25.
    sale.entries = {{alpha.name, true, 1050, {}, {}, {{2, QStringLiteral("OB-1"), {}, -1050}}},
                    {QStringLiteral("Sales"), false, 1000, QStringLiteral("CHQ 7"),
                     QStringLiteral("2024-05-12"), {}},
                    {QStringLiteral("CGST"), false, 25, {}, {}, {}},
                    {QStringLiteral("SGST"), false, 25, {}, {}, {}}};
    BusyVoucher receipt;
    receipt.kind = BusyVoucherKind::receipt;
    receipt.date = QStringLiteral("2024-05-03");
    receipt.voucherNo = QStringLiteral("R1");
    // The receipt is cancelled but still has its entries. It must survive reading and merging as a
    // voucher, and yet leave the balances alone.
    receipt.cancelled = true;
    receipt.entries = {{alpha.name, false, 500, {}, {}, {}}, {cash.name, true, 500, {}, {}, {}}};
    d.vouchers = {sale, receipt};
    return d;
}

// Sizes are asserted before the lists are indexed. A failed ASSERT returns from this function
// only, which must therefore stay void, and the caller carries on. Only the fields named here are
// compared, so a newly read field has to be added to be covered.
void expectSameExport(const BusyData& a, const BusyData& b) {
    EXPECT_EQ(a.finYear, b.finYear);
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (size_t i = 0; i < a.groups.size(); ++i) {
        EXPECT_EQ(a.groups[i].name, b.groups[i].name);
        EXPECT_EQ(a.groups[i].parent, b.groups[i].parent);
    }
    ASSERT_EQ(a.accounts.size(), b.accounts.size());
    for (size_t i = 0; i < a.accounts.size(); ++i) {
        EXPECT_EQ(a.accounts[i].name, b.accounts[i].name);
        // Amounts are compared exactly. That works because the values used, such as -2500.5, have
        // an exact binary form and come back unchanged from text.
        EXPECT_EQ(a.accounts[i].opening, b.accounts[i].opening);
        EXPECT_EQ(a.accounts[i].addressLines, b.accounts[i].addressLines);
        EXPECT_EQ(a.accounts[i].billRefs.size(), b.accounts[i].billRefs.size());
    }
    // at(0) throws on an empty list, so both exports need at least one item and one unit.
    EXPECT_EQ(a.items.at(0).unit, b.items.at(0).unit);
    EXPECT_EQ(a.units.at(0).uqc, b.units.at(0).uqc);
    ASSERT_EQ(a.vouchers.size(), b.vouchers.size());
    for (size_t i = 0; i < a.vouchers.size(); ++i) {
        const BusyVoucher& x = a.vouchers[i];
        const BusyVoucher& y = b.vouchers[i];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.date, y.date);
        EXPECT_EQ(x.voucherNo, y.voucherNo);
        EXPECT_EQ(x.cancelled, y.cancelled);
        EXPECT_EQ(x.party, y.party);
        EXPECT_EQ(x.narration, y.narration);
        EXPECT_EQ(x.itemLines.size(), y.itemLines.size());
        ASSERT_EQ(x.entries.size(), y.entries.size());
        for (size_t k = 0; k < x.entries.size(); ++k) {
            EXPECT_EQ(x.entries[k].account, y.entries[k].account);
            EXPECT_EQ(x.entries[k].debit, y.entries[k].debit);
            EXPECT_EQ(x.entries[k].amount, y.entries[k].amount);
            EXPECT_EQ(x.entries[k].instrumentNo, y.entries[k].instrumentNo);
            EXPECT_EQ(x.entries[k].clearDate, y.entries[k].clearDate);
            ASSERT_EQ(x.entries[k].billRefs.size(), y.entries[k].billRefs.size());
            for (size_t r = 0; r < x.entries[k].billRefs.size(); ++r) {
                EXPECT_EQ(x.entries[k].billRefs[r].method, y.entries[k].billRefs[r].method);
                EXPECT_EQ(x.entries[k].billRefs[r].value, y.entries[k].billRefs[r].value);
            }
        }
    }
}

TEST(BusyExportReader, ReadsBackWhatTheWriterWritesInEveryForm) {
    const BusyData sample = sampleExport();
    struct Form {
        const char* what;
        std::function<void(BusyExportWriter&)> set;
    };
    const Form forms[] = {
        {"plain", [](BusyExportWriter&) {}},
        {"prefixed", [](BusyExportWriter& w) { w.prefix = QStringLiteral("b:"); }},
        {"document type", [](BusyExportWriter& w) { w.doctype = true; }},
        {"CDATA", [](BusyExportWriter& w) { w.cdata = true; }},
        {"skipped elements", [](BusyExportWriter& w) { w.skipped = true; }},
        {"reordered", [](BusyExportWriter& w) { w.reversed = true; }},
        {"everything", [](BusyExportWriter& w) {
             w.prefix = QStringLiteral("x:");
             w.doctype = w.cdata = w.skipped = w.reversed = true;
         }},
    };
    // Every form starts from a fresh writer, so a switch set by one row cannot leak into the next.
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        BusyExportWriter writer;
        f.set(writer);
        expectSameExport(BusyData::parse(writer.write(sample)), sample);
    }
    // Latin-1 bytes for names Latin-1 holds.
    BusyData latin = sample;
    // The Hindi name cannot be written in Latin-1. It is replaced in all four places where it
    // stands, the account, the sale's party and one entry in each voucher, so that the vouchers
    // still name an existing account.
    latin.accounts[0].name = latin.vouchers[0].party = latin.vouchers[0].entries[0].account =
        latin.vouchers[1].entries[0].account = QStringLiteral("Café Süd");
    BusyExportWriter writer;
    writer.latin1 = true;
    expectSameExport(BusyData::parse(writer.write(latin)), latin);
}

TEST(BusyExportReader, AFileCutShortIsAnXmlErrorWhereverItEnds) {
    const QByteArray whole = BusyExportWriter().write(sampleExport());
    for (int i = 0; i < 20; ++i) {
        // Multiplying before dividing keeps the fraction: the cuts run from 0 to 95 per cent of
        // the file in steps of 5, so the first is an empty file and the whole file is never tried.
        // A cut may fall inside a Hindi letter and leave invalid UTF-8, and the outcome must still
        // be an XML error.
        const qsizetype at = whole.size() * i / 20;
        EXPECT_EQ(outcomeOf(whole.left(at)), Outcome::xmlError) << at;
    }
}

TEST(BusyExportReader, ReadsSeveralFilesSideBySideEachInItsPlace) {
    QTemporaryDir dir;
    // The file object goes out of scope on return, which closes it and writes out its buffer
    // before anything reads the path. The open is checked with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Files of different sizes and forms, each told apart by its vouchers' numbers, so that a
    // record in the wrong place shows.
    std::vector<BusyData> written;
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        BusyData d = sampleExport();
        // The index is appended to each number, so file 3 holds SI/0013. Files with an odd index
        // then keep only their first voucher.
        for (BusyVoucher& v : d.vouchers) v.voucherNo += QString::number(i);
        d.vouchers.resize(i % 2 == 0 ? 2 : 1);
        BusyExportWriter writer;
        writer.reversed = i == 1;
        writer.cdata = i == 2;
        writer.skipped = i == 3;
        QByteArray bytes = writer.write(d);
        // Blanks after the end of the root are legal XML, so 3,145,728 of them change the size of
        // the file but not its records.
        if (i == 4) bytes += QByteArray(3 << 20, ' ');  // a larger file among small ones
        paths.append(put(QStringLiteral("export%1.xml").arg(i), bytes));
        // The record is moved only after the writer has used it. Paths and expected records grow
        // together, so index i means the same file in both.
        written.push_back(std::move(d));
    }
    // The order in which files read side by side are finished can differ from run to run. Several
    // rounds give a mix-up more chances to show.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const BusyFilesRead read = BusyData::readFiles(paths);
        EXPECT_EQ(read.failedFile, -1);
        ASSERT_EQ(read.records.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i) expectSameExport(read.records[i], written[i]);
    }
    EXPECT_TRUE(BusyData::readFiles({}).records.empty());

    const QString good = paths[0];
    const QString notExport = put(QStringLiteral("notes.xml"), "<Notes>hello</Notes>");
    const QString cut = put(QStringLiteral("cut.xml"), BusyExportWriter().write(sampleExport()).left(300));
    // This is a valid, empty export except that 500 blanks stand before its root. That is too far
    // into the file for readFiles to find the name, and so the file is refused.
    const QString lateRoot = put(QStringLiteral("late.xml"), QByteArray(500, ' ') + busyFile({}));
    const QString missing = dir.filePath(QStringLiteral("missing.xml"));
    struct Case {
        const char* what;
        QStringList paths;
        qsizetype failed;
    };
    // The index reported is that of the earliest bad file in the list, whatever is wrong with it.
    // In the first row the file at 1 wins over the cut one at 3.
    const Case cases[] = {
        {"not an export, then a broken file", {good, notExport, good, cut}, 1},
        {"a broken file after good ones", {good, paths[4], good, cut, good}, 3},
        {"a missing file", {good, missing}, 1},
        {"the root named too late", {lateRoot, good}, 0},
        {"every file bad", {cut, notExport, missing}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BusyFilesRead read = BusyData::readFiles(c.paths);
        EXPECT_EQ(read.failedFile, c.failed);
        // One bad file voids the whole call: the records of the good files are not handed out.
        EXPECT_TRUE(read.records.empty());
    }
}

TEST(BusyExportReader, MergesMastersByNameAndKeepsEveryVoucher) {
    BusyData vouchers;
    vouchers.finYear = QStringLiteral("2023-04-01");
    // A lone account does not make a file a masters file, as the hasMasters check below shows, and
    // merging that file by itself does not change this.
    vouchers.accounts.emplace_back();
    vouchers.accounts.back().name = QStringLiteral("CASH");
    vouchers.vouchers = sampleExport().vouchers;
    BusyData masters = sampleExport();
    // The masters file keeps only its sale, so the merge has to give 1 + 2 = 3 vouchers.
    masters.vouchers.resize(1);
    EXPECT_FALSE(vouchers.hasMasters());
    std::vector<BusyData> alone;
    alone.push_back(vouchers);
    EXPECT_FALSE(BusyData::merge(std::move(alone)).hasMasters());
    std::vector<BusyData> files;
    // The file without masters goes in first on purpose: the merge must put the masters file ahead
    // of it by itself.
    files.push_back(vouchers);
    files.push_back(masters);
    const BusyData m = BusyData::merge(std::move(files));
    EXPECT_EQ(m.finYear, QStringLiteral("2024-04-01"));
    // CASH and Cash are one account, because names are matched without regard to letter case. The
    // spelling of the masters file stays.
    ASSERT_EQ(m.accounts.size(), 2u);
    EXPECT_EQ(m.accounts[1].name, QStringLiteral("Cash"));  // the masters file came first
    ASSERT_EQ(m.vouchers.size(), 3u);
    EXPECT_EQ(m.vouchers[0].voucherNo, QStringLiteral("SI/001"));  // masters file's vouchers first
    // Both files hold the sale SI/001. Vouchers are not matched by number, so the second copy
    // stands between the first and this receipt.
    EXPECT_EQ(m.vouchers[2].voucherNo, QStringLiteral("R1"));
    EXPECT_TRUE(BusyData::merge({}).finYear.isEmpty());
}

TEST(BusyExportReader, ClosingBalancesInMilliRupees) {
    BusyData d = sampleExport();
    d.accounts.emplace_back();
    d.accounts.back().name = QStringLiteral("Idle");
    d.accounts.back().opening = 0.1;
    const BusyBalances b = d.closingBalances();
    // Accounts come first in file order, even one without any entry. Names known only from voucher
    // entries follow in the order they first appear.
    EXPECT_EQ(b.names(), QStringList({QStringLiteral("राम ट्रेडर्स"), QStringLiteral("Cash"),
                                      QStringLiteral("Idle"), QStringLiteral("Sales"),
                                      QStringLiteral("CGST"), QStringLiteral("SGST")}));
    // The opening of -2500.50 is -2,500,500 and the sale's debit adds 1,050,000, leaving
    // -1,450,500. The credit of 500 in the receipt is not counted.
    EXPECT_EQ(b.milliOf(QStringLiteral("राम ट्रेडर्स")), -2500500 + 1050000);  // receipt cancelled
    EXPECT_EQ(b.milliOf(QStringLiteral("Cash")), 1000000);
    EXPECT_EQ(b.milliOf(QStringLiteral("Idle")), 100);
    // An unknown name gives 0 and no error. Unlike the merge, this lookup does tell letter case
    // apart.
    EXPECT_EQ(b.milliOf(QStringLiteral("cash")), 0);  // names are exact
    // 1e16 rupees are 1e19 thousandths, more than the 9.2e18 or so that a signed 64-bit integer
    // holds. The sum must throw and not wrap round.
    d.vouchers[0].entries[1].amount = 1e16;
    EXPECT_THROW(d.closingBalances(), DataError);
}

}  // namespace
