#pragma once
// The control panel's dialogs over a screen. Each resumes once the dialog has closed; Esc is
// each dialog's Close. A dialog whose parent goes meanwhile answers as Close.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include "screens/company/control_panel/control_panel_state.h"

class QWidget;

namespace orvanta {

namespace ControlPanelDialogs {

// "Select Financial Year": the name, the newest year (focused), the next year when offered, the
// older years, then a "Close Now" line per never-closed year. Up and Down move between the
// tiles, Enter chooses the focused one.
QCoro::Task<std::optional<FyAnswer>> chooseOpenYear(QWidget* parent, QString name,
                                                    OpenFyChoice choice);
// "Delete Company": Close, "Single F.Y." or "Complete Company".
QCoro::Task<std::optional<DeleteKind>> askDeleteKind(QWidget* parent, QString name);
// The drive question after a drive backup that stayed: true for "Delete from this computer".
QCoro::Task<bool> askDeleteFromThisComputer(QWidget* parent, bool shared);
// "Single F.Y.": the last year (preset) or the first, with the warning of the choice.
QCoro::Task<std::optional<int>> askSingleYear(QWidget* parent, SingleYearQuestion question);
// A titled dialog with a selectable text and OK.
QCoro::Task<> showText(QWidget* parent, QString title, QString text, bool red = false);
// The final confirmation of a company deletion. Its Delete runs `deletion` while it stays up
// (the argument tells whether the dialog is still there, the second closes it).
QCoro::Task<> confirmDelete(
    QWidget* parent, QString name,
    std::function<QCoro::Task<bool>(std::function<bool()> alive, std::function<void()> dismiss)>
        deletion);

}  // namespace ControlPanelDialogs

}  // namespace orvanta
