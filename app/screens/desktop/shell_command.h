#pragma once
// What a menu entry or a hotkey of the desktop home shell asks the shell to do. Plain data, so
// that the menus and key tables can be read and tested without widgets.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "models/e_service_type.h"
#include "screens/desktop/desktop_section.h"

namespace orvanta {

struct TxnTypeTile;

// Pages the shell builds itself (not through the route table).
enum class ShellPage {
    none,
    controlPanelOpenCompany,
    controlPanelEditCompany,
    controlPanelDeleteCompany,
    controlPanelBackup,
    chequePrinting,
    voucherList,  // of `tile`
    buyAsset,
    sellAsset,
    depreciationSchedule,
    manual,
    keyboardHelp,
    systemInfo,
    masterImport,
};

struct ShellCommand {
    enum class Kind {
        openNamed,   // `route` with `argument` in `section`
        openPage,    // `page` in `section`
        addVoucher,  // a new voucher of `tile`
        addCompany,
        editOpenCompany,
        closeCompany,
        exitApp,
        openEService,       // `eService`
        editEServiceLogin,  // `eService`
        showMenu,           // the flyout of `section`
        changeFinancialYear,
        openCalculator,
        openCompanyList,
    };

    Kind kind = Kind::openNamed;
    DesktopSection section = DesktopSection::company;
    QString route;
    QVariant argument;
    ShellPage page = ShellPage::none;
    const TxnTypeTile* tile = nullptr;
    EServiceType eService = EServiceType::gst;

    bool operator==(const ShellCommand& o) const {
        return kind == o.kind && section == o.section && route == o.route &&
               argument == o.argument && page == o.page && tile == o.tile && eService == o.eService;
    }
};

}  // namespace orvanta
