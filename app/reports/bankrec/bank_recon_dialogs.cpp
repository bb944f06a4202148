/*
 * Builds two small input dialogs and lets a coroutine wait for their answer. Each `ask` creates
 * its dialog on the heap and hands it to brAwait, which opens it, waits for it to finish and
 * collects the result. Enter on the last field and the OK button both lead to `submit`, which
 * stores `result_` and accepts when the typed dates parse. The result has to be stored before
 * `accept`, because the waiting coroutine reads it once the dialog has finished.
 */
#include "reports/bankrec/bank_recon_dialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "language/app_strings.h"
#include "reports/bankrec/bank_recon_drill_down_state.h"

namespace orvanta {

namespace {

// The validator limits which characters can be typed, not whether they form a date: an empty field
// or "31-" passes here and is left for `submit` to parse.
QLineEdit* brDateField(QWidget* parent, const QString& text, const char* name) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(QStringLiteral("dd-mm-yyyy"));
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9./-]*")), field));
    field->setMinimumHeight(34);
    return field;
}

QLabel* brError(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("breconDialogError"));
    label->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    label->hide();
    return label;
}

// Cancel and OK, neither a default button: Enter belongs to the fields.
QHBoxLayout* brButtons(QDialog* dialog, const std::function<void()>& submit) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* cancel = new QPushButton(uiButtonText("cancel"), dialog);
    cancel->setObjectName(QStringLiteral("breconDialogCancel"));
    auto* ok = new QPushButton(uiButtonText("dsk_ok"), dialog);
    ok->setObjectName(QStringLiteral("breconDialogOk"));
    for (QPushButton* b : {cancel, ok}) {
        // In a dialog a QPushButton is auto-default unless told otherwise, and Enter in a field
        // would then press it.
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, submit);
    return row;
}

// Qt reports the main Return key and the keypad's Enter as different keys, so both are tested.
bool brIsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Opens `raw` without blocking the event loop and resumes when it finishes. `result` is a callback
// because the accepted value lives in the derived dialog, while QDialog's own `result` is the int
// code. A cancelled dialog finishes with a code other than Accepted, so the answer stays empty.
template <typename R>
QCoro::Task<std::optional<R>> brAwait(QDialog* raw, std::function<std::optional<R>()> result) {
    QPointer<QDialog> dialog(raw);
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<R> out;
    // The dialog can be deleted along with its parent during the wait, so the pointer is tested
    // before use.
    if (dialog) {
        if (code == QDialog::Accepted) out = result();
        // Deferred, and placed after `result`, so the dialog outlives both the reading of its
        // answer and the signal that ended it.
        dialog->deleteLater();
    }
    co_return out;
}

}  // namespace

