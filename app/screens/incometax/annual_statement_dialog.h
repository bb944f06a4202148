#pragma once
// The modal panel of one annual-statement entry: title, grey instruction, the fields in a
// scrolling column (amounts after "₹ "), Cancel and Save. Save is the default button; Esc and
// the close box cancel, and nothing changes then. The texts typed go back into the form only on
// Save.
#include <QtWidgets/QDialog>

#include <vector>

class QLineEdit;

namespace orvanta {

class StatementEntryForm;

class StatementEntryDialog final : public QDialog {
    Q_OBJECT
  public:
    StatementEntryDialog(StatementEntryForm& form, QWidget* parent);
    const std::vector<QLineEdit*>& edits() const { return edits_; }

    // Saves the texts into the form, unless an amount is beyond the limit (its field then
    // takes the focus, the refusal under it shows, and the dialog stays).
    void accept() override;

  private:
    StatementEntryForm& form_;
    std::vector<QLineEdit*> edits_;
};

}  // namespace orvanta
