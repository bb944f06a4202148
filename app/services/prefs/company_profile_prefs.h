#pragma once
// The company profile as the set-up screen leaves it in the preferences ("<companyId>_name",
// "<companyId>_street", …): what the item bills print in their letterhead. A text that is
// absent reads as empty; the flags read as their defaults.
#include <QtCore/QString>

namespace orvanta {

class PreferenceStore;

struct CompanyProfilePrefs {
    QString name;
    QString street;
    QString area;
    QString district;
    QString state;
    QString pincode;
    QString gstin;
    QString pan;
    QString mobile;
    QString email;
    QString msme;  // as stored; whether it prints is showMsme
    QString bankName;
    QString branch;
    QString accountNo;
    QString ifsc;
    QString upiId;      // as stored; whether it prints is the bill's rule
    QString billTerms;  // lines separated by line feeds
    QString logoPath;
    bool showMsme = false;     // "_show_msme_number", default off
    bool showBank = true;      // "_show_bank_details", default on
    bool showUpi = false;      // "_show_upi_setup", default off
    bool isJobWorker = false;  // "_is_job_worker", default off

    // The profile of `companyId`. RAISES DataError when the preferences cannot be read.
    static CompanyProfilePrefs read(const QString& companyId);
    // The same from `prefs`.
    static CompanyProfilePrefs read(const PreferenceStore& prefs, const QString& companyId);
};

}  // namespace orvanta
