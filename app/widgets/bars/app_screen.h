#pragma once
// Which screen an app bar belongs to, as its SmartNavigation is told.
namespace orvanta {

enum class AppScreen {
    welcome,
    reports,
    ledger,
    sales,
    purchase,
    payment,
    receipt,
    creditNote,
    debitNote
};

}  // namespace orvanta
