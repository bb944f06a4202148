/*
 * Draws the payment voucher on top of the shared bank voucher screen and ties its widgets to
 * PaymentScreenState. The constructor fills the hooks that were left empty and hands them to the
 * state, which then calls back through them for dialogs, printing and the browser. Clicks go to
 * the state, and refreshOwn reads the state back to decide what is shown. It uses the TDS section
 * without testing it, so addSections has to run before the first refresh.
 */
#include "vouchers/bank/payment_screen.h"

#include <QtCore/QDebug>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

#include "language/app_strings.h"
#include "platform/launcher.h"
#include "theme/app_colors.h"
#include "utils/clock.h"
#include "vouchers/bank/payment_screen_dialogs.h"
#include "vouchers/bank/tds_challan_dialog.h"
#include "vouchers/bank/tds_month_section.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"

namespace orvanta {

namespace {

// A local static is built on first use, so a printer can be set at start-up whatever the order in
// which other globals are built. All payment screens share this one.
PaymentScreen::ChequePrinter& chequePrinter() {
    static PaymentScreen::ChequePrinter printer;
    return printer;
}

BankVoucherScreen::Kind paymentKind() {
    BankVoucherScreen::Kind k;
    k.voucherType = QStringLiteral("PAYMENT");
    k.titleKey = QStringLiteral("payment_title");
    k.viewTitleKey = QStringLiteral("payment_title_view");
    k.viewNoticeKey = QStringLiteral("payment_view_mode_notice");
    k.balanceLabelKey = QStringLiteral("payment_balance_label");
    // Qt takes a single & in button text as the mark of a shortcut key, so it is doubled to show
    // one.
    k.saveText = QStringLiteral("SAVE && PRINT PAYMENT");
    k.barColor = AppColors::paymentBar;
    k.saveColor = AppColors::paymentBar;
    k.appScreen = AppScreen::payment;
    return k;
}

}  // namespace

void PaymentScreen::setChequePrinter(ChequePrinter printer) {
    chequePrinter() = std::move(printer);
}

PaymentScreen::PaymentScreen(ItemBillSources sources, QString companyId, QString mode,
                             std::optional<int> voucherId, QWidget* parent)
    : PaymentScreen(std::move(sources), std::move(companyId), std::move(mode), voucherId,
                    PaymentScreenHooks{}, parent) {}

PaymentScreen::PaymentScreen(ItemBillSources sources, QString companyId, QString mode,
                             std::optional<int> voucherId, PaymentScreenHooks hooks,
                             QWidget* parent)
    : BankVoucherScreen(paymentKind(), parent), voucherId_(voucherId) {
    setObjectName(QStringLiteral("paymentScreen"));
    // defaults is called in the body, once the base is built, because it points its hooks at this
    // widget.
    setUpState(state_, std::move(sources), std::move(companyId), mode, voucherId,
               defaults(std::move(hooks)));
}

// Fills only the hooks the caller left empty, so a supplied one is kept. The closures hold a
// QPointer and not this: they are stored in the state, and should one run after the screen is
// destroyed it gets a null parent instead of a dangling one.
PaymentScreenHooks PaymentScreen::defaults(PaymentScreenHooks h) {
    const QPointer<PaymentScreen> self(this);
    h.common = withScreenDialogs(std::move(h.common));
    if (!h.askNextStep)
        h.askNextStep = [self](bool cheque, bool print) {
            return PaymentScreenDialogs::askNextStep(self, cheque, print);
        };
    if (!h.askPayNow)
        h.askPayNow = [self](PayNowOffer offer) {
            return PaymentScreenDialogs::askPayNow(self, std::move(offer), [](const QString& uiText) {
                if (QClipboard* c = QGuiApplication::clipboard()) c->setText(uiText);
            });
        };
    if (!h.openWebAddress)
        h.openWebAddress = [](QUrl url) { return Launcher::openWebAddress(url); };
    if (!h.printCheque)
        h.printCheque = [self](ChequePrintRequest request) -> QCoro::Task<> {
            // The printer is looked up at each request and not when the hooks are filled, so one
            // set after this screen was opened is still used.
            if (!chequePrinter()) {
                qDebug().noquote() << QStringLiteral("Cheque printing is not available yet");
                co_return;
            }
            // A coroutine lambda reaches its captures through the closure object, not through its
            // own frame. self is read here before the suspension; using it after the await would
            // depend on the closure still being alive.
            auto printing = chequePrinter()(self, std::move(request));
            co_await std::move(printing);
        };
    if (!h.askChallan)
        h.askChallan = [self](std::optional<QVariantMap> existing, QDate date) {
            return TdsChallanDialog::ask(self, std::move(existing), date, Clock::today());
        };
    return h;
}

// The section is added for each payment and shown or hidden by refreshOwn, since whether TDS
// applies can change with the party. Choosing a month refills the amount through setTdsMonth.
void PaymentScreen::addSections(QVBoxLayout* form) {
    tdsSection_ = new TdsMonthSection(form->parentWidget());
    tdsSection_->onMonthChosen([this](const QString& month) { state_->setTdsMonth(month); });
    form->addWidget(tdsSection_);
}

// The challan and cheque buttons are kept because refreshOwn shows and hides them; they stay null
// where this was not called. The reprint button is not changed later, so no pointer to it is kept.
void PaymentScreen::addViewButtons(QVBoxLayout* body) {
    QWidget* parent = body->parentWidget();
    challanButton_ =
        wideButton(parent, body, uiText("payment_challan_details_button"), "paymentChallanDetails");
    // The returned task is dropped on purpose: a QCoro task goes on running without its handle.
    // editViewChallan catches and reports the errors of the dialog and the store.
    connect(challanButton_, &QPushButton::clicked, this, [this] { state_->editViewChallan(); });
    auto* reprint = wideButton(parent, body, uiText("payment_reprint_button"), "paymentReprint");
    connect(reprint, &QPushButton::clicked, this, [this] { state_->_reprintVoucher(); });
    chequeButton_ = wideButton(parent, body, uiText("chq_print_cheque"), "paymentPrintCheque");
    connect(chequeButton_, &QPushButton::clicked, this, [this] { state_->_printCheque(); });
    addCancelButton(body, uiText("payment_cancel_voucher_button"), "paymentCancelVoucher");
}

void PaymentScreen::refreshOwn() {
    const PaymentScreenState& st = *state_;
    const bool tds = st._isTdsPayment();
    tdsSection_->setVisible(tds);
    // The challan line is passed only for a viewed payment with stored details; otherwise the
    // section gets nullopt.
    if (tds)
        tdsSection_->show(st.tdsMonthOptions(), st._tdsMonth, PaymentTds::note(st._extraDebitLines),
                          ExtraDebitLines::noteInterest(st._extraDebitLines) > 0,
                          st.isViewMode() && st._viewChallan
                              ? std::optional<QString>(PaymentTds::challanLine(*st._viewChallan))
                              : std::nullopt);
    // Needs the loaded id as well as the details, because editViewChallan returns at once without
    // an id.
    if (challanButton_) challanButton_->setVisible(st._viewChallan && st.loadedVoucherId);
    if (chequeButton_) chequeButton_->setVisible(st._canPrintCheque());
}

std::function<void()> PaymentScreen::printAction() {
    return [this] { state_->_reprintVoucher(); };
}

}  // namespace orvanta
