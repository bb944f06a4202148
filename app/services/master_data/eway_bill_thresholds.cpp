#include "eway_bill_thresholds.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace orvanta {

namespace {
bool readLimit(const QString& text, double* out) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *out = v;
    return true;
}
}  // namespace

QStringList EwayBillThresholds::_parseCsvLine(const QString& line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted) {
            fields << field;
            field.clear();
        } else
            field += c;
    }
    fields << field;
    return fields;
}

EwayBillThresholds EwayBillThresholds::parse(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(breaks);
    EwayBillThresholds out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty()) continue;
        const QStringList f = _parseCsvLine(line);
        if (f.size() < 3) continue;
        const QString code = f.at(0).trimmed();
        if (code.isEmpty()) continue;
        double limit = 0;
        if (readLimit(f.at(2), &limit)) out.intraState[code] = limit;
        if (f.size() >= 4 && readLimit(f.at(3), &limit)) out.interState[code] = limit;
    }
    return out;
}

}  // namespace orvanta
