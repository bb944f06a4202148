/*
 * Builds the two dialogs that follow a stored payment and awaits their answers. nextStep and
 * payNow only build a dialog and hand it over unopened; askNextStep and askPayNow pass it to one
 * shared helper, which opens it, suspends until it has finished and gives back the result code.
 * That code is then turned into the word or the yes/no that the payment state acts on. A dialog
 * that disappears unanswered counts as "done" or as no.
 */
#include "vouchers/bank/payment_screen_dialogs.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <qcoro/qcorosignal.h>

#include "language/app_strings.h"
#include "widgets/buttons/enter_target_buttons.h"

namespace orvanta {

namespace {

// These are the dialog's result codes. done has to stay 0, the value of QDialog::Rejected, so that
// Escape and the window's close button mean the same as the Done button.
enum Choice { done = 0, cheque = 1, print = 2, addNew = 3 };

// Awaits the dialog's end; the result code, or `fallback` when it went away unanswered.
QCoro::Task<int> finished(std::unique_ptr<QDialog> owned, int fallback) {
    // Ownership passes from the unique_ptr to the parent widget and the deleteLater below. The
    // QPointer turns null if the parent deletes the dialog in the meantime.
    QPointer<QDialog> dialog(owned.release());
    // The dialog must outlive its closing, because it is used again after the await.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have gone with its screen. There is then nothing left to delete, and the
    // fallback stands in for the answer.
    if (!dialog) co_return fallback;
    // Not a plain delete, as this coroutine may have been resumed from inside the dialog's own
    // signal.
    dialog->deleteLater();
    co_return result;
}

// A dialog that a click beside it does not close and whose Escape rejects.
std::unique_ptr<QDialog> modalDialog(QWidget* parent, const QString& title) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

}  // namespace

// The caller owns the result even though it also has a Qt parent. While the unique_ptr holds it,
// the parent must not be destroyed first, or the dialog would be deleted twice; the helper above
// ends that state by releasing it.
std::unique_ptr<QDialog> PaymentScreenDialogs::nextStep(QWidget* parent, bool offerCheque,
                                                        bool offerPrint) {
    auto dialog = modalDialog(parent, uiText("payment_voucher_saved_title"));
    dialog->setObjectName(QStringLiteral("paymentNextStep"));
    auto* column = new QVBoxLayout(dialog.get());
    column->addWidget(new QLabel(uiText("payment_what_next"), dialog.get()));
    auto* row = new QHBoxLayout;
    QDialog* d = dialog.get();
    // Makes one button that closes the dialog with its code. The click handler copies d and code,
    // since this function has returned long before a click. The calls below set the order from
    // left to right.
    const auto button = [&](const char* key, const char* name, int code) {
        auto* b = new QPushButton(uiText(key), d);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, d, [d, code] { d->done(code); });
        row->addWidget(b);
        return b;
    };
    button("payment_done_button", "nextDone", done);
    if (offerCheque) button("chq_print_cheque", "nextCheque", cheque);
    if (offerPrint) button("payment_print_button", "nextPrint", print);
    QPushButton* add = button("payment_add_new_button", "nextAddNew", addNew);
    // Enter therefore starts a new payment, while Escape ends with "done".
    add->setDefault(true);
    add->setFocus();
    column->addLayout(row);
    drawEnterTargetButtons(d);
    return dialog;
}

// Translates the code into the words that afterSave compares against, so the two must be changed
// together. The default branch covers the Done button, Escape and a dialog that went away.
QCoro::Task<QString> PaymentScreenDialogs::askNextStep(QWidget* parent, bool offerCheque,
                                                       bool offerPrint) {
    auto waiting = finished(nextStep(parent, offerCheque, offerPrint), done);
    const int code = co_await std::move(waiting);
    switch (code) {
        case cheque:
            co_return QStringLiteral("cheque");
        case print:
            co_return QStringLiteral("print");
        case addNew:
            co_return QStringLiteral("add_new");
        default:
            co_return QStringLiteral("done");
    }
}

