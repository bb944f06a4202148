#pragma once
// The dialogs of the screens that the voucher screens ask for (the company's own password
// check, the changes made in closed years), given to the voucher screens' dialogs here, where
// the program is put together, so that the voucher screens need not include the screens.
namespace orvanta {

void installScreenDialogs();

}  // namespace orvanta
