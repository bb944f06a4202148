#pragma once
// A workbook whose one member inflates to a great many blanks from a small archive, for the
// sheet reader's inflation caps: the blanks are produced as the archive asks for them, so no
// big buffer is ever made.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace orvanta::test {

namespace zip_bomb_detail {

struct Blanks {
    zip_uint64_t size;
    zip_uint64_t given = 0;
};

inline zip_int64_t blanksSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* b = static_cast<Blanks*>(state);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            b->given = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t n = std::min(len, b->size - b->given);
            memset(data, ' ', size_t(n));
            b->given += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = b->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return 2 * sizeof(int);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, -1);
        default:
            return -1;
    }
}

}  // namespace zip_bomb_detail

// Writes to `path` an archive whose "xl/workbook.xml" is `size` blanks; false when the archive
// could not be written.
inline bool writeBlankWorkbook(const QByteArray& path, zip_uint64_t size) {
    int error = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    zip_bomb_detail::Blanks blanks{size};
    zip_source_t* src = zip_source_function(z, zip_bomb_detail::blanksSource, &blanks);
    if (!src || zip_file_add(z, "xl/workbook.xml", src, 0) < 0) {
        if (src) zip_source_free(src);
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// The bytes of such an archive; empty when it could not be written.
inline QByteArray blankWorkbook(zip_uint64_t size) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bomb.xlsx")));
    if (!writeBlankWorkbook(path, size)) return {};
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the stated uncompressed size of every entry, local and central, to `claimed`.
inline void claimSize(QByteArray& zip, quint32 claimed) {
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = char((claimed >> (8 * i)) & 0xFF);
    };
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        put(at + 22);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        put(at + 24);
}

}  // namespace orvanta::test
