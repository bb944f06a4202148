/*
 * Asks for the details of a tax deposit and returns them to a waiting coroutine. The constructor
 * fills the fields from a stored row where there is one; ask() opens the dialog and suspends until
 * it finishes. Saving goes through the shared challan check, and only a pass accepts the dialog,
 * after which ask() reads entry() and schedules the dialog for deletion.
 */
#include "vouchers/bank/tds_challan_dialog.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "language/app_strings.h"
#include "vouchers/bank/payment_tds.h"

namespace orvanta {

namespace {

// A length of 7 gives the pattern [0-9]{0,7}, so a short or empty number can be typed and left;
// whether it is complete is decided in save(). The input hint merely suggests a digit keyboard,
// while the validator is what refuses other characters. The field owns its validator as parent.
QLineEdit* digitsField(QWidget* parent, int length, const char* name, const QString& text) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setMaxLength(length);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(length)), field));
    return field;
}

}  // namespace

TdsChallanDialog::TdsChallanDialog(const std::optional<QVariantMap>& existing,
                                   const QDate& voucherDate, const QDate& today, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("tdsChallanDialog"));
    setWindowTitle(AppStrings::of(QStringLiteral("tds_challan_title")));
    // Gives an empty string both without a stored row and for a column the row lacks, so the
    // callers need no test of their own.
    const auto value = [&](const char* column) {
        return existing ? existing->value(QString::fromUtf8(column)).toString() : QString();
    };
    bsr_ = digitsField(this, 7, "bsr", value("bsr_code"));
    no_ = digitsField(this, 5, "challanNo", value("challan_no"));
    date_ = new QDateEdit(this);
    date_->setObjectName(QStringLiteral("challanDate"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // The range is set before the date, so the date chosen below is held within it.
    date_->setDateRange(PaymentTds::pickerFirst(), PaymentTds::pickerLast(today));
    // Missing or unreadable text gives an invalid QDate, and the voucher date is taken instead. A
    // stored 2024-05-07 is displayed as 07-05-2024.
    const QDate stored = QDate::fromString(value("challan_date"), QStringLiteral("yyyy-MM-dd"));
    date_->setDate(stored.isValid() ? stored : voucherDate);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("error"));
    error_->setStyleSheet(QStringLiteral("color: #C62828;"));
    error_->hide();

    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    auto* form = new QFormLayout;
    form->addRow(AppStrings::of(QStringLiteral("tds_challan_bsr")), bsr_);
    form->addRow(AppStrings::of(QStringLiteral("tds_challan_no")), no_);
    form->addRow(AppStrings::of(QStringLiteral("tds_challan_date")), date_);

    auto* later = new QPushButton(AppStrings::of(QStringLiteral("tds_challan_later")), this);
    later->setObjectName(QStringLiteral("later"));
    // Without this, the button would become the default whenever it has the focus, and Enter would
    // no longer mean save.
    later->setAutoDefault(false);
    auto* saveButton = new QPushButton(AppStrings::of(QStringLiteral("tds_challan_save")), this);
    saveButton->setObjectName(QStringLiteral("save"));
    saveButton->setDefault(true);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &TdsChallanDialog::save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(saveButton);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(title);
    outer->addLayout(form);
    outer->addWidget(error_);
    outer->addLayout(buttons);
    setMinimumWidth(420);
    bsr_->setFocus();
}

ChallanEntry TdsChallanDialog::entry() const {
    return {bsr_->text().trimmed(), no_->text().trimmed(), date_->date()};
}

// accept() emits finished, which resumes ask(). On a failed check nothing is emitted, so ask()
// keeps waiting while the user corrects the fields.
void TdsChallanDialog::save() {
    if (const auto error = PaymentTds::checkChallan(bsr_->text(), no_->text())) {
        error_->setText(AppStrings::of(*error));
        error_->show();
        return;
    }
    accept();
}

QCoro::Task<std::optional<ChallanEntry>> TdsChallanDialog::ask(QWidget* parent,
                                                               std::optional<QVariantMap> existing,
                                                               QDate voucherDate, QDate today) {
    // The parent owns the dialog and may delete it during the wait. The QPointer then turns null,
    // which is why it is tested before the entry is read.
    QPointer<TdsChallanDialog> dialog(new TdsChallanDialog(existing, voucherDate, today, parent));
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<ChallanEntry> entry;
    if (dialog) {
        if (result == QDialog::Accepted) entry = dialog->entry();
        // The coroutine can be resumed from within the dialog's own finished signal, so deletion
        // is left to the event loop; a direct delete would destroy the sender while it is still
        // emitting.
        dialog->deleteLater();
    }
    co_return entry;
}

}  // namespace orvanta
