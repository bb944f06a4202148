// The note's figures: its lines from the grid in whole paise, the taxes line by line to the paisa
// with the user's corrections, the proposals with their round-off, and the stored figures held
// to what the linked bill has left.
#include <algorithm>
#include <limits>

#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/notes/note_state.h"

namespace orvanta {

namespace {

// amountPaise x rateHundredths / divisor, halves away from zero (the divisor 10000 takes a rate
// in hundredths of a percent to a share of the amount; 20000 to half of it).
qint64 noteShare(qint64 amountPaise, qint64 rateHundredths, qint64 divisor) {
    // The product of two 64-bit numbers can need up to 126 bits and more than qint64 holds, so the
    // division and rounding are done wide and narrowed last.
    __extension__ typedef __int128 Wide;
    const Wide product = Wide(amountPaise) * Wide(rateHundredths);
    Wide quotient = product / divisor;
    const Wide rest = product % divisor;
    // The rest has the sign of the product, so its size is compared and the step goes away from
    // zero. For 10050 paise at 18% halved, 10050 x 1800 / 20000 is 904 with rest 10000, which is
    // exactly half and gives 905; the negative amount gives -905.
    if (2 * (rest < 0 ? -rest : rest) >= divisor) quotient += product < 0 ? -1 : 1;
    // Checked before the cast, which would otherwise cut the value silently.
    if (quotient > Wide(std::numeric_limits<qint64>::max()) ||
        quotient < Wide(std::numeric_limits<qint64>::min()))
        throw DataError(QStringLiteral("A line's tax is too large to count in paise"));
    return qint64(quotient);
}

}  // namespace

void NoteScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
    lines_._takeGridLines(lines);
    if (isDebit()) eway_._clearEwayMarks();
    _autoFillRoundOff();
}

NoteScreenState::LinePaise NoteScreenState::linePaise(const PurchaseItemLine& line) const {
    // The amount is rounded to the paisa first and the tax is taken from that rounded amount, so
    // the tax agrees with the amount shown.
    return taxed(money::roundedProductPaise(line.qty, line.rate), line.gstRate);
}

NoteScreenState::LinePaise NoteScreenState::taxed(qint64 amountPaise, double gstRate) const {
    LinePaise p;
    p.amount = amountPaise;
    const qint64 rate = money::rateHundredths(gstRate);
    if (lines_._isIntraState) {
        // Half the rate is rounded once and used for both taxes, which keeps them equal. Their sum
        // can differ by a paisa from the undivided tax: 10050 paise at 18% gives 905 + 905 = 1810
        // here, but 1809 as IGST.
        p.cgst = noteShare(p.amount, rate, 20000);
        p.sgst = p.cgst;
    } else {
        p.igst = noteShare(p.amount, rate, 10000);
    }
    return p;
}

PurchaseTotals NoteScreenState::_computeTaxTotals() const {
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
    // Already rounded lines are added up, so the totals equal the sum of the lines. Three lines of
    // 10 paise at 5% IGST give 1 paisa each, 3 in all, where 30 paise taxed once would give 2.
    for (const PurchaseItemLine& item : lines_._items) {
        const LinePaise p = linePaise(item);
        taxable += p.amount;
        cgst += p.cgst;
        sgst += p.sgst;
        igst += p.igst;
    }
    PurchaseTotals t;
    t.taxable = money::fromPaise(taxable);
    t.cgst = money::fromPaise(cgst);
    t.sgst = money::fromPaise(sgst);
    t.igst = money::fromPaise(igst);
    t.preRoundTotal = money::fromPaise(taxable + cgst + sgst + igst);
    return t;
}

std::optional<double> NoteScreenState::readAmount(const QString& text) {
    return figure_limits::readAmount(text);
}

PurchaseTotals NoteScreenState::_getEffectiveTotals() const {
    // Only the three tax fields take part; the round-off field is read apart, by roundOff().
    return ItemTaxFigures::effective(_computeTaxTotals(), lines_._cgstController,
                                     lines_._sgstController, lines_._igstController,
                                     &NoteScreenState::readAmount);
}

bool NoteScreenState::returnsAllLeft() const {
    // The left-hand tests guard the dereference: without a link or a read remainder the answer is
    // no, and the note goes by its own lines.
    return bill_._originalInvoiceId && bill_._billLeft &&
           bill_._billLeft->takesAll(returnedLines());
}

NoteScreenState::PaiseFigures NoteScreenState::_allLeft() const {
    // Dereferenced without a test, so call this only after returnsAllLeft() has said yes.
    const NoteBillLeft& left = *bill_._billLeft;
    PaiseFigures f;
    f.taxable = std::max<qint64>(0, left.taxablePaise);
    f.cgst = std::max<qint64>(0, left.cgstPaise);
    f.sgst = std::max<qint64>(0, left.sgstPaise);
    f.igst = std::max<qint64>(0, left.igstPaise);
    f.grand = std::max<qint64>(0, left.grandPaise);
    // The round-off is what remains, so the parts always add up to the grand total. With 100050
    // taxable, 9005 + 9005 tax and 118100 left in total, it is 40 paise.
    f.roundOff = f.grand - (f.taxable + f.cgst + f.sgst + f.igst);
    return f;
}

