/*
 * Builds an entry dialog from a form's field descriptions and writes the typed texts back when it
 * is saved. The constructor makes one line edit per field and keeps them in edits_ in the form's
 * order, which is how accept() pairs each edit with its field. The form is held by reference and
 * must outlive the dialog. It is changed only by a successful save, so cancelling leaves it as it
 * was.
 */
#include "screens/incometax/annual_statement_dialog.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/incometax/annual_statement_entry.h"
#include "utils/figure_limits.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

StatementEntryDialog::StatementEntryDialog(StatementEntryForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName(QStringLiteral("statementEntryDialog"));
    setWindowTitle(form.title());
    resize(460, 560);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(form.title(), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    auto* instruction = new QLabel(form.instruction(), this);
    instruction->setWordWrap(true);
    instruction->setStyleSheet(QStringLiteral("color: #616161;"));
    column->addWidget(instruction);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself from being a stop when tabbing through the fields.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(scroll);
    auto* fields = new QVBoxLayout(body);
    int n = 0;
    for (const StatementEntryField& f : form.fields()) {
        if (f.divider) {
            auto* rule = new QFrame(body);
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: #CFD8DC;"));
            fields->addWidget(rule);
        }
        auto* label = new QLabel(f.label, body);
        auto* row = new QHBoxLayout();
        if (f.amount) {
            auto* prefix = new QLabel(QStringLiteral("₹ "), body);
            row->addWidget(prefix);
        }
        auto* edit = new QLineEdit(f.text, body);
        // The counter moves on here, so the refusal label below uses n - 1 to carry the same
        // number: the first field is statementField0 and its refusal would be statementRefusal0.
        edit->setObjectName(QStringLiteral("statementField%1").arg(n++));
        edit->setInputMethodHints(f.amount ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
        label->setBuddy(edit);
        row->addWidget(edit, 1);
        fields->addWidget(label);
        fields->addLayout(row);
        // One edit is added for each field, in order; skipping one would shift the later texts to
        // the wrong fields in accept().
        edits_.push_back(edit);
        if (f.amount) {
            edit->setMaxLength(figure_limits::kMaxLength);
            // An amount beyond what the computation holds says so under its field.
            auto* refusal = new QLabel(amount_text::tooLargeText(), body);
            refusal->setObjectName(QStringLiteral("statementRefusal%1").arg(n - 1));
            refusal->setStyleSheet(QStringLiteral("color: #B91C1C;"));
            // Set once from the starting text, since textChanged fires only on later edits.
            refusal->setVisible(StatementEntryForm::refusesAmount(f.text));
            fields->addWidget(refusal);
            // The label is the context object, so the connection ends when the label is destroyed.
            connect(edit, &QLineEdit::textChanged, refusal, [refusal](const QString& text) {
                refusal->setVisible(StatementEntryForm::refusesAmount(text));
            });
        }
    }
    fields->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(uiButtonText("cancel"), this);
    cancel->setObjectName(QStringLiteral("statementCancel"));
    cancel->setAutoDefault(false);
    auto* save = new QPushButton(uiButtonText("save"), this);
    save->setObjectName(QStringLiteral("statementSave"));
    // Enter in a field triggers Save, and with it the checks in accept().
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // accept() is virtual, so this connection runs the override below, not the base version.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    // Tab walks the fields, then Cancel, then Save.
    QWidget* previous = nullptr;
    for (QLineEdit* e : edits_) {
        if (previous) setTabOrder(previous, e);
        previous = e;
    }
    // With no fields there is nothing to link from, and the order starts at Cancel.
    if (previous) setTabOrder(previous, cancel);
    setTabOrder(cancel, save);
    if (!edits_.empty()) edits_.front()->setFocus();
}

// Checks all amounts before it writes any text. If the third field is refused, the first two are
// not stored either; the focus moves to the refused field and the dialog stays open.
void StatementEntryDialog::accept() {
    for (size_t i = 0; i < edits_.size() && i < form_.fields().size(); ++i) {
        if (form_.fields()[i].amount && StatementEntryForm::refusesAmount(edits_[i]->text())) {
            edits_[i]->setFocus(Qt::OtherFocusReason);
            return;  // the refusal shows under the field; nothing is saved
        }
    }
    // Texts are stored as typed, without conversion. The form is updated before the base call, so
    // code that reacts to acceptance finds the new values.
    for (size_t i = 0; i < edits_.size() && i < form_.fields().size(); ++i)
        form_.fields()[i].text = edits_[i]->text();
    QDialog::accept();
}

}  // namespace orvanta
