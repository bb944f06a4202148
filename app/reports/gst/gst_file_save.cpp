#include "reports/gst/gst_file_save.h"

#include "utils/document_saver.h"

namespace orvanta {

QCoro::Task<std::optional<QString>> gstSaveFile(GstFileSave save, QByteArray bytes,
                                                QString fileName) {
    if (!save) save = &DocumentSaver::saveBytes;
    QCoro::Task<std::optional<QString>> saving = save(std::move(bytes), std::move(fileName));
    co_return co_await std::move(saving);
}

}  // namespace orvanta
