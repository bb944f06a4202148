#pragma once
// Income tax counted afresh from the Act's rules in whole paise, for a resident below 60 (both
// regimes; salary or business with a block gain u/s 50, house property, gains and losses u/s
// 111A and 112A; the rebate and its marginal relief, the surcharge lines and their relief, the
// cess), and the income typed into the computation screen, its figures and its printed
// computation held to the count.
#include <QtCore/QStringList>

namespace orvanta::test {

using Paise = qint64;

// What a resident below 60 declares, in whole rupees.
struct Income {
    bool isNew;
    qint64 salary;        // or the business income when `business`
    qint64 house = 0;     // negative: a loss
    qint64 stcg111A = 0;  // negative: a loss
    qint64 ltcg112A = 0;  // negative: a loss
    bool business = false;
    qint64 blockGain = 0;  // section 50, business only
};

// The total income is the heads' sum as printed; the normal income is rounded to the ten.
struct Counted {
    Paise totalIncome = 0, normalIncome = 0, slabTax = 0, rebate = 0, rebateRelief = 0,
          gainsTax = 0, surcharge = 0, surchargeRelief = 0, cess = 0, total = 0;
};

// The tax on `in` by the Act's rules.
Counted countedTax(const Income& in);

// `in` typed into the computation screen: what is wrong with the figures the engine works out
// and with the computation as printed (the tax column's rows making "Total Tax" and "Total",
// the heads making the gross total income and the total income, each total the count's). One
// text a fault, `name` before it.
QStringList computationFaults(const QString& name, const Income& in);

// An income drawn from `seed` in each band of the surcharge (up to 50 L, to 1 Cr, to 2 Cr, to
// 5 Cr, beyond), on every other seed and band within a little of the band's floor where the
// relief works, in either regime with house property and 111A and 112A gains or losses, each
// held to the count as computationFaults holds it.
QStringList drawnComputationsFaults(quint32 seed);

}  // namespace orvanta::test
