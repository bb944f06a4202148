#pragma once
// The Udyam (MSME) registration number: "UDYAM-", the two-letter state code, "-", two digits,
// "-", seven digits (UDYAM-PB-12-3456789). The entry field shows the prefix of the company's
// state and lets the user type only the digits.
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <optional>

namespace orvanta {

// The full number's pattern, compiled once per process.
const QRegularExpression& kUdyamFullRegex();

// "UDYAM-" + the trimmed state code in upper case + "-" when it has exactly two characters,
// else "UDYAM-XX-".
QString buildUdyamPrefix(const std::optional<QString>& stateCode);

// The text of an edit field with its selection (offsets into the text; equal when it is a
// cursor).
struct TextEditValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;

    static TextEditValue collapsed(const QString& text, int offset) {
        return {text, offset, offset};
    }
    bool operator==(const TextEditValue&) const = default;
};

class UdyamNumberInputFormatter {
  public:
    explicit UdyamNumberInputFormatter(QString prefix) : prefix(std::move(prefix)) {}

    // The value to show after an edit from `oldValue` to `newValue`: a move of the cursor into
    // the prefix puts it at the end; any change of text shows the prefix followed by the first
    // nine digits found after it, "-" after the first two, with the cursor at the end.
    TextEditValue formatEditUpdate(const TextEditValue& oldValue,
                                   const TextEditValue& newValue) const;

    QString prefix;
};

}  // namespace orvanta
