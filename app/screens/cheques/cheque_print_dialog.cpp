/*
 * Takes one saved payment to its printed cheque in a single coroutine: load the format, let the
 * user adjust payee and crossing, then hand the data to ChequePdf. The dialog's widgets write
 * straight into the state object, a local of that coroutine, and printData reads it once the
 * dialog is accepted. The calling screen may close during a wait, so the screen and the print
 * dialog are held through QPointer, and a dialog destroyed unanswered counts as rejected.
 */
#include "screens/cheques/cheque_print_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "services/cheques/cheque_format_store.h"
#include "services/prefs/preference_store.h"
#include "theme/app_theme.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {
namespace {

// Tells the end of a dialog: its answer, or Rejected when it was destroyed unanswered (the
// calling screen closed and took the dialog with it).
class DialogEnd final : public QObject {
    Q_OBJECT
  public:
    explicit DialogEnd(QDialog* dialog) {
        // This object is the context of both connections, so they end with it: a dialog deleted
        // after the wait is over reports to nobody.
        connect(dialog, &QDialog::finished, this, &DialogEnd::ended);
        // By the time destroyed is emitted only the QObject part is left, so the dialog is not
        // asked for its result.
        connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT ended(QDialog::Rejected); });
    }
  Q_SIGNALS:
    void ended(int result);
};

QCoro::Task<int> runChequeDialog(QDialog* dialog) {
    // Connected before the dialog opens, so that no answer is missed. open returns at once and the
    // wait leaves the event loop running; deleting the dialog is left to the caller.
    DialogEnd end(dialog);
    dialog->open();
    const int result = co_await qCoro(&end, &DialogEnd::ended);
    co_return result;
}

// The connections hold `state` by reference, so it has to live as long as the user can work in the
// dialog. Date, amount and words are read once here, as only the payee and the crossing can
// change.
QDialog* chequeDialog(QWidget* parent, ChequePrintDialogState& state) {
    auto* d = new QDialog(parent);
    d->setObjectName(QStringLiteral("chequePrintDialog"));
    d->setWindowTitle(uiText("chq_print_cheque"));
    d->setFixedWidth(420);
    auto* column = new QVBoxLayout(d);
    auto* title = new QLabel(uiText("chq_print_cheque"), d);
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.2);
    title->setFont(bold);
    column->addWidget(title);

    auto* payeeLabel = new QLabel(uiText("chq_field_payee"), d);
    auto* payee = new QLineEdit(state.payee(), d);
    payee->setObjectName(QStringLiteral("chequePayeeField"));
    payeeLabel->setBuddy(payee);
    QObject::connect(payee, &QLineEdit::textChanged, d,
                     [&state](const QString& text) { state.setPayee(text); });
    column->addWidget(payeeLabel);
    column->addWidget(payee);

    auto* date = new QLabel(state.dateLine(), d);
    date->setObjectName(QStringLiteral("chequeDateLine"));
    column->addWidget(date);
    auto* amount = new QLabel(state.amountLine(), d);
    amount->setObjectName(QStringLiteral("chequeAmountLine"));
    QFont amountFont = amount->font();
    amountFont.setBold(true);
    amount->setFont(amountFont);
    column->addWidget(amount);
    auto* words = new QLabel(state.wordsLine(), d);
    words->setObjectName(QStringLiteral("chequeWordsLine"));
    words->setWordWrap(true);
    words->setStyleSheet(QStringLiteral("color: #4B5563;"));
    column->addWidget(words);

    auto* crossing = new QCheckBox(uiText("chq_field_ac_payee"), d);
    crossing->setObjectName(QStringLiteral("chequeAcPayee"));
    crossing->setChecked(state.acPayee());
    QObject::connect(crossing, &QCheckBox::toggled, d, [&state](bool on) { state.setAcPayee(on); });
    column->addWidget(crossing);

    // Cancel then Print, in this order on every platform (a button box would order them by the
    // platform's habit).
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(uiButtonText("cancel"), d);
    cancel->setObjectName(QStringLiteral("chequeCancel"));
    // Push buttons in a dialog are auto-default and take Enter while they have the focus; with
    // that off, Print stays the default.
    cancel->setAutoDefault(false);
    auto* print = new QPushButton(uiButtonText("chq_print_button"), d);
    print->setObjectName(QStringLiteral("chequePrint"));
    // Where the icon theme has no printer icon, the style's OK icon is shown.
    print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                    d->style()->standardIcon(QStyle::SP_DialogOkButton)));
    print->setDefault(true);  // Enter prints, from the payee field too
    QObject::connect(print, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    column->addLayout(buttons);
    payee->setFocus();
    return d;
}

}  // namespace

