/*
 * Turns a bill series into a JSON object and back. Reading goes key by key through three helpers
 * that replace an absent or mistyped value with a default, so one bad field does not cost the
 * whole series. Writing puts out every field under the same key names, so a key changed on one
 * side has to change on the other too.
 */
#include "bill_series.h"

#include <cmath>
#include <limits>

namespace orvanta {

namespace {

QString textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

bool flagOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// The text "7" reads as 1, since only a JSON number counts; 3.9 reads as 3 and -2.5 as -2, cut
// towards zero.
qint64 numberOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return 1;
    if (it->is_number_integer()) return it->get<qint64>();
    const double value = std::trunc(it->get<double>());
    // A value no whole number can hold reads like any other unreadable one.
    if (!std::isfinite(value) || std::abs(value) >= 9.0e18) return 1;
    // Casting a double outside the range of qint64 is undefined, so the limit above stays a little
    // under 2^63, about 9.22e18.
    return static_cast<qint64>(value);
}

}  // namespace

BillSeries BillSeries::fromJson(const Json& o) {
    BillSeries s;
    s.id = textOf(o, "id");
    s.name = textOf(o, "name");
    s.street = textOf(o, "street");
    s.area = textOf(o, "area");
    s.district = textOf(o, "district");
    s.pincode = textOf(o, "pincode");
    s.mobile = textOf(o, "mobile");
    s.email = textOf(o, "email");
    s.logoPath = textOf(o, "logoPath");
    s.bankName = textOf(o, "bankName");
    s.accountNo = textOf(o, "accountNo");
    s.ifsc = textOf(o, "ifsc");
    s.branch = textOf(o, "branch");
    s.isJobWorker = flagOf(o, "isJobWorker");
    s.terms = textOf(o, "terms");
    s.ownNumbering = flagOf(o, "ownNumbering");
    s.prefix = textOf(o, "prefix");
    s.nextNumber = numberOf(o, "nextNumber");
    return s;
}

// An empty text is still written, as "", and reads back equal to the original.
Json BillSeries::toJson() const {
    const auto t = [](const QString& v) { return v.toStdString(); };
    Json o = Json::object();
    o["id"] = t(id);
    o["name"] = t(name);
    o["street"] = t(street);
    o["area"] = t(area);
    o["district"] = t(district);
    o["pincode"] = t(pincode);
    o["mobile"] = t(mobile);
    o["email"] = t(email);
    o["logoPath"] = t(logoPath);
    o["bankName"] = t(bankName);
    o["accountNo"] = t(accountNo);
    o["ifsc"] = t(ifsc);
    o["branch"] = t(branch);
    o["isJobWorker"] = isJobWorker;
    o["terms"] = t(terms);
    o["ownNumbering"] = ownNumbering;
    o["prefix"] = t(prefix);
    o["nextNumber"] = nextNumber;
    return o;
}

}  // namespace orvanta