void NoteScreenState::_autoFillRoundOff() {
    const ItemTaxFigures::ZeroSign sign = ItemTaxFigures::ZeroSign::keepMinus;
    PurchaseTotals computed;
    try {
        computed = _computeTaxTotals();
    } catch (const DataError&) {
        // Lines beyond any count of paise: the save refuses them; nothing to propose here.
    }
    // When the lines could not be counted, the proposals are made from default totals.
    ItemTaxFigures::Proposals p = ItemTaxFigures::propose(computed, sign);
    if (returnsAllLeft()) {
        // The return of all that is left reverses the bill's figures exactly.
        const PaiseFigures f = _allLeft();
        p.cgst = ItemTaxFigures::twoDecimals(money::fromPaise(f.cgst), sign);
        p.sgst = ItemTaxFigures::twoDecimals(money::fromPaise(f.sgst), sign);
        p.igst = ItemTaxFigures::twoDecimals(money::fromPaise(f.igst), sign);
        p.roundOff = ItemTaxFigures::twoDecimals(money::fromPaise(f.roundOff), sign);
    } else if (bill_._originalInvoiceId && bill_._billLeft) {
        // Each note rounded up to the rupee would leave the last of several too little: the
        // proposal takes no more than the bill's total has left.
        const qint64 parts = money::toPaise(computed.taxable) + money::toPaise(computed.cgst) +
                             money::toPaise(computed.sgst) + money::toPaise(computed.igst);
        // The room may be smaller than the proposed round-off, or negative. With 117980 paise left
        // and parts of 117960 the room is 20, so a proposal of 0.40 becomes 0.20; with parts of
        // 118000 it becomes -0.20.
        const qint64 room = std::max<qint64>(0, bill_._billLeft->grandPaise) - parts;
        if (money::toPaise(readAmount(p.roundOff).value_or(0)) > room)
            p.roundOff = ItemTaxFigures::twoDecimals(money::fromPaise(room), sign);
    }
    lines_._takeProposals(p);
    if (isDebit()) eway_._clearEwayMarks();
    _changed();
}

void NoteScreenState::setFigureText(int field, const QString& text) {
    // The order of this array is the meaning of `field`: 0 CGST, 1 SGST, 2 IGST, 3 round-off.
    // Other numbers are ignored. No new proposals are made here, as they could replace what was
    // just typed.
    QString* fields[] = {&lines_._cgstController, &lines_._sgstController, &lines_._igstController,
                         &lines_._roundOffController};
    if (field < 0 || field > 3) return;
    *fields[field] = text;
    if (isDebit()) eway_._clearEwayMarks();
    _changed();
}

double NoteScreenState::roundOff() const {
    // An empty or unreadable field counts as no round-off.
    return readAmount(lines_._roundOffController).value_or(0);
}

NoteScreenState::PaiseFigures NoteScreenState::paiseFigures() const {
    // A return of all that is left goes by the bill's remainder alone, whatever the tax and
    // round-off fields say. The other totals here, storedTotals() and grandTotal(), are built on
    // this result and so follow the same choice.
    if (returnsAllLeft()) return _allLeft();
    const PurchaseTotals t = _getEffectiveTotals();
    PaiseFigures f;
    f.taxable = money::toPaise(t.taxable);
    f.cgst = money::toPaise(t.cgst);
    f.sgst = money::toPaise(t.sgst);
    f.igst = money::toPaise(t.igst);
    f.roundOff = money::toPaise(roundOff());
    f.grand = f.taxable + f.cgst + f.sgst + f.igst + f.roundOff;
    return f;
}

PurchaseTotals NoteScreenState::storedTotals() const {
    const PaiseFigures f = paiseFigures();
    PurchaseTotals t;
    t.taxable = money::fromPaise(f.taxable);
    t.cgst = money::fromPaise(f.cgst);
    t.sgst = money::fromPaise(f.sgst);
    t.igst = money::fromPaise(f.igst);
    // Taken back from the grand total, so it also fits the figures of a full return.
    t.preRoundTotal = money::fromPaise(f.grand - f.roundOff);
    return t;
}

double NoteScreenState::grandTotal() const {
    return money::fromPaise(paiseFigures().grand);
}

QString NoteScreenState::quantityNote(const QString& itemName) const {
    if (!bill_._originalInvoiceId || !bill_._billLeft) return QString();
    // Every line of the item is gathered, so an item entered on two lines is judged with both.
    std::vector<NoteBillLeft::Line> lines;
    for (const NoteBillLeft::Line& l : returnedLines())
        if (l.itemName == itemName) lines.push_back(l);
    return bill_._billLeft->quantityRefusal(lines);
}

}  // namespace orvanta
