/*
 * Decides which encoding the bytes of a text file are in and turns them into a QString. detect()
 * needs the whole file: it looks for signs of UTF-16 first, then for UTF-8, and falls back to one
 * character a byte. decode() runs it itself, while a caller that cuts a file into cells passes one
 * answer to decodePiece() for them all, since a lone cell may hold too little to tell.
 */
#include "import_text_decoder.h"

#include <algorithm>

namespace orvanta {

namespace {

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their Latin-1 control.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// True when every byte forms valid UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) and at least one sequence has more than one byte.
bool _isMultiByteUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool multi = false;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        // 0xC0 and 0xC1 could only open overlong forms, so they end in the last branch with stray
        // continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop, which reads up to p[i + len - 1].
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The lead byte alone does not rule these out: ED A0 80 gives 0xD800, a surrogate, and F4
        // 90 80 80 gives 0x110000.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        multi = true;
        i += len;
    }
    return multi;
}

bool _startsWith(const QByteArray& bytes, const char* mark, int len) {
    return bytes.size() >= len && std::equal(mark, mark + len, bytes.constData());
}

}  // namespace

ImportTextDecoder::Encoding ImportTextDecoder::detect(const QByteArray& bytes) {
    // NUL is also valid UTF-8, so this test has to come before the UTF-8 one.
    if (_startsWith(bytes, "\xFF\xFE", 2) || _startsWith(bytes, "\xFE\xFF", 2) ||
        bytes.contains('\0'))
        return Encoding::utf16;
    if (_startsWith(bytes, "\xEF\xBB\xBF", 3) || _isMultiByteUtf8(bytes)) return Encoding::utf8;
    return Encoding::singleByte;
}

std::optional<QString> ImportTextDecoder::decode(const QByteArray& bytes) {
    switch (detect(bytes)) {
        case Encoding::utf16:
            return std::nullopt;
        case Encoding::utf8: {
            const qsizetype skip = _startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
            return QString::fromUtf8(bytes.constData() + skip, bytes.size() - skip);
        }
        case Encoding::singleByte:
            break;
    }
    return decodePiece(bytes, Encoding::singleByte);
}

QString ImportTextDecoder::decodePiece(QByteArrayView piece, Encoding encoding) {
    if (encoding == Encoding::utf8) return QString::fromUtf8(piece);
    QString text(piece.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        // Byte 0x93 takes index 0x13 (19) of the table, which is U+201C.
        out[i] = (c >= 0x80 && c <= 0x9F) ? QChar(kCp1252High[c - 0x80]) : QChar(char16_t(c));
    }
    return text;
}

}  // namespace orvanta
