#pragma once
// The key two names are matched by when one comes from a file: "M/s. A.B. Traders" and
// "ms ab traders" are one name, and so are two spellings of a Hindi name that differ only in
// spaces or marks of punctuation.
#include <QtCore/QString>

namespace orvanta {

class NameKey {
  public:
    // The name composed (NFC), case-folded, with only the letters, combining marks and digits
    // of every script kept; a name with none of them (only blanks and punctuation) is its own
    // trimmed text, so that it still matches only itself.
    static QString of(const QString& name);
    // A column heading's key: lower-cased, only a to z and 0 to 9 kept ("Name (नाम)" is "name").
    static QString heading(const QString& heading);
};

}  // namespace orvanta
