#pragma once
// The open company as the desktop home shell shows it. Every field is text and never absent
// (empty when its source holds nothing). A new record is made on every load, so screens compare
// records by identity (the shared pointer) to see a reload.
#include <QtCore/QString>

#include <memory>

namespace orvanta {

struct OpenCompanyInfo {
    QString companyId;       // "active_company_id"
    QString name;            // "active_company_name", else "<companyId>_name"
    QString pan;             // "<companyId>_pan"
    QString proprietorName;  // "<companyId>_proprietor_name"
    QString userName;        // the company's security user; empty without a password
};

using OpenCompanyRecord = std::shared_ptr<const OpenCompanyInfo>;

}  // namespace orvanta
