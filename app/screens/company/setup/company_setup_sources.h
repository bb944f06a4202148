#pragma once
// What the company set-up is handed: the books it reads and saves the company in, the
// preferences that hold the profile, the drive it links and restores, the PIN-code look-up (the
// bill series pages it opens get these four too), the IFSC look-up, the table of the states'
// two-letter codes, and the selection of the company for the pages opened after it. Each is
// asked on every call and held by none; the program's sources are put together in app/entry/.
#include <QtCore/QString>

#include <functional>

#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class IfscLookup;
class StateAlphaCodeMapper;

struct CompanySetupSources {
    ItemBillSources common;
    std::function<IfscLookup&()> ifscs;
    std::function<StateAlphaCodeMapper&()> stateCodes;
    // Makes the company the one in force for the rest of the program (the set-up opens it).
    std::function<void(const QString& companyId)> selectCompany;
};

}  // namespace orvanta
