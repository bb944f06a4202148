#pragma once
// The change-of-year dialog of F11: the company's name, the new year when it is offered, then
// every year newest first, the current one selected; Close leaves without a choice.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QDialog>

#include <optional>

#include "screens/desktop/years/year_choices.h"

class QPushButton;

namespace orvanta {

class YearChoiceDialog final : public QDialog {
    Q_OBJECT
  public:
    YearChoiceDialog(const QString& companyName, const YearChoices& choices,
                     QWidget* parent = nullptr);

    std::optional<int> chosen() const { return chosen_; }
    // One button per option, in order: start year → button.
    const std::vector<std::pair<int, QPushButton*>>& options() const { return options_; }

    // Shows the dialog over `context` and resumes with the chosen year.
    static QCoro::Task<std::optional<int>> ask(QWidget* context, QString companyName,
                                               YearChoices choices);

  private:
    std::optional<int> chosen_;
    std::vector<std::pair<int, QPushButton*>> options_;
};

}  // namespace orvanta
