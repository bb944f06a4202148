#pragma once
// A short notice at the foot of a window: green for a success, red for an error. It goes by
// itself after a few seconds and never takes the focus.
#include <QtCore/QString>

class QWidget;

namespace orvanta {

// Shows `text` over the window of `anchor` (nothing when `anchor` is null).
void showNoticeToast(QWidget* anchor, const QString& text, bool success);

}  // namespace orvanta
