/*
 * Checks two readers of master data, one turning a typed state name into its two-letter code and
 * one building an HSN/SAC record from a database row. The state tests look names up in a CSV file
 * of the test environment, compare them in normalised form and expect no value, not an error, when
 * nothing matches. The record test starts from one good row and alters one column at a time. The
 * mapper is reached through one shared instance, so each state test needs a new environment first,
 * and the order of file changes and lookups matters.
 */
#include <gtest/gtest.h>

#include "models/hsn_sac_model.h"
#include "utils/data_error.h"
#include "services/db/db_test_env.h"
#include "services/master_data/state_alpha_code_mapper.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

TEST(StateAlphaCodeMapper, LooksUpNormalisedNamesOfWellFormedLines) {
    test::DbTestEnv env;
    struct Case {
        QString name;
        std::optional<QString> code;
    };
    const Case cases[] = {
        {u"Maharashtra"_s, u"MH"_s},
        {u"  MAHARASHTRA "_s, u"MH"_s},
        {u"Maha-rashtra"_s, u"MH"_s},
        {u"Jammu & Kashmir"_s, u"JK"_s},
        {u"jammu kashmir"_s, u"JK"_s},                     // "&" and blanks drop out
        {u"Andaman and Nicobar Islands"_s, std::nullopt},  // "and" keeps its letters
        {u"Delhi"_s, u"DL"_s},                             // small letters in the file
        {u"Telangana"_s, u"TS"_s},                         // blanks around fields
        {u"Nowhere"_s, std::nullopt},                      // three-letter code
        {u"Blankland"_s, std::nullopt},                    // no code
        {u"Gujarat"_s, std::nullopt},                      // not in the file
        {u"state_name"_s, std::nullopt},                   // the heading line
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateAlphaCodeMapper::instance().getAlphaCode(c.name), c.code)
            << c.name.toStdString();
    // Capitals are lowered, and blanks, the hyphen and the digit drop out, so only the letters
    // take part in a match.
    EXPECT_EQ(StateAlphaCodeMapper::_normalize(u" Tamil Nadu-2 "_s), u"tamilnadu"_s);
}

// A name with no letter a to z used to normalise to "" and then matched every name typed only
// in another script.
TEST(StateAlphaCodeMapper, NamesInDevanagariAndGurmukhiMatchOnlyTheirOwnText) {
    test::DbTestEnv env;
    // The row named "123 -" has a valid code but a name that normalises to nothing. It must match
    // no lookup, not even "123" or "-" below.
    env.writeDataFile(u"state_master.csv"_s,
                      "state_code,state_name,alpha_code\n"
                      "03,\xe0\xa4\xaa\xe0\xa4\x82\xe0\xa4\x9c\xe0\xa4\xbe"
                      "\xe0\xa4\xac,PB\n"  // पंजाब
                      "03,\xe0\xa8\xaa\xe0\xa9\xb0\xe0\xa8\x9c\xe0\xa8\xbe"
                      "\xe0\xa8\xac,PB\n"  // ਪੰਜਾਬ
                      "99,123 -,ZZ\n"
                      "27,Maharashtra,MH\n");
    struct Case {
        QString name;
        std::optional<QString> code;
    };
    // A name has to match as a whole: the Punjabi state name without its last letter finds
    // nothing, though the file holds the longer text.
    const Case cases[] = {
        {u"पंजाब"_s, u"PB"_s},     {u" पंजाब "_s, u"PB"_s},        {u"ਪੰਜਾਬ"_s, u"PB"_s},
        {u"पंजा"_s, std::nullopt}, {u"महाराष्ट्र"_s, std::nullopt}, {u"日本"_s, std::nullopt},
        {u"123"_s, std::nullopt}, {u"-"_s, std::nullopt},        {u"maharashtra"_s, u"MH"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateAlphaCodeMapper::instance().getAlphaCode(c.name), c.code)
            << c.name.toStdString();
    EXPECT_EQ(StateAlphaCodeMapper::_normalize(u"पंजाब"_s), u"पंजाब"_s);
    EXPECT_EQ(StateAlphaCodeMapper::_normalize(u"१२३ ।"_s), QString());  // digits and danda
}

TEST(StateAlphaCodeMapper, ReadsTheFileOnceAndOnlyForANonBlankName) {
    test::DbTestEnv env;
    env.removeDataFile(u"state_master.csv"_s);
    // The file is missing here. Had the blank name set off the single read, the Gujarat row
    // written next would not be found.
    EXPECT_EQ(StateAlphaCodeMapper::instance().getAlphaCode(u"   "_s), std::nullopt);
    env.writeDataFile(u"state_master.csv"_s, "code,name,alpha\n24,Gujarat,GJ\n");
    EXPECT_EQ(StateAlphaCodeMapper::instance().getAlphaCode(u"Gujarat"_s), u"GJ"_s);
    env.removeDataFile(u"state_master.csv"_s);
    // With the file gone again, this answer can only come from the rows kept by the previous
    // lookup.
    EXPECT_EQ(StateAlphaCodeMapper::instance().getAlphaCode(u"Gujarat"_s), u"GJ"_s);
}

TEST(HsnSacModel, KeepsCodeDescriptionAndRateAndChecksTheOtherColumns) {
    const QVariantMap row = {{u"hsn_cd"_s, u"0401"_s},
                             {u"hsn_description"_s, u"Milk"_s},
                             {u"gst_rate"_s, 18.0},
                             {u"is_dynamic"_s, QVariant()},
                             {u"uqc_code"_s, u"LTR"_s},
                             {u"keywords"_s, QVariant()},
                             {u"business_category"_s, u"Dairy"_s},
                             {u"remarks"_s, QVariant()}};
    const HsnSacModel m = HsnSacModel::fromMap(row);
    EXPECT_EQ(m.hsnCd, u"0401"_s);
    EXPECT_EQ(m.hsnDescription, u"Milk"_s);
    EXPECT_EQ(m.gstRate, 18.0);

    QVariantMap integerRate = row;
    // A whole-number rate is widened to 18.0, while the text "18" is refused below.
    integerRate[u"gst_rate"_s] = QVariant::fromValue<qint64>(18);
    EXPECT_EQ(HsnSacModel::fromMap(integerRate).gstRate, 18.0);

    struct Bad {
        const char* column;
        QVariant value;
    };
    // A number in a text column is refused, not converted: 401 could not give back the leading
    // zero of "0401". Null is allowed for the dynamic flag, keywords and remarks, as the good row
    // shows, but not for the unit or the description.
    const Bad bad[] = {
        {"hsn_cd", QVariant::fromValue<qint64>(401)},
        {"gst_rate", u"18"_s},
        {"is_dynamic", 1.5},
        {"uqc_code", QVariant()},
        {"keywords", QVariant::fromValue<qint64>(3)},
        {"hsn_description", QVariant()},
    };
    for (const Bad& b : bad) {
        // A new copy for each case keeps a single fault in the row, so the exception can only come
        // from the named column.
        QVariantMap broken = row;
        broken[QString::fromUtf8(b.column)] = b.value;
        EXPECT_THROW(HsnSacModel::fromMap(broken), DataError) << b.column;
    }
}
