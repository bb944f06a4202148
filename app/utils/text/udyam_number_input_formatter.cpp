/*
 * Builds the fixed prefix of a Udyam number and, after each change of text, rebuilds the field
 * from that prefix and the digits left over, so a damaged prefix is restored.
 */
#include "udyam_number_input_formatter.h"

namespace orvanta {

const QRegularExpression& kUdyamFullRegex() {
    static const QRegularExpression pattern(QStringLiteral("^UDYAM-[A-Z]{2}-\\d{2}-\\d{7}$"));
    return pattern;
}

QString buildUdyamPrefix(const std::optional<QString>& stateCode) {
    const QString code = stateCode.value_or(QString()).trimmed();
    if (!stateCode || code.size() != 2) return QStringLiteral("UDYAM-XX-");
    return QStringLiteral("UDYAM-") + code.toUpper() + QLatin1Char('-');
}

TextEditValue UdyamNumberInputFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                          const TextEditValue& newValue) const {
    const QString head = prefix.toUpper();
    if (newValue.text == oldValue.text) {
        const int cursor = newValue.selectionBase;
        // A base of -1 (no selection) passes through unchanged.
        if (cursor >= 0 && cursor < head.size())
            return TextEditValue::collapsed(newValue.text, int(newValue.text.size()));
        return newValue;
    }
    QString rest = newValue.text.toUpper();
    // When the edit damaged the prefix nothing is cut here; the digit filter below drops its
    // letters and dashes.
    if (rest.startsWith(head)) rest = rest.mid(head.size());
    QString digits;
    for (const QChar c : rest) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    digits.truncate(9);
    // The dash comes with the third digit: 123 becomes 12-3, while 12 stays as it is.
    if (digits.size() > 2) digits.insert(2, QLatin1Char('-'));
    const QString shown = head + digits;
    return TextEditValue::collapsed(shown, int(shown.size()));
}

}  // namespace orvanta
