#pragma once
// The dialog a screen has opened over itself and left waiting for its answer (the question of
// the financial year, a warning): the first one shown among its children.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QDialog>

namespace orvanta::test {

// Runs the event loop until `screen` shows a dialog, for at most `ms`; none when it shows none.
inline QDialog* openDialogOver(QWidget* screen, int ms = 3000) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        for (QDialog* dialog : screen->findChildren<QDialog*>())
            if (dialog->isVisible()) return dialog;
        if (waited.elapsed() > ms) return nullptr;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace orvanta::test
