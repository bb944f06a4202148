#pragma once
// A date field that is one Tab stop: Tab and Shift+Tab leave it in one press, as they leave any
// other field; the arrow keys move between its day, month and year.
#include <QtWidgets/QDateEdit>

namespace orvanta {

class DateBox final : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr);

  protected:
    bool focusNextPrevChild(bool next) override;
};

}  // namespace orvanta
