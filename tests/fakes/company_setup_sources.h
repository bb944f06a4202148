#pragma once
// What a test hands the company set-up: the process's own sources (for a test that sets the
// process up: a data root, a selected company), or a company of the test's own with an IFSC
// look-up and a table of Punjab's state code of its own and a selection it only records.
#include <QtCore/QStringList>

#include "fakes/item_bill_books.h"
#include "fakes/own_company.h"
#include "screens/company/setup/company_setup_sources.h"
#include "services/db/database_helper.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/master_data/state_alpha_code_mapper.h"

namespace orvanta::test {

inline CompanySetupSources processCompanySetupSources() {
    return {processSources(), []() -> IfscLookup& { return IfscLookup::instance(); },
            []() -> StateAlphaCodeMapper& { return StateAlphaCodeMapper::instance(); },
            [](const QString& companyId) { DatabaseHelper::instance().selectCompany(companyId); }};
}

struct OwnCompanySetup : OwnCompany {
    CompanySetupSources setupSources() {
        return {sources->sources(), [this]() -> IfscLookup& { return ifscs; },
                [this]() -> StateAlphaCodeMapper& { return stateCodes; },
                [this](const QString& companyId) { selected << companyId; }};
    }
    IfscLookup ifscs;
    StateAlphaCodeMapper stateCodes{StateAlphaCodeMapper::parse(
        QStringLiteral("state_code,state_name,alpha_code\n03,Punjab,PB\n"))};
    QStringList selected;  // the companies the set-up asked to be put in force
};

}  // namespace orvanta::test
