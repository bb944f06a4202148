#include "widgets/fields/date_box.h"

namespace orvanta {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {}

bool DateBox::focusNextPrevChild(bool next) {
    // The date edit's own version steps through its sections first.
    return QWidget::focusNextPrevChild(next);
}

}  // namespace orvanta
