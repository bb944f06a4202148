#pragma once
#include <QtCore/QString>

#include "services/prefs/preference_store.h"

namespace orvanta {

// The global preference "active_company_id": the company open in this window. Written when a
// company is opened or restored, removed when it is closed.
class ActiveCompany {
public:
    static constexpr const char* kIdKey = "active_company_id";

    // The open company's identifier; empty when none is open (key absent, empty or not text).
    static QString id(const PreferenceStore& prefs = PreferenceStore::instance());
    static void setId(const QString& companyId,
                      PreferenceStore& prefs = PreferenceStore::instance());
    static void clear(PreferenceStore& prefs = PreferenceStore::instance());
};

}  // namespace orvanta
