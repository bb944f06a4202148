#pragma once
// The letterhead a bill or note was printed with, read back from its company snapshot over the
// profile's: every text the snapshot holds replaces the letterhead's field of the same name
// (the GSTIN goes to `gstin`); the logo, bank details and terms likewise. Shared by the states
// that view a saved purchase bill, credit note or debit note.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <string>

#include "utils/json.h"

namespace orvanta::CompanySnapshotFields {

// The text at `key`, or "" when it is missing or not a text.
inline QString textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

// REQUIRES: `company` is an object (callers test it).
template <class Letterhead>
void apply(const Json& company, Letterhead& s, QString& gstin) {
    const auto take = [&](const char* key, QString& field) {
        if (company.contains(key) && company[key].is_string()) field = textAt(company, key);
    };
    take("name", s._companyName);
    take("address", s._companyAddress);
    take("gstin", gstin);
    take("msme", s._companyMsme);
    take("phone", s._companyPhone);
    take("email", s._companyEmail);
    take("upiId", s._companyUpiId);
    if (company.contains("logoPath")) {
        const QString logo = textAt(company, "logoPath");
        s._companyLogoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
    }
    if (company.contains("bankDetails") && company["bankDetails"].is_object()) {
        s._companyBankDetails.clear();
        for (const auto& [key, value] : company["bankDetails"].items())
            if (value.is_string())
                s._companyBankDetails.emplace_back(
                    QString::fromStdString(key),
                    QString::fromStdString(value.template get<std::string>()));
    }
    if (company.contains("termsAndConditions") && company["termsAndConditions"].is_array()) {
        s._companyTermsAndConditions.clear();
        for (const Json& line : company["termsAndConditions"])
            if (line.is_string())
                s._companyTermsAndConditions << QString::fromStdString(line.get<std::string>());
    }
}

}  // namespace orvanta::CompanySnapshotFields
