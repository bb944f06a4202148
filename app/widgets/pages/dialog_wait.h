#pragma once
// Shows a dialog without a nested event loop and gives its result code once it is finished;
// Rejected when the dialog goes away before it finishes. The dialog stays the caller's.
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

namespace orvanta {

inline QCoro::Task<int> openAndWait(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return guard ? result : int(QDialog::Rejected);
}

}  // namespace orvanta
