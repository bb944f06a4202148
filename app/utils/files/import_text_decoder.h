#pragma once
// The one decoder of text files that come from other programs (data exports, CSV sheets).
// Such files rarely say their encoding truthfully: a byte-order mark or bytes that are valid
// UTF-8 with at least one multi-byte sequence are read as UTF-8; anything else is read a
// character a byte, with 0x80-0x9F taken as Windows-1252 (’ “ ” – €) and the rest as Latin-1.
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class ImportTextDecoder {
  public:
    enum class Encoding { utf8, singleByte, utf16 };
    // How the bytes are read: a UTF-16 byte-order mark (either order), or a NUL byte anywhere
    // (UTF-16 without its mark: no text of another program holds NUL), gives utf16, which the
    // callers refuse.
    static Encoding detect(const QByteArray& bytes);
    // The text of the bytes (a UTF-8 byte-order mark dropped), or nothing for UTF-16.
    static std::optional<QString> decode(const QByteArray& bytes);
    // The text of a piece of such a file (a cell, a line) read as `encoding`, the one `detect`
    // gave for the whole file: utf8 or singleByte (utf16 reads as singleByte). A piece cut at
    // an ASCII byte reads as it does within the whole text.
    static QString decodePiece(QByteArrayView piece, Encoding encoding);
};

}  // namespace orvanta
