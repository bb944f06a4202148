#pragma once
// The control panel: the card layout, or one of its desktop views.
// Not built yet: a placeholder that shows its title and arguments.
#include <optional>

#include "screens/control_panel_desktop_view.h"
#include "screens/placeholder_screen.h"

namespace orvanta {

class ControlPanelScreen final : public PlaceholderScreen {
  public:
    // No view: the card layout (the "/control_panel" route).
    explicit ControlPanelScreen(std::optional<ControlPanelDesktopView> desktopView = std::nullopt,
                                QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("dsk_nav_control"),
                            {arg("desktopView", viewName(desktopView))}, parent),
          desktopView_(desktopView) {
        setObjectName(QStringLiteral("controlPanelScreen"));
    }

    std::optional<ControlPanelDesktopView> desktopView() const { return desktopView_; }

    static QString viewName(std::optional<ControlPanelDesktopView> view) {
        if (!view) return QString();
        switch (*view) {
            case ControlPanelDesktopView::openCompany:
                return QStringLiteral("openCompany");
            case ControlPanelDesktopView::editCompany:
                return QStringLiteral("editCompany");
            case ControlPanelDesktopView::deleteCompany:
                return QStringLiteral("deleteCompany");
            case ControlPanelDesktopView::backup:
                return QStringLiteral("backup");
        }
        return QString();
    }

  private:
    std::optional<ControlPanelDesktopView> desktopView_;
};

}  // namespace orvanta