QString _firmName(const PreferenceStore& prefs, const QString& companyId) {
    return prefs.getString(companyId + QStringLiteral("_name")).value_or(QString()).trimmed();
}

ChequePrintDialogState::ChequePrintDialogState(const PreferenceStore& prefs, QString companyId,
                                               QString bankAccountCode, QDate voucherDate,
                                               QString payeeName, double amount)
    : prefs_(prefs),
      companyId_(std::move(companyId)),
      accountCode_(std::move(bankAccountCode)),
      date_(voucherDate),
      payee_(std::move(payeeName)),
      amount_(amount) {}

// Has to run before format and printData are used: until then there is no format and the firm name
// is empty.
void ChequePrintDialogState::load() {
    format_ = ChequeFormatStore::load(companyId_, accountCode_);
    firmName_ = _firmName(prefs_, companyId_);
}

QString ChequePrintDialogState::dateLine() const {
    return uiText("chq_field_date") + QStringLiteral(": ") +
           date_text::hyphenated(date_);
}

QString ChequePrintDialogState::amountLine() const {
    return uiText("chq_field_amount") + QStringLiteral(": ") + ChequePdf::formatAmount(amount_);
}

QString ChequePrintDialogState::wordsLine() const {
    return ChequePdf::amountInWords(amount_);
}

// The payee is trimmed only here, so the field may hold a trailing space while a name is being
// typed.
ChequePrintData ChequePrintDialogState::printData() const {
    return ChequePrintData{payee_.trimmed(), date_, amount_, acPayee_, firmName_};
}

QCoro::Task<> showChequePrintDialog(QWidget* context, const PreferenceStore& prefs,
                                    QString bankAccountCode, QString companyId, QDate voucherDate,
                                    QString payeeName, double amount) {
    QPointer<QWidget> caller(context);
    ChequePrintDialogState state(prefs, companyId, bankAccountCode, voucherDate, payeeName, amount);
    QString error;
    try {
        state.load();
        if (!caller) co_return;
        if (!state.format()) {
            auto* alert =
                new QMessageBox(QMessageBox::NoIcon, uiText("chq_print_cheque"),
                                uiText("chq_no_format_for_bank"), QMessageBox::NoButton, caller);
            alert->setObjectName(QStringLiteral("chequeNoFormatAlert"));
            alert->addButton(uiText("ok"), QMessageBox::AcceptRole);
            // The alert frees itself on closing, so it is not touched after the wait.
            alert->setAttribute(Qt::WA_DeleteOnClose);
            co_await runChequeDialog(alert);
            co_return;
        }
        QPointer<QDialog> dialog(chequeDialog(caller, state));
        const int answer = co_await runChequeDialog(dialog);
        // Null if the screen took the dialog with it. Otherwise deletion waits for the event loop,
        // since this code may be running inside the dialog's own finished signal.
        if (dialog) dialog->deleteLater();
        if (answer != QDialog::Accepted) co_return;
        // The format was checked above and load does not run again, so the optional still holds a
        // value.
        co_await ChequePdf::print(*state.format(), state.printData());
    } catch (const DataError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error.isEmpty()) co_return;
    qDebug().noquote() << QStringLiteral("Print error: ") + error;
    // The screen may have closed during a wait; the log line is written either way, the notice
    // only while there is a window to carry it.
    if (caller)
        NoticeBar::of(caller)->post(QStringLiteral("Print error: ") + error,
                                    NoticeBar::Tone::error);
}

}  // namespace orvanta

#include "cheque_print_dialog.moc"
