#pragma once
// The fingerprint of a voucher's stored rows: 32-bit FNV-1a over the UTF-8 bytes of the rows'
// JSON, written in lower-case hex without leading zeros. The JSON text is canonical so that the
// same rows always give the same text: members in the order given, no blanks, and every real
// number in its shortest round-trip form.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include "utils/json.h"

namespace orvanta {

class FyFingerprint {
public:
    // FNV-1a, 32 bits: offset basis 2166136261, prime 16777619.
    static quint32 fnv1a(const QByteArray& bytes);
    // The canonical JSON text of a value.
    static QByteArray canonicalJson(const Json& value);
    // fnv1a(canonicalJson(value)) as lower-case hex ("" gives "811c9dc5").
    static QString of(const Json& value);
    static QString hex(quint32 hash) { return QString::number(hash, 16); }
};

}  // namespace orvanta
