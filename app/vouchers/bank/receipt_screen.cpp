/*
 * Fits the shared bank voucher screen to receipts: a set of text keys, colours and switches for
 * the base class, plus the question asked when an instrument number is already in use. The
 * constructor first completes the hooks, filling what the caller left empty, and then hands them
 * to setUpState together with state_, through which the accessors reach the voucher. When a save
 * finds the number taken, the state calls the hook, which shows the dialog and passes its answer
 * back.
 */
#include "vouchers/bank/receipt_screen.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "language/app_strings.h"
#include "theme/app_colors.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"

namespace orvanta {

namespace {

BankVoucherScreen::Kind receiptKind() {
    BankVoucherScreen::Kind k;
    k.voucherType = QStringLiteral("RECEIPT");
    k.titleKey = QStringLiteral("receipt_title");
    k.viewTitleKey = QStringLiteral("receipt_title_view");
    k.viewNoticeKey = QStringLiteral("receipt_view_mode_notice");
    k.balanceLabelKey = QStringLiteral("receipt_balance_label");
    k.saveText = QStringLiteral("SAVE RECEIPT");
    k.barColor = AppColors::receiptBar;
    k.saveColor = 0xFF1A237E;  // navy
    k.appScreen = AppScreen::receipt;
    k.bankNameField = true;
    return k;
}

}  // namespace

ReceiptScreen::ReceiptScreen(ItemBillSources sources, QString companyId, QString mode,
                             std::optional<int> voucherId, QWidget* parent)
    : ReceiptScreen(std::move(sources), std::move(companyId), std::move(mode), voucherId,
                    ReceiptScreenHooks{}, parent) {}

ReceiptScreen::ReceiptScreen(ItemBillSources sources, QString companyId, QString mode,
                             std::optional<int> voucherId, ReceiptScreenHooks hooks,
                             QWidget* parent)
    : BankVoucherScreen(receiptKind(), parent), voucherId_(voucherId) {
    setObjectName(QStringLiteral("receiptScreen"));
    hooks.common = withScreenDialogs(std::move(hooks.common));
    if (!hooks.askReuseNumber) {
        // The hook can outlive the screen, so it holds a QPointer, which turns null when the
        // widget is destroyed; the answer is then false and the save stops. A plain `this` would
        // dangle.
        const QPointer<ReceiptScreen> self(this);
        hooks.askReuseNumber = [self]() -> QCoro::Task<bool> {
            if (!self) co_return false;
            auto asking = awaitDialog(reuseNumberDialog(self));
            co_return co_await std::move(asking);
        };
    }
    // Comes last because it moves the hooks away, so they must be complete by now. state_ is null
    // up to this point, and companyId(), mode() and state() dereference it without a test.
    setUpState(state_, std::move(sources), std::move(companyId), mode, voucherId, std::move(hooks));
}

std::unique_ptr<QDialog> ReceiptScreen::reuseNumberDialog(QWidget* parent) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName(QStringLiteral("receiptReuseNumber"));
    dialog->setWindowTitle(uiText("receipt_duplicate_cheque_title"));
    dialog->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(dialog.get());
    auto* title = new QLabel(uiText("receipt_duplicate_cheque_title"), dialog.get());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* body = new QLabel(uiText("receipt_duplicate_cheque_body"), dialog.get());
    body->setWordWrap(true);
    column->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(uiText("receipt_cancel_button"), dialog.get());
    cancel->setObjectName(QStringLiteral("reuseCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);
    auto* yes = new QPushButton(uiText("receipt_proceed_anyway"), dialog.get());
    yes->setObjectName(QStringLiteral("reuseYes"));
    QObject::connect(yes, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(yes);
    column->addLayout(row);
    // Enter rejects as long as the focus has not moved to the other button, the same result as
    // Escape.
    cancel->setDefault(true);
    return dialog;
}

void ReceiptScreen::addViewButtons(QVBoxLayout* body) {
    addCancelButton(body, uiText("receipt_cancel_voucher_button"), "receiptCancelVoucher");
}

}  // namespace orvanta
