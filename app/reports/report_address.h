#pragma once
// The company's address and contact lines as the report letterheads print them, read from the
// company profile preferences (keys: the company identifier, "_" and the field name; a missing
// text reads as empty, a missing switch as off).
#include <QtCore/QString>

namespace orvanta {

class PreferenceStore;

struct ReportContact {
    QString mobile;  // as stored
    QString email;   // as stored
    QString msme;    // as stored when the switch "show_msme_number" is on, else empty
};

class ReportAddress {
  public:
    // Up to two lines joined by a line break, blank lines dropped: the street; then the area and
    // the state joined by ", ", followed by "-" and the PIN code when there is one ("Civil
    // Lines, Punjab-141001"; a PIN code alone "-141001"). Every part is trimmed.
    static QString lines(const QString& street, const QString& area, const QString& state,
                         const QString& pincode);
    // The company's profile text `field` ("name", "gstin", ...), empty when none is stored.
    // RAISES DataError when the preferences cannot be read.
    static QString text(PreferenceStore& prefs, const QString& companyId, const char* field);
    // lines() of the company's "street", "area", "state" and "pincode".
    // RAISES DataError when the preferences cannot be read.
    static QString block(PreferenceStore& prefs, const QString& companyId);
    // The company's "mobile", "email" and, under "show_msme_number", "msme".
    // RAISES DataError when the preferences cannot be read.
    static ReportContact contact(PreferenceStore& prefs, const QString& companyId);
};

}  // namespace orvanta