// Leaves `full_` null when `withFullVoucher` is false; `submit` and the event filter test that
// pointer to tell the two layouts apart.
BankReconClearingDialog::BankReconClearingDialog(const QString& caption, const QString& dateText,
                                                 bool withFullVoucher, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("breconClearingDialog"));
    setWindowTitle(uiText("brecon_feed_clearing_date"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(uiText("brecon_feed_clearing_date"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    column->addWidget(title);
    auto* entry = new QLabel(caption, this);
    entry->setObjectName(QStringLiteral("breconClearingCaption"));
    column->addWidget(entry);
    column->addWidget(new QLabel(uiText("brecon_clearing_date"), this));
    date_ = brDateField(this, dateText, "breconClearingDate");
    date_->installEventFilter(this);
    column->addWidget(date_);
    error_ = brError(this);
    column->addWidget(error_);
    if (withFullVoucher) {
        column->addWidget(new QLabel(uiText("brecon_clear_full_voucher"), this));
        // N is the preset, so the voucher's other lines are included only when the user types Y.
        full_ = new QLineEdit(QStringLiteral("N"), this);
        full_->setObjectName(QStringLiteral("breconClearFull"));
        full_->setMaxLength(1);
        full_->setPlaceholderText(QStringLiteral("Y / N"));
        full_->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[yYnN]?")), full_));
        full_->setMinimumHeight(34);
        full_->installEventFilter(this);
        column->addWidget(full_);
    }
    column->addLayout(brButtons(this, [this] { submit(); }));
    setMinimumWidth(380);
    date_->selectAll();
    date_->setFocus();
}

void BankReconClearingDialog::submit() {
    const std::optional<QString> iso = BankReconDrillDownState::parseClearingDate(date_->text());
    if (!iso) {
        error_->setText(uiText("brecon_invalid_date"));
        error_->show();
        date_->setFocus();
        date_->selectAll();
        return;
    }
    // `full` is true for "y" or "Y"; N, a blank field and an absent field all give false.
    result_ = Result{*iso, full_ && full_->text().trimmed().toUpper() == QLatin1String("Y")};
    accept();
}

// With the voucher field present, Enter on the date moves on to it; without it the date is the
// last field and Enter submits. Returning true keeps the key from the field and the dialog.
bool BankReconClearingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (brIsEnter(event)) {
        if (watched == date_ && full_) {
            full_->setFocus();
            full_->selectAll();
        } else {
            submit();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The text arguments come by value because the coroutine outlives the call that started it.
QCoro::Task<std::optional<BankReconClearingDialog::Result>> BankReconClearingDialog::ask(
    QWidget* parent, QString caption, QString dateText, bool withFullVoucher) {
    auto* dialog = new BankReconClearingDialog(caption, dateText, withFullVoucher, parent);
    QPointer<BankReconClearingDialog> guard(dialog);
    std::function<std::optional<Result>()> result = [guard] {
        return guard ? guard->result() : std::nullopt;
    };
    QCoro::Task<std::optional<Result>> waiting = brAwait<Result>(dialog, result);
    co_return co_await std::move(waiting);
}

BankReconPeriodDialog::BankReconPeriodDialog(const QString& fromText, const QString& toText,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("breconPeriodDialog"));
    setWindowTitle(uiText("brecon_change_date_range"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(uiText("brecon_change_date_range"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    column->addWidget(title);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(uiText("gst_returns_starting_date"), this), 0, 0);
    grid->addWidget(new QLabel(uiText("gst_returns_ending_date"), this), 0, 1);
    from_ = brDateField(this, fromText, "breconPeriodFrom");
    to_ = brDateField(this, toText, "breconPeriodTo");
    grid->addWidget(from_, 1, 0);
    grid->addWidget(to_, 1, 1);
    error_ = brError(this);
    grid->addWidget(error_, 2, 1);
    column->addLayout(grid);
    from_->installEventFilter(this);
    to_->installEventFilter(this);
    column->addLayout(brButtons(this, [this] { submit(); }));
    setMinimumWidth(420);
    from_->selectAll();
    from_->setFocus();
}

// A date that does not parse and an ending date before the starting one are refused with the same
// message. The focus stays where it is, as parsePeriod does not say which field was at fault.
void BankReconPeriodDialog::submit() {
    const auto period = BankReconDrillDownState::parsePeriod(from_->text(), to_->text());
    if (!period) {
        error_->setText(uiText("brecon_invalid_date"));
        error_->show();
        return;
    }
    result_ = period;
    accept();
}

bool BankReconPeriodDialog::eventFilter(QObject* watched, QEvent* event) {
    if (brIsEnter(event)) {
        if (watched == from_) {
            to_->setFocus();
            to_->selectAll();
        } else {
            submit();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QCoro::Task<std::optional<std::pair<QString, QString>>> BankReconPeriodDialog::ask(
    QWidget* parent, QString fromText, QString toText) {
    auto* dialog = new BankReconPeriodDialog(fromText, toText, parent);
    QPointer<BankReconPeriodDialog> guard(dialog);
    // The callback holds a guarded pointer, so a dialog deleted with its parent gives no period
    // instead of a dangling read.
    std::function<std::optional<std::pair<QString, QString>>()> result = [guard] {
        return guard ? guard->result() : std::nullopt;
    };
    QCoro::Task<std::optional<std::pair<QString, QString>>> waiting =
        brAwait<std::pair<QString, QString>>(dialog, result);
    co_return co_await std::move(waiting);
}

}  // namespace orvanta
