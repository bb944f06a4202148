/*
 * Holds the table that turns a route name into a page. Each row pairs a name with a function that
 * takes the navigation argument and returns a newly allocated screen. Templates make the rows for
 * reports and vouchers, which differ only in screen type and a few constants; the other rows are
 * written out because their screens take different arguments. The program's sources and the
 * deployment settings are fetched inside those functions, so they are read when a page opens and
 * not when the table is built. The table must be installed before a page is opened by name.
 */
#include "entry/app_routes.h"

#include <QtWidgets/QWidget>

#include <type_traits>

#include "entry/program_company_setup_sources.h"
#include "entry/program_control_panel_sources.h"
#include "entry/program_desktop_sources.h"
#include "entry/program_report_sources.h"
#include "entry/program_sources.h"
#include "navigation/navigator_stack.h"
#include "reports/balancesheet/balance_sheet_screen.h"
#include "reports/bankrec/bank_reconciliation_screen.h"
#include "reports/gst/gst_returns_screen.h"
#include "reports/ledger/ledger_report_screen.h"
#include "reports/outstanding/outstanding_screen.h"
#include "reports/profitloss/profit_loss_screen.h"
#include "reports/reports_screen.h"
#include "reports/tds/tds_report_screen.h"
#include "reports/trialbalance/trial_balance_screen.h"
#include "screens/company/api_screen.h"
#include "screens/company/control_panel/control_panel_screen.h"
#include "screens/company/profile_screen.h"
#include "screens/company/setup/company_setup_screen.h"
#include "screens/company/voucher_numbering_screen.h"
#include "screens/desktop/welcome/transactions_screen.h"
#include "screens/desktop/welcome/welcome_screen.h"
#include "screens/eservices/e_services_screen.h"
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/add_item_screen.h"
#include "services/config/deployment_settings.h"
#include "vouchers/bank/payment_screen.h"
#include "vouchers/bank/receipt_screen.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "vouchers/journal/contra_voucher_screen.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "vouchers/notes/credit_note_screen.h"
#include "vouchers/notes/debit_note_screen.h"
#include "vouchers/purchase/purchase_screen.h"
#include "vouchers/sale/sale_bill_screen.h"

