#pragma once
// The bills, notes and their lines as the count of the returns reads them from the saved
// tables: plain SQL, every figure in whole millionths of a paisa until a return rounds it to
// paise where it prints it. Each line's value is its quantity times its rate, rounded half away
// from zero to the paisa, less its discount, as the bill took it. A sale's or a purchase's net
// charges (its extra charge rows, discounts below zero) are shared over its groups of HSN code
// and rate by each group's taxable value, share and tax on the group's first line: a sale's tax
// on each share rounded up to a whole rupee (each half within the state), a purchase's exact.
// Whatever the header holds beyond that falls on the bill's first taxed line (its first line
// when none is taxed); on a sale nothing may be left there.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test::returns {

__extension__ typedef __int128 Units;  // millionths of a paisa
constexpr Units kPerPaisa = 1'000'000;

inline qint64 paiseOf(double rupees) {
    return std::llround(rupees * 100.0);
}

// Units rounded half away from zero to whole paise.
inline qint64 toPaise(Units v) {
    const Units magnitude = v < 0 ? -v : v;
    const qint64 p = qint64((magnitude + kPerPaisa / 2) / kPerPaisa);
    return v < 0 ? -p : p;
}
// a * b / c rounded half away from zero to whole units. REQUIRES: c > 0.
inline Units share(Units a, Units b, Units c) {
    const Units n = a * b;
    const Units magnitude = n < 0 ? -n : n;
    const Units q = (2 * magnitude + c) / (2 * c);
    return n < 0 ? -q : q;
}
// |n| / d rounded up to a whole number, its sign put back. REQUIRES: d > 0.
inline Units upOnMagnitude(Units n, Units d) {
    const Units magnitude = n < 0 ? -n : n;
    const Units q = (magnitude + d - 1) / d;
    return n < 0 ? -q : q;
}

inline double amount(qint64 paise) {
    return double(paise) / 100.0;
}

struct Values {
    Units taxable = 0, cgst = 0, sgst = 0, igst = 0;
    void add(const Values& v, int sign) {
        taxable += sign * v.taxable;
        cgst += sign * v.cgst;
        sgst += sign * v.sgst;
        igst += sign * v.igst;
    }
};

struct Line {
    qint64 id = 0;
    QString hsn, unit;
    double rate = 0;  // as stored
    qint64 rateHundredths = 0;
    qint64 milliQuantity = 0;
    Values v;
    bool nilRated() const {
        const auto none = [](Units u) { return toPaise(u) == 0; };
        return rateHundredths == 0 && none(v.cgst) && none(v.sgst) && none(v.igst);
    }
};

struct Bill {
    qint64 id = 0;
    QString type, no, date, pos, gstin;
    bool cancelled = false, interState = false;
    qint64 original = 0;
    qint64 header[4] = {0, 0, 0, 0};  // taxable, cgst, sgst, igst in paise
    qint64 grand = 0;
    qint64 charges = 0;  // net, a sale's or a purchase's
    std::vector<Line> lines;
    bool sale() const { return type == QLatin1String("SALE"); }
    bool purchase() const { return type == QLatin1String("PURCHASE"); }
    bool registered() const { return !gstin.isEmpty(); }
    bool onlyNil() const {
        if (lines.empty()) return false;
        return std::all_of(lines.begin(), lines.end(), [](const Line& l) { return l.nilRated(); });
    }
    bool anyNil() const {
        return std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.nilRated(); });
    }
};

// The company's bills of `types` dated from..to (both included), cancelled ones too, in date
// order, then id, each with its lines in line order, adjusted as above. What the reading meets
// that is wrong (a sale whose header is not its lines and charges) is added to `faults`.
std::vector<Bill> readBills(SqliteDatabase& db, const QString& company, const QString& from,
                            const QString& to, const QStringList& types, QStringList& faults);
// One bill by its id, without its lines.
Bill readBill(SqliteDatabase& db, qint64 id);

}  // namespace orvanta::test::returns
