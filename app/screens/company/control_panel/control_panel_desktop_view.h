#pragma once
// The views of the control panel that the desktop home shell opens directly.
namespace orvanta {

enum class ControlPanelDesktopView { openCompany, editCompany, deleteCompany, backup };

}  // namespace orvanta
