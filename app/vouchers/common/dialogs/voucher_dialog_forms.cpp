/*
 * Builds the modal dialogs of the voucher screens without showing them; awaitDialog in
 * qt_voucher_dialogs.cpp opens them and reads the result. frame makes the shell with its heading
 * and two empty layouts, a form fills these with paragraph and button, and button ties a click to
 * accept or reject, which becomes the yes or no. Widgets start without a parent and pass to the
 * dialog when added to its layouts, so the returned pointer owns the whole tree.
 */
#include "vouchers/common/dialogs/voucher_dialog_forms.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "widgets/wrapped_text.h"

namespace orvanta {

namespace {

// Hands out body and buttons as plain pointers owned by the dialog's layout; they are valid only
// while the returned dialog lives.
std::unique_ptr<QDialog> frame(QWidget* parent, const QString& title, bool redTitle,
                               QVBoxLayout*& body, QHBoxLayout*& buttons) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(460);
    keepTextHeight(dialog.get());
    auto* layout = new QVBoxLayout(dialog.get());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("title"));
    heading->setStyleSheet(
        redTitle ? QStringLiteral("font-size: 17px; font-weight: 600; color: #C62828;")
                 : QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(heading);
    body = new QVBoxLayout;
    body->setSpacing(8);
    layout->addLayout(body);
    buttons = new QHBoxLayout;
    // The stretch comes first, so buttons added later line up at the right edge.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return dialog;
}

QLabel* paragraph(const QString& text) {
    auto* label = new WrappedText(text);
    label->setObjectName(QStringLiteral("body"));
    return label;
}

// The affirmative button is the dialog's default and holds the focus when it opens, so Enter
// answers yes; Esc (and a focused plain button with Enter or Space) answers no.
QPushButton* button(QDialog* dialog, const QString& text, bool accepts, const QString& style) {
    auto* b = new QPushButton(text);
    if (accepts) b->setDefault(true);
    if (!style.isEmpty()) b->setStyleSheet(style);
    // accept and reject set the result code that finished carries, which awaitDialog compares with
    // Accepted.
    QObject::connect(b, &QPushButton::clicked, dialog,
                     accepts ? &QDialog::accept : &QDialog::reject);
    return b;
}

}  // namespace

std::unique_ptr<QDialog> VoucherDialogForms::fyMismatch(QWidget* parent, const QString& dateFy,
                                                        const QString& activeFy) {
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;
    auto dialog = frame(parent, uiText("vlock_fy_mismatch_title"), false, body, buttons);
    body->addWidget(paragraph(AppStrings::template_(
        QStringLiteral("vlock_fy_mismatch_body_template"),
        {{QStringLiteral("dateFY"), dateFy}, {QStringLiteral("activeFY"), activeFy}})));
    // Going back to change the date counts as no; only the switch of year gives true.
    auto* change = button(dialog.get(), uiText("vlock_change_date"), false, QString());
    change->setObjectName(QStringLiteral("plain"));
    auto* sw =
        button(dialog.get(), uiText("vlock_switch_fy"), true,
               QStringLiteral("QPushButton { background: #2563EB; color: white; padding: 6px 16px; "
                              "border-radius: 4px; }"));
    sw->setObjectName(QStringLiteral("raised"));
    buttons->addWidget(change);
    buttons->addWidget(sw);
    // Comes after addWidget, which makes the button a child of the dialog; the focus is then
    // remembered until the dialog opens.
    sw->setFocus();
    return dialog;
}

std::unique_ptr<QDialog> VoucherDialogForms::closingSummary(QWidget* parent,
                                                            const ClosingSummaryView& view) {
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;
    auto dialog = frame(parent, view.title, false, body, buttons);
    body->addWidget(paragraph(view.summaryLine));
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, amount] : view.rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(label));
        // The stretch pushes the label left and the amount right, so the amounts end at one edge.
        line->addStretch(1);
        line->addWidget(new QLabel(amount));
        rowsLayout->addLayout(line);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    rowsLayout->addWidget(divider);
    // The net line stands outside the loop, so it appears even when view.rows is empty; it scrolls
    // along with the rows.
    auto* net = new QHBoxLayout;
    auto* netLabel = new QLabel(view.netLabel);
    auto* netAmount = new QLabel(view.netAmount);
    netLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    netAmount->setStyleSheet(QStringLiteral("font-weight: 700;"));
    net->addWidget(netLabel);
    net->addStretch(1);
    net->addWidget(netAmount);
    rowsLayout->addLayout(net);
    auto* scroll = new QScrollArea;
    // Lets rows grow to the width of the scroll area; otherwise it would keep its own size and the
    // amounts might not reach the right edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Called once rows has its layout, which QScrollArea needs to size it; the area then owns
    // rows.
    scroll->setWidget(rows);
    // Past 360 pixels the rows scroll, while the heading, summary line and OK button stay in view.
    scroll->setMaximumHeight(360);
    body->addWidget(scroll);
    auto* ok = button(dialog.get(), uiText("vlock_ok"), true, QString());
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addWidget(ok);
    ok->setFocus();
    return dialog;
}

// Only the yes button accepts; the other button and Escape reject. Yes is the default here too, so
// Enter confirms in spite of the red warning title.
std::unique_ptr<QDialog> VoucherDialogForms::ewayWarning(QWidget* parent) {
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;
    auto dialog = frame(parent, uiText("vcancel_eway_warning_title"), true, body, buttons);
    body->addWidget(paragraph(uiText("vcancel_eway_warning_body")));
    auto* no = button(dialog.get(), uiText("vcancel_eway_no"), false, QString());
    no->setObjectName(QStringLiteral("plain"));
    auto* yes =
        button(dialog.get(), uiText("vcancel_eway_yes_cancelled"), true,
               QStringLiteral("QPushButton { background: #C62828; color: white; padding: 6px 16px; "
                              "border-radius: 4px; }"));
    yes->setObjectName(QStringLiteral("raised"));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    yes->setFocus();
    return dialog;
}

// Put together as ewayWarning is, with its own texts: red heading and yes button, and the focus on
// yes, so a plain Enter unlocks.
std::unique_ptr<QDialog> VoucherDialogForms::unlockInvoiceWarning(QWidget* parent) {
    QVBoxLayout* body = nullptr;
    QHBoxLayout* buttons = nullptr;
    auto dialog = frame(parent, uiText("sale_warning_title"), true, body, buttons);
    body->addWidget(paragraph(uiText("sale_ewb_edit_warning_body")));
    auto* cancel = button(dialog.get(), uiText("cancel"), false, QString());
    cancel->setObjectName(QStringLiteral("plain"));
    auto* yes =
        button(dialog.get(), uiText("sale_yes_unlock"), true,
               QStringLiteral("QPushButton { background: #C62828; color: white; padding: 6px 16px; "
                              "border-radius: 4px; }"));
    yes->setObjectName(QStringLiteral("raised"));
    buttons->addWidget(cancel);
    buttons->addWidget(yes);
    yes->setFocus();
    return dialog;
}

}  // namespace orvanta
