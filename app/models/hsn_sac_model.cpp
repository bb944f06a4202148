/*
 * Builds an HSN/SAC entry from a database row after checking the type of each column it knows,
 * including some that the model does not keep.
 */
#include "hsn_sac_model.h"

#include "utils/data_error.h"

namespace orvanta {

namespace {

enum class Kind { Text, Number, Integer };

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// A whole number counts as both Number and Integer, a real only as Number: a gst_rate of 18 or
// 18.0 passes, an is_dynamic of 1.0 does not.
bool hasKind(const QVariant& v, Kind kind) {
    if (isNull(v)) return false;
    switch (v.typeId()) {
        case QMetaType::QString:
            return kind == Kind::Text;
        case QMetaType::Int:
        case QMetaType::LongLong:
            return kind == Kind::Number || kind == Kind::Integer;
        case QMetaType::Double:
            return kind == Kind::Number;
        default:
            return false;
    }
}

void require(const QVariantMap& row, const char* column, Kind kind, bool nullable) {
    // A missing column gives an invalid QVariant, which counts as null, so it raises for a
    // required column and passes for a nullable one.
    const QVariant v = row.value(QString::fromUtf8(column));
    if ((nullable && isNull(v)) || hasKind(v, kind)) return;
    throw DataError(QStringLiteral("hsn_sac_master row with an unexpected ") +
                    QString::fromUtf8(column));
}

}  // namespace

HsnSacModel HsnSacModel::fromMap(const QVariantMap& row) {
    require(row, "hsn_cd", Kind::Text, false);
    require(row, "hsn_description", Kind::Text, false);
    require(row, "gst_rate", Kind::Number, false);
    require(row, "is_dynamic", Kind::Integer, true);
    require(row, "uqc_code", Kind::Text, false);
    require(row, "keywords", Kind::Text, true);
    require(row, "business_category", Kind::Text, true);
    require(row, "remarks", Kind::Text, true);
    HsnSacModel m;
    m.hsnCd = row.value(QStringLiteral("hsn_cd")).toString();
    m.hsnDescription = row.value(QStringLiteral("hsn_description")).toString();
    m.gstRate = row.value(QStringLiteral("gst_rate")).toDouble();
    return m;
}

}  // namespace orvanta
