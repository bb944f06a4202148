#pragma once
// The question asked before a saved file would replace one of the same name in the downloads
// folder: "Replace" or "Keep the old file". Escape, closing the dialog and a parent that goes
// away keep the old file. The dialog is a child of `parent` (object name "replaceFileDialog",
// its buttons "replaceFileButton" and "keepFileButton") and goes once answered.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include "utils/files/document_saver.h"

namespace orvanta {

// True only for "Replace".
QCoro::Task<bool> askReplaceFile(QPointer<QWidget> parent, QString fileName);

// The question for a state's saves, asked over `parent`: false, without a dialog, once the
// parent is gone.
DocumentSaver::ReplaceQuestion replaceFileQuestion(QWidget* parent);

}  // namespace orvanta
