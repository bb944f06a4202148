#pragma once
// How the GST return screens hand a finished file to the downloads folder: bytes and a bare
// file name in, the saved place ("Download/Orvanta/<name>") or nothing out. The program's own is
// DocumentSaver::saveBytes; tests put one in that fails or waits.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "utils/files/document_saver.h"

namespace orvanta {

using GstFileSave = std::function<QCoro::Task<std::optional<QString>>(QByteArray, QString)>;

// `save` when it is set, else DocumentSaver::saveBytes. Never throws when `save` does not.
QCoro::Task<std::optional<QString>> gstSaveFile(GstFileSave save, QByteArray bytes,
                                                QString fileName);

// `save` (DocumentSaver::saveBytes when unset) behind the question `ask`: a file whose name is
// already in the downloads folder is saved only when DocumentSaver::mayWrite allows it;
// otherwise nothing is saved, nothing comes back and `kept` is set.
GstFileSave gstAskingSaver(GstFileSave save, DocumentSaver::ReplaceQuestion ask,
                           std::shared_ptr<bool> kept);

}  // namespace orvanta
