// Cheque formats on a real preference file: the stored text, the presets, reading what other
// versions or hands wrote, and one bad value never costing the other accounts' layouts.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "fakes/debug_capture.h"
#include "fakes/qstring_print.h"
#include "fakes/sample_company.h"
#include "screens/app_test_fixture.h"
#include "services/cheques/cheque_format_store.h"
#include "fakes/utf8_text.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using orvanta::test::kCo;

class ChequeStoreTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        prefs();
    }
    // Puts raw text under the key without going through save(), so a test can plant text that
    // save() would not write.
    static void store(const char* text) {
        PreferenceStore::instance().setString(ChequeFormatStore::formatsKey(kCo), s(text));
    }
    // The marker tells a key that was never written from one holding an empty string.
    static QString stored() {
        return PreferenceStore::instance()
            .getString(ChequeFormatStore::formatsKey(kCo))
            .value_or(s("<none>"));
    }
    // Keeps the order loadAll() gives, which is the order of the stored text and not alphabetical;
    // the tests rely on this to see that an account keeps its place.
    static QStringList codes() {
        QStringList out;
        for (const auto& [code, f] : ChequeFormatStore::loadAll(kCo)) out << code;
        return out;
    }
};

TEST_F(ChequeStoreTest, NothingStored) {
    EXPECT_TRUE(ChequeFormatStore::loadAll(kCo).empty());
    EXPECT_FALSE(ChequeFormatStore::load(kCo, s("ACC_HDFC")).has_value());
    // With nothing stored, the feature counts as switched on.
    EXPECT_TRUE(ChequeFormatStore::isEnabled(kCo));
    ChequeFormatStore::remove(kCo, s("ACC_HDFC"));
    EXPECT_EQ(stored(), s("<none>"));  // deleting what is not there writes nothing
}

