/*
 * Shows one account's balance as coloured text, or a progress indicator when the read gives no
 * value. showFor() remembers the account and date and calls read() only on a change, while
 * reload() repeats the read for the remembered pair. After construction, read() alone decides
 * which of the two child widgets is visible.
 */
#include "vouchers/bank/account_balance_line.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include "language/app_strings.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

AccountBalanceLine::AccountBalanceLine(QString companyId, QString labelKey, QWidget* parent)
    : QWidget(parent), companyId_(std::move(companyId)), labelKey_(std::move(labelKey)) {
    setObjectName(QStringLiteral("accountBalanceLine"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("balance"));
    // A narrow panel (the Voucher Info.) breaks the line rather than cutting it.
    text_->setWordWrap(true);
    busy_ = new CircularProgressIndicator(14, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_);
    row->addWidget(busy_);
    row->addStretch();
    text_->hide();
    busy_->hide();
}

void AccountBalanceLine::showFor(const QString& accountCode, const QDateTime& voucherDate) {
    // Only the day counts, not the time. The reads_ test lets the first call through even if it
    // matches the initial empty fields.
    if (accountCode == account_ && voucherDate.date() == date_.date() && reads_ > 0) return;
    account_ = accountCode;
    date_ = voucherDate;
    read();
}

void AccountBalanceLine::reload() {
    read();
}

void AccountBalanceLine::read() {
    ++reads_;
    if (account_.trimmed().isEmpty()) {
        text_->hide();
        busy_->hide();
        return;
    }
    const auto balance = BillWiseAllocation::readBalance(account_, companyId_, date_);
    text_->setVisible(balance.has_value());
    busy_->setVisible(!balance.has_value());
    // Without a value the indicator stays until a later read; nothing here retries on its own.
    if (!balance) return;
    text_->setText(BillWiseAllocation::balanceText(AppStrings::of(labelKey_), *balance));
    // A balance of exactly zero is not a credit, so it is drawn in red.
    const bool credit = money::toPaise(*balance) < 0;
    text_->setStyleSheet(credit ? QStringLiteral("color: #2E7D32; font-weight: 600;")
                                : QStringLiteral("color: #C62828; font-weight: 600;"));
}

}  // namespace orvanta
