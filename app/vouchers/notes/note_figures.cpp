// The note's figures: its lines from the grid, the exact taxes with the user's corrections, the
// proposals with their round-off, and the stored figures in whole paise held to what the linked
// bill has left.
#include <algorithm>

#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/notes/note_state.h"

namespace orvanta {

void NoteScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
    _takeGridLines(lines);
    if (isDebit()) _clearEwayMarks();
    _autoFillRoundOff();
}

PurchaseTotals NoteScreenState::_computeTaxTotals() const {
    return ItemTaxFigures::lineTotals(_items, _isIntraState);
}

std::optional<double> NoteScreenState::readAmount(const QString& text) {
    return figure_limits::readAmount(text);
}

PurchaseTotals NoteScreenState::_getEffectiveTotals() const {
    return ItemTaxFigures::effective(_computeTaxTotals(), _cgstController, _sgstController,
                                     _igstController, &NoteScreenState::readAmount);
}

void NoteScreenState::_autoFillRoundOff() {
    // A total just above a whole rupee keeps its sign: "-0.00".
    const ItemTaxFigures::Proposals p =
        ItemTaxFigures::propose(_computeTaxTotals(), ItemTaxFigures::ZeroSign::keepMinus);
    _takeProposals(p);
    if (isDebit()) _clearEwayMarks();
    _changed();
}

void NoteScreenState::setFigureText(int field, const QString& text) {
    QString* fields[] = {&_cgstController, &_sgstController, &_igstController,
                         &_roundOffController};
    if (field < 0 || field > 3) return;
    *fields[field] = text;
    if (isDebit()) _clearEwayMarks();
    _changed();
}

double NoteScreenState::roundOff() const {
    return readAmount(_roundOffController).value_or(0);
}

NoteScreenState::PaiseFigures NoteScreenState::paiseFigures() const {
    const PurchaseTotals t = _getEffectiveTotals();
    PaiseFigures f;
    f.taxable = money::toPaise(t.taxable);
    f.cgst = money::toPaise(t.cgst);
    f.sgst = money::toPaise(t.sgst);
    f.igst = money::toPaise(t.igst);
    f.roundOff = money::toPaise(roundOff());
    if (_originalInvoiceId && _billLeft && _billLeft->takesAll(returnedLines())) {
        const NoteBillLeft& left = *_billLeft;
        f.taxable = std::min(f.taxable, std::max<qint64>(0, left.taxablePaise));
        f.cgst = std::min(f.cgst, std::max<qint64>(0, left.cgstPaise));
        f.sgst = std::min(f.sgst, std::max<qint64>(0, left.sgstPaise));
        f.igst = std::min(f.igst, std::max<qint64>(0, left.igstPaise));
    }
    f.grand = f.taxable + f.cgst + f.sgst + f.igst + f.roundOff;
    return f;
}

double NoteScreenState::grandTotal() const {
    return money::fromPaise(paiseFigures().grand);
}

}  // namespace orvanta
