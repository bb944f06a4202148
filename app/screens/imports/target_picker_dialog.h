#pragma once
// The dialog that picks an import row's target in the company: a search that holds the focus,
// "Create new" first when offered, the options by English name. Down enters the list, Enter
// chooses (in the search: the first one listed), Esc or Close leaves everything as it was.
// The spreadsheet import and the other program's import pick their targets with it.
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "screens/imports/import_target_option.h"

class QLineEdit;
class QListWidget;

namespace orvanta {

class TargetPickerDialog final : public QDialog {
  public:
    using Option = ImportTargetOption;
    TargetPickerDialog(const QString& title, std::vector<Option> options, bool withCreateNew,
                       QWidget* parent);
    // The chosen option's code; "" for "Create new". Meaningful once accepted.
    const QString& chosen() const { return chosen_; }
    // Asks over `parent` for a target: the chosen code ("" for "Create new"), or nothing when
    // closed or when `parent` has gone. The focus goes back where it was, its window made active
    // again first where `reactivate`.
    static QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> parent, QString title,
                                                   std::vector<Option> options, bool withCreateNew,
                                                   bool reactivate);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fill();

    std::vector<Option> options_;
    bool withCreateNew_;
    QLineEdit* search_;
    QListWidget* list_;
    QString chosen_;
};

}  // namespace orvanta
