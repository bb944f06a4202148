#pragma once
// The exact figures of a bill taxed line by line, as the purchase bill and the credit and debit
// notes keep them: line taxes unrounded, the three taxes proposed to the paisa, the round-off to
// the nearest rupee, and typed taxes that replace the proposals where they read as numbers.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

// One item line as the grid reported it.
struct PurchaseItemLine {
    QString name;
    QString hsn;
    QString unit;
    double qty = 0;
    double rate = 0;
    double amt = 0;      // qty x rate, not rounded
    double gstRate = 0;  // percent; 0 while GST does not apply to the company
    QString description;
    bool operator==(const PurchaseItemLine&) const = default;
};

// The figures in rupees, exact.
struct PurchaseTotals {
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double preRoundTotal = 0;
};

namespace ItemTaxFigures {

// How a proposal that shows as zero is written when its exact value is below zero.
enum class ZeroSign { keepMinus, drop };

// The four proposals, each two-decimal text.
struct Proposals {
    QString cgst;
    QString sgst;
    QString igst;
    QString roundOff;
};

// Over the lines in order: line tax = amt x (rate / 100), halved into CGST and SGST within the
// state, else IGST; taxable the sum of the amounts; preRoundTotal taxable + the three taxes.
// Nothing rounded.
PurchaseTotals lineTotals(const std::vector<PurchaseItemLine>& lines, bool intraState);
// `computed` with each tax taken from its field where `read` gives a number; preRoundTotal
// summed again.
PurchaseTotals effective(PurchaseTotals computed, const QString& cgst, const QString& sgst,
                         const QString& igst,
                         std::optional<double> (*read)(const QString& text));
// The taxes to two decimals and the round-off, in whole paise, that brings the stored taxable
// and taxes to the nearest rupee of the exact total (halves away from zero).
Proposals propose(const PurchaseTotals& computed, ZeroSign zeroSign);
// Fixed two decimals, halves away from zero; "-0.00" for a negative amount that shows as zero
// only with ZeroSign::keepMinus.
QString twoDecimals(double value, ZeroSign zeroSign);

// Whether a bill between the company (`ownGstin`) and a party is within one state: by the two
// GSTINs' state codes, else, for a chosen party without GSTIN, by the state its ledger names
// (within the state when that is unknown). Nothing when it cannot tell: the company's GSTIN
// has no state code, or no party is chosen and none typed.
std::optional<bool> isIntraState(const QString& ownGstin, const QString& partyGstin,
                                 bool partyChosen, const QString& partyLedgerState);
// The party's state code by the same rule; the company's own code when it cannot tell.
QString partyStateCode(const QString& ownGstin, const QString& partyGstin, bool partyChosen,
                       const QString& partyLedgerState);
// The company's state code: the first two characters of its trimmed GSTIN; empty for fewer.
QString ownStateCode(const QString& ownGstin);

// For a bill worth less than nothing: the charge that takes it there. `linesPaise` is the
// lines' taxable value; `chargesPaise` the charge rows in screen order, signed (a discount
// below zero), none for a row that does not count. The first row after which the lines and
// the charges so far are below zero; else the last discount (the taxes turned the bill round);
// -1 when no row has either.
int chargeTakingBillBelowZero(qint64 linesPaise,
                              const std::vector<std::optional<qint64>>& chargesPaise);

}  // namespace ItemTaxFigures

}  // namespace orvanta