TEST_F(ChequeStoreTest, StoredTextAndFlushToTheSettingsFile) {
    // Lays down the company's folder with an empty company.db; the flush further on writes
    // settings.json beside it.
    ASSERT_TRUE(QDir().mkpath(CompanyDataStore::folderPath(kCo)));
    QFile db(CompanyDataStore::folderPath(kCo) + s("/company.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();

    ChequeFormatStore::save(kCo, s("ACC_HDFC"), ChequePresets::formatFor(s("HDFC Bank")));
    const QString text = stored();
    // Compares from the first character on, which pins the order of the keys and the fraction on
    // whole numbers, such as 204.0.
    EXPECT_TRUE(text.startsWith(
        s(R"({"ACC_HDFC":{"bankName":"HDFC Bank","printer":"","landscape":false,"topMargin":0.0,)"
          R"("leftMargin":0.0,"chequeWidth":204.0,"chequeHeight":93.0,"imagePath":"","fields":)"
          R"({"date":{"visible":true,"left":158.5,"top":12.4,"width":40.0,"height":5.9,)"
          R"("fontSize":11.0,"bold":true,"align":"C"},"payee":{"visible":true,"left":20.0,)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(s(R"("for_firm":{"visible":false,"left":150.0,"top":55.0,)")));
    EXPECT_EQ(*ChequeFormatStore::load(kCo, s("ACC_HDFC")),
              ChequePresets::formatFor(s("HDFC Bank")));

    // save() is checked through the preference store above; the flush is what the test relies on
    // to bring the text into the file it reads next.
    CompanyDataStore::flush(kCo);
    QFile settings(CompanyDataStore::folderPath(kCo) + s("/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const Json doc = Json::parse(settings.readAll().toStdString());
    EXPECT_NE(doc.dump().find("\"cheque_formats\""), std::string::npos);
    // 158.5 is the left edge of HDFC's date field, so finding it shows that the layout itself
    // reached the file and not just the key.
    EXPECT_NE(doc.dump().find("158.5"), std::string::npos);
}

TEST_F(ChequeStoreTest, PresetsByExactBankName) {
    const auto f = [](const char* bank, ChequeFieldId id) {
        return ChequePresets::fieldsFor(s(bank)).at(id);
    };
    // The values are visible, left, top, width, height, font size, bold and alignment, in the
    // order they are stored.
    EXPECT_EQ(f("HDFC Bank", ChequeFieldId::amount),
              (ChequeField{true, 160, 41.5, 37, 6, 11, true, s("L")}));
    EXPECT_EQ(f("Kotak Mahindra Bank", ChequeFieldId::forFirm),
              (ChequeField{true, 152, 45, 48, 5, 9, true, s("C")}));
    EXPECT_EQ(f("Kotak Mahindra Bank", ChequeFieldId::date),
              (ChequeField{true, 146.1, 3.8, 50.9, 6.1, 11, true, s("C")}));
    // Everything else is the default layout, the firm line hidden.
    for (const char* other : {"", "Indian Bank", "hdfc bank", "HDFC Bank ", "Kotak"}) {
        EXPECT_EQ(f(other, ChequeFieldId::date),
                  (ChequeField{true, 142.5, 3.5, 52.2, 5.9, 11, true, s("C")}))
            << other;
        EXPECT_EQ(f(other, ChequeFieldId::words2),
                  (ChequeField{true, 8, 34, 125, 6, 11, true, s("L")}));
        EXPECT_FALSE(f(other, ChequeFieldId::forFirm).visible);
    }
    const ChequeFormat n = ChequePresets::formatFor(s("YES Bank"));
    EXPECT_EQ(n.chequeWidth, 204);
    EXPECT_EQ(n.chequeHeight, 93);
    EXPECT_FALSE(n.landscape);
    EXPECT_EQ(n.fields.size(), 7u);
    EXPECT_EQ(ChequeFieldIds::labelKey(ChequeFieldId::acPayee), s("chq_field_ac_payee"));
    EXPECT_EQ(ChequeFieldIds::text(ChequeFieldId::forFirm), s("ChequeFieldId.forFirm"));
}

TEST_F(ChequeStoreTest, ReadingStoredFormats) {
    // Five degrees of incompleteness: an empty object, a bank name alone, the same name in small
    // letters, one field with just two of its values, and nulls beside a width written as a whole
    // number.
    store(R"({"E":{},"H":{"bankName":"HDFC Bank"},"h":{"bankName":"hdfc bank"},)"
          R"("P":{"bankName":"HDFC Bank","fields":{"amount":{"left":1,"top":2}}},)"
          R"("N":{"printer":null,"imagePath":null,"chequeWidth":210}})");
    const ChequeFormats all = ChequeFormatStore::loadAll(kCo);
    ASSERT_EQ(codes(), (QStringList{s("E"), s("H"), s("h"), s("P"), s("N")}));
    // An empty object reads as the layout for an empty bank name.
    EXPECT_EQ(all[0].second, ChequePresets::formatFor(QString()));
    EXPECT_EQ(all[1].second.fields, ChequePresets::fieldsFor(s("HDFC Bank")));
    EXPECT_EQ(all[2].second.fields, ChequePresets::fieldsFor(QString()));
    const ChequeField amount = all[3].second.fields.at(ChequeFieldId::amount);
    EXPECT_EQ(amount, (ChequeField{true, 1, 2, 37, 6, 11, true, s("L")}));  // rest from HDFC's
    // A null is read like a missing value, and the width next to it still counts.
    EXPECT_EQ(all[4].second.printer, QString());
    EXPECT_EQ(all[4].second.chequeWidth, 210);
    // Replacing keeps the code's place; a whole width is written back with its fraction.
    ChequeFormatStore::save(kCo, s("H"), ChequePresets::formatFor(s("Kotak Mahindra Bank")));
    EXPECT_EQ(codes(), (QStringList{s("E"), s("H"), s("h"), s("P"), s("N")}));
    EXPECT_EQ(ChequeFormatStore::load(kCo, s("H"))->bankName, s("Kotak Mahindra Bank"));
    // The width belongs to an entry that was not the one saved: saving one account writes the
    // whole text anew, so 210 comes back as 210.0.
    EXPECT_TRUE(stored().contains(s(R"("chequeWidth":210.0)")));
    // Codes are told apart by letter case, so the entry under the capital letter stays.
    ChequeFormatStore::remove(kCo, s("h"));
    EXPECT_EQ(codes(), (QStringList{s("E"), s("H"), s("P"), s("N")}));
}

TEST_F(ChequeStoreTest, OneBadValueLosesOnlyThatValue) {
    store(
        R"({"A":{"bankName":"HDFC Bank","topMargin":4},"B":{"bankName":"YES Bank","topMargin":"5",)"
        R"("leftMargin":3,"fields":{"payee":{"left":"x","top":7},"date":[1]}},"X":17,)"
        R"("C":{"bankName":"Axis Bank","landscape":"yes","fields":"none"}})");
    // Must exist before loadAll(), or the message about the skipped entry would go by unseen.
    DebugCapture debug;
    const ChequeFormats all = ChequeFormatStore::loadAll(kCo);
    ASSERT_EQ(codes(), (QStringList{s("A"), s("B"), s("C")}));  // "X" is no object: skipped
    EXPECT_TRUE(debug.has(s("Cheque format: ")));
    EXPECT_EQ(all[0].second.topMargin, 4);
    const ChequeFormat& b = all[1].second;
    // A number in quotes is not converted; the margin falls back to 0 while leftMargin beside it
    // is kept.
    EXPECT_EQ(b.topMargin, 0);
    EXPECT_EQ(b.leftMargin, 3);
    EXPECT_EQ(b.fields.at(ChequeFieldId::payee).left, 15);  // the preset's
    EXPECT_EQ(b.fields.at(ChequeFieldId::payee).top, 7);
    // An array where an object belongs costs the whole date field, which then comes from the
    // bank's preset. In payee above, just the unreadable left was replaced.
    EXPECT_EQ(b.fields.at(ChequeFieldId::date),
              ChequePresets::fieldsFor(s("YES Bank")).at(ChequeFieldId::date));
    // The text "yes" is no boolean, so landscape stays false, and "fields" given as text brings
    // the preset's fields.
    EXPECT_FALSE(all[2].second.landscape);
    EXPECT_EQ(all[2].second.fields, ChequePresets::fieldsFor(s("Axis Bank")));

    ChequeFormatStore::save(kCo, s("D"), ChequePresets::formatFor(s("Canara Bank")));
    EXPECT_EQ(codes(), (QStringList{s("A"), s("B"), s("C"), s("D")}));
    // The text as a whole was a readable object, so saving over it sets no backup aside.
    EXPECT_FALSE(PreferenceStore::instance().getString(ChequeFormatStore::backupKey(kCo)));
}

TEST_F(ChequeStoreTest, TextThatIsNoObjectIsKeptAsideBeforeASave) {
    // An array, an object cut off in the middle and a bare number: two are valid JSON and one is
    // not, and they are treated alike.
    for (const char* bad : {"[1,2]", "{\"A\":", "17"}) {
        store(bad);
        EXPECT_TRUE(ChequeFormatStore::loadAll(kCo).empty()) << bad;
        // Loading gave an empty list, so this save replaces the unreadable text with the new
        // account alone. The old text is then found under the backup key, and each round
        // overwrites the backup of the one before.
        ChequeFormatStore::save(kCo, s("D"), ChequePresets::formatFor(s("Canara Bank")));
        EXPECT_EQ(PreferenceStore::instance().getString(ChequeFormatStore::backupKey(kCo)), s(bad));
        EXPECT_EQ(codes(), QStringList{s("D")});
    }
}

}  // namespace
