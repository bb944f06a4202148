/*
 * Reads one column of a RowMap as text, integer or real. Each reader fetches the value, gives an
 * empty optional for NULL, checks the stored type and only then converts, so a QVariant conversion
 * never turns one kind into another unnoticed.
 */
#include "row_fields.h"

#include "utils/data_error.h"

namespace orvanta::row_fields {

namespace {
bool isNull(const QVariant& v) {
    // An absent column also ends here, because RowMap::value gives an invalid QVariant for it. An
    // empty text is not NULL.
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

bool isInteger(const QVariant& v) {
    // Bool is not listed, so a flag stored as a bool raises in integer() and real().
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void wrongKind(const char* column, const char* expected, const QVariant& v) {
    throw DataError(QStringLiteral("Column ") + QString::fromLatin1(column) +
                    QStringLiteral(" holds ") + QString::fromLatin1(v.metaType().name()) +
                    QStringLiteral(" where ") + QString::fromLatin1(expected) +
                    QStringLiteral(" is expected"));
}
}  // namespace

std::optional<QString> text(const RowMap& row, const char* column) {
    const QVariant v = row.value(QString::fromLatin1(column));
    if (isNull(v)) return std::nullopt;
    if (v.typeId() != QMetaType::QString) wrongKind(column, "text", v);
    return v.toString();
}

std::optional<qint64> integer(const RowMap& row, const char* column) {
    const QVariant v = row.value(QString::fromLatin1(column));
    if (isNull(v)) return std::nullopt;
    if (!isInteger(v)) wrongKind(column, "an integer", v);
    return v.toLongLong();
}

std::optional<double> real(const RowMap& row, const char* column) {
    const QVariant v = row.value(QString::fromLatin1(column));
    if (isNull(v)) return std::nullopt;
    // Integers pass too: a stored 5 is read as 5.0, while the text "5" raises.
    if (!isInteger(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        wrongKind(column, "a number", v);
    return v.toDouble();
}

}  // namespace orvanta::row_fields
