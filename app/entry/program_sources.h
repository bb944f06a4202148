#pragma once
// What the program hands its item bills' states: DatabaseHelper's books and the process-wide
// preferences and drive, each asked on every call, and the maker of the deployment settings in
// force when it is called. The one place above the services that asks those instances for a
// screen.
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

const ItemBillSources& programItemBillSources();

}  // namespace orvanta