namespace orvanta {

namespace {

// A report; it is handed the program's books, preferences and maker.
template <typename Screen>
AppRoute reportRoute(const char* name) {
    // The name is turned into a QString at once, while the screen is built anew on each opening. A
    // screen used here needs a constructor taking the report sources and a company id. No parent
    // is passed, so the caller has to take charge of the returned widget.
    return {QString::fromLatin1(name), [](const QVariant& argument) -> QWidget* {
                return new Screen(programReportSources(), route_args::companyId(argument));
            }};
}

template <typename Screen>
AppRoute plainRoute(const char* name) {
    return {QString::fromLatin1(name), [](const QVariant&) -> QWidget* { return new Screen(); }};
}

// A voucher's page; an item bill is handed the program's books, preferences, drive and maker.
template <typename Screen>
QWidget* voucherPage(QString companyId, QString mode, std::optional<int> id) {
    // The constructor decides at compile time which form is used, and the branch not taken is not
    // instantiated, so a screen needs only one of the two. The test uses a temporary
    // ItemBillSources: a constructor taking it by non-const reference would fail the test and fall
    // to the shorter form.
    if constexpr (std::is_constructible_v<Screen, ItemBillSources, QString, QString,
                                          std::optional<int>>)
        return new Screen(programItemBillSources(), std::move(companyId), std::move(mode), id);
    else
        return new Screen(std::move(companyId), std::move(mode), id);
}

// A voucher route: the list, the saved voucher read-only, or a new voucher.
template <typename Screen>
AppRoute voucherRoute(const char* name, const char* typeCode, const char* titleKey,
                      QRgb listAccent) {
    // The lambda copies the pointers typeCode and titleKey, not their text, and it lives as long
    // as the static table. Pass string literals here; a pointer into a temporary QByteArray would
    // dangle by the time the page opens. listAccent is a QRgb, 0xAARRGGBB, so the leading FF in
    // the table's values makes the colour opaque.
    return {QString::fromLatin1(name), [=](const QVariant& argument) -> QWidget* {
                const QString companyId = route_args::companyId(argument);
                const QString mode = route_args::mode(argument);
                // The list is decided first because it needs no voucher id; the id is read from
                // the argument only for the single-voucher pages below.
                if (mode == QLatin1String("list")) {
                    // The books pointer is dereferenced just below, so it must be set before a
                    // voucher list is opened.
                    const ItemBillSources& sources = programItemBillSources();
                    // The callback captures companyId by value because it runs long after this
                    // function has returned. It looks up the navigator from the widget it is
                    // given, and when there is none the click does nothing. The pushed page is the
                    // same Screen type as the route's own, so a list opened from "/sales" shows
                    // its vouchers in SaleBillScreen.
                    return new VoucherListScreen(
                        *sources.books, sources.maker, companyId, QString::fromLatin1(typeCode),
                        QString::fromLatin1(titleKey), listAccent,
                        [companyId](QWidget* context, int voucherId) {
                            // A plain page above the list, not a named route.
                            if (NavigatorStack* nav = NavigatorStack::of(context))
                                nav->push(voucherPage<Screen>(companyId, QStringLiteral("view"),
                                                              voucherId));
                        });
                }
                const std::optional<int> id = route_args::voucherId(argument);
                // Only the exact text "view" opens the read-only form. The id is passed on as it
                // was read, possibly empty, so the screen has to cope with a missing one.
                if (mode == QLatin1String("view"))
                    return voucherPage<Screen>(companyId, QStringLiteral("view"), id);
                // Any other mode, an empty one included, lands here as "add". An id in the
                // argument is still handed over, so a mode of "copy" with id 7 gives the screen
                // "add" and 7.
                return voucherPage<Screen>(companyId, QStringLiteral("add"), id);
            }};
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference and the
// address handed to the navigation stay valid. A new page needs a row here, and its screen's
// header included above.
const std::vector<AppRoute>& appRoutes() {
    static const std::vector<AppRoute> routes{
        {QStringLiteral("/api_config"),
         [](const QVariant&) -> QWidget* {
             const DeploymentSettings& deployment = DeploymentSettings::instance();
             return new ApiScreen(programItemBillSources(), deployment.aiKeyPages,
                                  deployment.maker);
         }},
        // The text argument names one of the desktop shell's views; anything else, the cards.
        {QStringLiteral("/control_panel"),
         [](const QVariant& argument) -> QWidget* {
             // The type is checked before toString because QVariant also converts numbers: an
             // argument of 7 would otherwise become the view name "7". With the check, it gives an
             // empty name.
             return new ControlPanelScreen(
                 programControlPanelSources(), DeploymentSettings::instance().maker,
                 ControlPanelScreen::viewNamed(
                     argument.typeId() == QMetaType::QString ? argument.toString() : QString()));
         }},
        {QStringLiteral("/welcome"),
         [](const QVariant&) -> QWidget* { return new WelcomeScreen(programDesktopSources()); }},
        {QStringLiteral("/setup"),
         [](const QVariant& argument) -> QWidget* {
             // The argument goes to the screen as it came, so the screen itself has to tell its
             // possible forms apart.
             return new CompanySetupScreen(programCompanySetupSources(),
                                           DeploymentSettings::instance().gstPortalSearchUrl,
                                           DeploymentSettings::instance().maker, argument);
         }},
        {QStringLiteral("/voucher_numbering"),
         [](const QVariant&) -> QWidget* {
             return new VoucherNumberingScreen(programItemBillSources(),
                                               DeploymentSettings::instance().maker);
         }},
        // The one route that reads only the text form.
        {QStringLiteral("/add_account"),
         [](const QVariant& argument) -> QWidget* {
             // As with the control panel, only a real string is passed on; a map, a number or no
             // argument at all gives an empty text.
             return new AddAccountScreen(
                 programItemBillSources(),
                 argument.typeId() == QMetaType::QString ? argument.toString() : QString());
         }},
        {QStringLiteral("/transaction"),
         [](const QVariant& argument) -> QWidget* {
             return new TransactionsScreen(programDesktopSources(), route_args::companyId(argument),
                                           false);
         }},
        {QStringLiteral("/add_item"),
         [](const QVariant& argument) -> QWidget* {
             return new AddItemScreen(programItemBillSources(), route_args::companyId(argument));
         }},
        voucherRoute<SaleBillScreen>("/sales", "SALE", "vtype_sale", 0xFF2563EB),
        voucherRoute<PurchaseScreen>("/purchase", "PURCHASE", "vtype_purchase", 0xFF1565C0),
        voucherRoute<DebitNoteScreen>("/debit-note", "DEBIT_NOTE", "vtype_debit_note", 0xFFC0392B),
        voucherRoute<CreditNoteScreen>("/credit-note", "CREDIT_NOTE", "vtype_credit_note",
                                       0xFF2563EB),
        voucherRoute<PaymentScreen>("/payment", "PAYMENT", "vtype_payment", 0xFFE08300),
        voucherRoute<ReceiptScreen>("/receipt", "RECEIPT", "vtype_receipt", 0xFF6C3FA8),
        voucherRoute<ContraVoucherScreen>("/contra", "CONTRA", "vtype_contra", 0xFF00796B),
        voucherRoute<JournalVoucherScreen>("/journal", "JOURNAL", "vtype_journal", 0xFF455A64),
        {QStringLiteral("/reports"),
         [](const QVariant& argument) -> QWidget* {
             // Takes only the maker out of the report sources, while the single reports below are
             // handed the whole set.
             return new ReportsScreen(programReportSources().maker,
                                      route_args::companyId(argument));
         }},
        reportRoute<LedgerReportScreen>("/ledger_report"),
        reportRoute<OutstandingScreen>("/outstanding_report"),
        reportRoute<BankReconciliationScreen>("/bank_reconciliation"),
        reportRoute<TrialBalanceScreen>("/trial_balance"),
        reportRoute<ProfitLossScreen>("/profit_loss"),
        reportRoute<BalanceSheetScreen>("/balance_sheet"),
        reportRoute<GstReturnsScreen>("/gst_returns"),
        reportRoute<TdsReportScreen>("/tds_report"),
        {QStringLiteral("/e_services"),
         [](const QVariant& argument) -> QWidget* {
             return new EServicesScreen(programItemBillSources(),
                                        DeploymentSettings::instance().maker,
                                        route_args::companyId(argument));
         }},
        {QStringLiteral("/profile"),
         [](const QVariant&) -> QWidget* { return new ProfileScreen(programDesktopSources()); }},
    };
    return routes;
}

// Hands over the table's address, which is valid for good because the table is static. The call
// also builds the table if nothing has asked for it yet.
void installAppRoutes() { installRouteTable(&appRoutes()); }

}  // namespace orvanta