// Shows the details to copy and, depending on whether the offer has a site, either the site with a
// warning or the line saying there is no link. The details stay useful without a site, so the
// dialog is built in both cases. The caller owns it on the same terms as nextStep.
std::unique_ptr<QDialog> PaymentScreenDialogs::payNow(QWidget* parent, const PayNowOffer& offer,
                                                      std::function<void(const QString&)> copy) {
    auto dialog = modalDialog(parent, uiText("paynow_title"));
    dialog->setObjectName(QStringLiteral("payNowDialog"));
    QDialog* d = dialog.get();
    auto* column = new QVBoxLayout(d);
    auto* title = new QLabel(uiText("paynow_title"), d);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto* grid = new QGridLayout;
    // r is both the grid row and the suffix of the copy button's object name. It counts the
    // details present, not the possible ones: with just a name and an amount, the amount's button
    // is payNowCopy1.
    int r = 0;
    for (const auto& [label, value] : offer.details) {
        grid->addWidget(new QLabel(label, d), r, 0);
        auto* v = new QLabel(value, d);
        v->setFont(bold);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(v, r, 1);
        auto* c = new QToolButton(d);
        c->setText(QStringLiteral("⧉"));
        c->setToolTip(uiText("paynow_copy"));
        c->setObjectName(QStringLiteral("payNowCopy") + QString::number(r));
        // The explicit value = value makes a copy of the text, which is needed because offer may
        // be gone by the time of the click. It also avoids capturing a structured binding
        // directly, which C++ before C++20 does not allow.
        QObject::connect(c, &QToolButton::clicked, d, [copy, value = value] {
            if (copy) copy(value);
        });
        grid->addWidget(c, r, 2);
        ++r;
    }
    column->addLayout(grid);
    if (offer.site) {
        // Shows only the host, so that the user can compare the site's name without reading a long
        // address.
        column->addWidget(
            new QLabel(AppStrings::template_(QStringLiteral("paynow_opens_template"),
                                             {{QStringLiteral("bank"), offer.bankName},
                                              {QStringLiteral("site"), offer.site->host()}}),
                       d));
        auto* warn = new QLabel(uiText("paynow_check_link"), d);
        warn->setStyleSheet(QStringLiteral("color: #C62828;"));
        column->addWidget(warn);
    } else {
        auto* none = new QLabel(AppStrings::template_(QStringLiteral("paynow_no_link_template"),
                                                      {{QStringLiteral("bank"), offer.bankName}}),
                                d);
        none->setObjectName(QStringLiteral("payNowNoLink"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* no = new QPushButton(uiText("paynow_no"), d);
    no->setObjectName(QStringLiteral("payNowNo"));
    // Buttons in a dialog are auto-default unless told otherwise, so No would take over the Enter
    // key from Yes when it gained focus.
    no->setAutoDefault(false);
    QObject::connect(no, &QPushButton::clicked, d, &QDialog::reject);
    auto* yes = new QPushButton(uiText("paynow_yes"), d);
    yes->setObjectName(QStringLiteral("payNowYes"));
    // Without a site there is nothing to open, so the dialog can then only be declined.
    yes->setEnabled(offer.site.has_value());
    QObject::connect(yes, &QPushButton::clicked, d, &QDialog::accept);
    row->addWidget(no);
    row->addWidget(yes);
    column->addLayout(row);
    if (offer.site) {
        yes->setDefault(true);
        yes->setFocus();
    }
    return dialog;
}

// No, Escape and a vanished dialog all give false. The offer is taken by value, and payNow copies
// the texts it needs into the widgets and handlers.
QCoro::Task<bool> PaymentScreenDialogs::askPayNow(QWidget* parent, PayNowOffer offer,
                                                  std::function<void(const QString&)> copy) {
    auto waiting = finished(payNow(parent, offer, std::move(copy)), QDialog::Rejected);
    const int code = co_await std::move(waiting);
    co_return code == QDialog::Accepted;
}

}  // namespace orvanta
