#pragma once
// The six sections of the desktop home shell's side panel, in panel order.
namespace orvanta {

enum class DesktopSection { company, controlPanel, transactions, reports, eServices, help };

inline constexpr DesktopSection kDesktopSections[] = {
    DesktopSection::company, DesktopSection::controlPanel, DesktopSection::transactions,
    DesktopSection::reports, DesktopSection::eServices,    DesktopSection::help};

}  // namespace orvanta
