#pragma once
// One row of the HSN/SAC master (hsn_sac_master) as the item master's code search reads it.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace orvanta {

class HsnSacModel {
public:
    QString hsnCd;
    QString hsnDescription;
    double gstRate = 0.0;

    // From a row as column name -> value. The kept columns are hsn_cd, hsn_description (text)
    // and gst_rate (integer or real); is_dynamic must be an integer or null, uqc_code text,
    // keywords, business_category and remarks text or null.
    // RAISES DataError naming the first column of another type.
    static HsnSacModel fromMap(const QVariantMap& row);
};

}  // namespace orvanta
