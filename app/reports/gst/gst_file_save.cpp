/*
 * Saves a file's bytes through a replaceable save function, with an optional wrapper that first
 * asks whether a file may be written and passes on to gstSaveFile() only after a yes.
 */
#include "reports/gst/gst_file_save.h"

#include "utils/files/document_saver.h"

namespace orvanta {

QCoro::Task<std::optional<QString>> gstSaveFile(GstFileSave save, QByteArray bytes,
                                                QString fileName) {
    if (!save) save = &DocumentSaver::saveBytes;
    QCoro::Task<std::optional<QString>> saving = save(std::move(bytes), std::move(fileName));
    co_return co_await std::move(saving);
}

GstFileSave gstAskingSaver(GstFileSave save, DocumentSaver::ReplaceQuestion ask,
                           std::shared_ptr<bool> kept) {
    return [save = std::move(save), ask = std::move(ask), kept = std::move(kept)](
               QByteArray bytes, QString fileName) -> QCoro::Task<std::optional<QString>> {
        // The lambda may be gone by the time the question is answered: copies go in first.
        GstFileSave saving = save;
        // Shares ownership of the flag with the caller, so the refusal written below reaches
        // whoever holds `kept`; it must not be null, since a refusal dereferences it.
        std::shared_ptr<bool> keptFlag = kept;
        QCoro::Task<bool> asking = DocumentSaver::mayWrite(ask, fileName);
        if (!co_await std::move(asking)) {
            *keptFlag = true;
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<QString>> writing =
            gstSaveFile(std::move(saving), std::move(bytes), std::move(fileName));
        co_return co_await std::move(writing);
    };
}

}  // namespace orvanta
