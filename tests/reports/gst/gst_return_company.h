#pragma once
// The company of the GST return screens' tests: the March 2025 sales and the 2024-25 purchases
// of the return engines' tests, the code descriptions the GSTR-9 file names, and the company
// profile "Shree Ganesh & Sons, Ludhiana" with its GSTIN and address.
#include <QtCore/QString>

#include <utility>

#include "services/prefs/preference_store.h"
#include "services/tax/gst_books.h"

namespace orvanta::test {

inline const QString kGstReturnGstin = QStringLiteral("03ABCDE1234F1Z5");

inline void writeGstReturnProfile(const QString& companyId) {
    PreferenceStore& prefs = PreferenceStore::instance();
    for (const auto& [field, value] :
         {std::pair{"_name", "Shree Ganesh & Sons, Ludhiana"}, std::pair{"_gstin", "03ABCDE1234F1Z5"},
          std::pair{"_street", "12 Mall Rd"}, std::pair{"_area", "Civil Lines"},
          std::pair{"_state", "Punjab"}, std::pair{"_pincode", "141001"}})
        prefs.setString(companyId + QLatin1String(field), QString::fromUtf8(value));
}

inline void writeGstReturnBooks(GstBooks& books) {
    writeMarchBills(books);
    writeYearPurchases(books);
    for (const auto& [code, description] :
         {std::pair{"1001", "Wheat and meslin"}, std::pair{"8471", "Computers"},
          std::pair{"8523", "Recorded media"}})
        books.db().execute(QStringLiteral("INSERT OR REPLACE INTO hsn_sac_master (hsn_cd, "
                                          "hsn_description, gst_rate, uqc_code) VALUES (?, ?, 18, "
                                          "'NOS')"),
                           {QString::fromLatin1(code), QString::fromLatin1(description)});
}

}  // namespace orvanta::test
