#pragma once
// After a save that a form refused: the first field in error, in the order the page shows them
// (top to bottom, then left to right), is scrolled into view and takes the focus, so that its
// message is in sight and the keys are where the mending starts.
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <vector>

namespace orvanta {

// `fields` are the controls in error (null or hidden ones are skipped), all inside `area`'s
// content. True when one took the focus.
inline bool focusFirstFieldInError(QScrollArea* area, const std::vector<QWidget*>& fields) {
    QWidget* content = area ? area->widget() : nullptr;
    QWidget* first = nullptr;
    QPoint firstAt;
    for (QWidget* field : fields) {
        if (!field || !content || !field->isVisibleTo(content) || !content->isAncestorOf(field))
            continue;
        const QPoint at = field->mapTo(content, QPoint(0, 0));
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = field;
            firstAt = at;
        }
    }
    if (!first) return false;
    area->ensureWidgetVisible(first, 20, 40);
    first->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace orvanta
