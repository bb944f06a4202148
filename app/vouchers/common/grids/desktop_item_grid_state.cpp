/*
 * Keeps an item entry table as text cells and turns it into bill lines. Quantity, rate,
 * completeness and totals are worked out from the cell texts each time they are asked for, so
 * these cannot go stale. A row counts only once an item is attached to it, through the initial
 * lines, a pick, or an item just added or changed. Edits that count end in notify(), which
 * rebuilds the full list with lines() and passes it to the callback. Lookups search masterItems_,
 * so a refreshed list has to be set before a new or renamed item is looked up.
 */
#include "vouchers/common/grids/desktop_item_grid_state.h"

#include <cmath>

#include "models/unit_table.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/text/typed_figure.h"
#include "vouchers/common/grids/entry_grid_rows.h"

namespace orvanta {

namespace {

QString textOf(const QVariantMap& row, const char* key) {
    // A missing key yields an invalid variant, which is null too, so absent and null fields both
    // come out as empty text.
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

// A number as stored or as its text; 0 when it reads as neither.
double numberOf(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (v.isNull()) return 0.0;
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

QString nameOf(const QVariantMap& row) {
    return textOf(row, "item_name");
}

// The item's own unit as a line carries it: a code where the master holds KG, GM or ML; "PCS"
// when it has none.
QString unitOfItem(const QVariantMap& item) {
    const QString unit = canonicalUnit(textOf(item, "unit"));
    return unit.isEmpty() ? QStringLiteral("PCS") : unit;
}

// A given unit as it stands, except the item master's KG, GM and ML, which become codes.
QString givenUnit(const QString& unit) {
    const QString upper = unit.trimmed().toUpper();
    // The mapped unit is taken only when it differs by more than blanks and case. If "pcs" maps to
    // "PCS", the text stays "pcs" as given.
    const QString mapped = canonicalUnit(unit);
    return mapped != upper ? mapped : unit;
}

}  // namespace

double DesktopItemGridState::readNumber(const QString& text) {
    return readTypedFigure(text).value_or(0.0);
}

double DesktopItemGridState::Row::qtyValue() const {
    return readNumber(qtyText);
}

double DesktopItemGridState::Row::rateValue() const {
    return readNumber(rateText);
}

DesktopItemGridState::Figure DesktopItemGridState::Row::figure() const {
    const double quantity = qtyValue();
    const double rate = rateValue();
    // The first limit that fails decides the result, so the product is judged only when quantity
    // and rate each fit on their own.
    if (!figure_limits::quantityFits(quantity)) return Figure::quantityTooLarge;
    if (!figure_limits::amountFits(rate)) return Figure::rateTooLarge;
    if (!figure_limits::amountFits(quantity * rate)) return Figure::amountTooLarge;
    return Figure::fits;
}

bool DesktopItemGridState::Row::isComplete() const {
    // This is the one gate for amounts, totals and reported lines; loosening it changes all of
    // them together.
    return master.has_value() && qtyValue() > 0 && rateValue() > 0 && figure() == Figure::fits;
}

bool DesktopItemGridState::Row::isEmpty() const {
    return itemText.trimmed().isEmpty() && qtyText.trimmed().isEmpty() &&
           rateText.trimmed().isEmpty();
}

void DesktopItemGridState::Row::clear() {
    *this = Row{};
}

QString DesktopItemGridState::num(double value) {
    // Whole doubles below 1e15 are exact and print without a decimal point or exponent, so 1200.0
    // gives "1200". Larger, fractional and non-finite values go to shortestText.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return money::shortestText(value);
}

// Fills the rows without calling the callback; needsFirstReport_ tells the host that a report is
// due. A fixed line keeps its own code and tax rate even if the item master now says otherwise,
// while a line that is not fixed takes them from the found item.
DesktopItemGridState::DesktopItemGridState(std::vector<ItemRow> masterItems, QStringList priceKeys,
                                           const std::vector<DesktopItemLine>& initialLines,
                                           Report onChanged)
    : masterItems_(std::move(masterItems)),
      priceKeys_(std::move(priceKeys)),
      onChanged_(std::move(onChanged)),
      rows_(std::max<size_t>(kMinRows, initialLines.size())) {
    for (size_t i = 0; i < initialLines.size(); ++i) {
        const DesktopItemLine& line = initialLines[i];
        Row& r = rows_[i];
        const std::optional<ItemRow> found = findItem(line.name);
        r.itemText = found ? nameOf(*found) : line.name;
        // A quantity or rate of 0 or less becomes a blank cell, which leaves the row incomplete
        // until a figure is typed.
        r.qtyText = line.quantity > 0 ? num(line.quantity) : QString();
        r.rateText = line.rate > 0 ? num(line.rate) : QString();
        r.unitText = givenUnit(line.unit);
        r.description = line.description;
        if (line.valuesFixed) {
            r.hsn = line.hsn;
            r.gstRate = line.gstRate;
            // A fixed line whose item is no longer in the list gets a one-field item holding just
            // its name. The row therefore still counts, and its text equals the item's name, so no
            // suggestions are offered for it.
            r.master = found ? *found : ItemRow{{QStringLiteral("item_name"), line.name}};
            continue;
        }
        needsFirstReport_ = true;
        if (!found) continue;  // keeps its text, counts once an item is picked
        r.master = *found;
        r.hsn = textOf(*found, "hsn_code");
        r.gstRate = numberOf(*found, "gst_rate");
        if (r.unitText.trimmed().isEmpty()) r.unitText = unitOfItem(*found);
    }
}

int DesktopItemGridState::activeRowClamped() const {
    // The constructor makes at least ten rows, so the upper bound is not below 0. With ten rows,
    // -1 becomes 0 and 10 becomes 9.
    return std::clamp(activeRow_, 0, rowCount() - 1);
}

std::optional<DesktopItemGridState::ItemRow> DesktopItemGridState::findItem(
    const QString& name) const {
    const QString key = name.trimmed().toLower();
    if (key.isEmpty()) return std::nullopt;
    // The match is returned as a copy, so it stays usable after setMasterItems replaces the list.
    for (const ItemRow& item : masterItems_)
        if (nameOf(item).toLower() == key) return item;
    return std::nullopt;
}

std::vector<DesktopItemGridState::ItemRow> DesktopItemGridState::matches(
    const QString& text) const {
    std::vector<ItemRow> out;
    const QString key = text.trimmed().toLower();
    // Every name contains the empty string, so without this check a blank cell would offer the
    // first eight items.
    if (key.isEmpty()) return out;
    for (const ItemRow& item : masterItems_) {
        if (!nameOf(item).toLower().contains(key)) continue;
        out.push_back(item);
        if (static_cast<int>(out.size()) == kMaxSuggestions) break;
    }
    return out;
}

std::vector<DesktopItemGridState::ItemRow> DesktopItemGridState::suggestionsFor(int row) const {
    if (!valid(row)) return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    if (r.master && r.itemText == nameOf(*r.master)) return {};
    return matches(r.itemText);
}

void DesktopItemGridState::setItemText(int row, const QString& text) {
    if (!valid(row)) return;
    Row& r = at(row);
    r.itemText = text;
    // Typing in a row without an item changes no reported line, so only losing the item reports.
    // The old code and tax rate remain in the row, but lines() skips it until a pick overwrites
    // them.
    if (r.master && text != nameOf(*r.master)) {
        r.master.reset();
        notify();
    }
}

void DesktopItemGridState::setQuantityText(int row, const QString& text) {
    if (!valid(row)) return;
    at(row).qtyText = text;
    notify();
}

void DesktopItemGridState::setUnitText(int row, const QString& text) {
    // The new text travels with the next report, whichever edit causes it; normalizeUnit sends one
    // itself.
    if (valid(row)) at(row).unitText = text;
}

void DesktopItemGridState::setRateText(int row, const QString& text) {
    if (!valid(row)) return;
    at(row).rateText = text;
    notify();
}

DesktopItemGridState::ItemSubmit DesktopItemGridState::submitItem(int row, int highlighted) {
    if (!valid(row)) return ItemSubmit::leaveGrid;
    const Row& r = rows_[static_cast<size_t>(row)];
    const QString text = r.itemText.trimmed();
    if (text.isEmpty()) return ItemSubmit::leaveGrid;
    if (r.master && nameOf(*r.master) == text) return ItemSubmit::toQuantity;
    // The search is repeated on the current text, so `highlighted` must index this same order, the
    // one suggestionsFor gives.
    const std::vector<ItemRow> found = matches(text);
    if (found.empty()) return ItemSubmit::notFound;
    // An index outside the matches is pulled to the nearest one: with three found, 5 picks the
    // last and -1 the first.
    pickItem(row, found[static_cast<size_t>(std::clamp<int>(highlighted, 0, found.size() - 1))]);
    return ItemSubmit::picked;
}

void DesktopItemGridState::pickItem(int row, const ItemRow& item) {
    if (!valid(row)) return;
    Row& r = at(row);
    // Must be worked out before r.master is overwritten below. Picking the same item again keeps a
    // typed unit and rate; a different item refills them.
    const bool changed = !r.master || nameOf(*r.master) != nameOf(item);
    r.master = item;
    r.itemText = nameOf(item);
    r.hsn = textOf(item, "hsn_code");
    r.gstRate = numberOf(item, "gst_rate");
    if (changed || r.unitText.trimmed().isEmpty()) r.unitText = unitOfItem(item);
    if (changed || r.rateText.trimmed().isEmpty()) {
        // The order of the keys is their priority. With a first price of 0 and a second of 40, the
        // rate becomes "40".
        for (const QString& key : priceKeys_) {
            const double price = numberOf(item, key.toLatin1().constData());
            if (price > 0) {
                r.rateText = num(price);
                break;
            }
        }
    }
    // Comes last so that the report carries the finished row.
    notify();
}

void DesktopItemGridState::normalizeUnit(int row) {
    if (!valid(row)) return;
    Row& r = at(row);
    const QString typed = canonicalUnit(r.unitText);
    if (isUnitCode(typed)) {
        r.unitText = typed;
    } else {
        // A row without an item, or whose item has no "unit" field, falls through to "PCS".
        const QString own = r.master ? canonicalUnit(textOf(*r.master, "unit")) : QString();
        r.unitText = isUnitCode(own) ? own : QStringLiteral("PCS");
    }
    notify();
}

DesktopItemGridState::RateSubmit DesktopItemGridState::submitRate(int row) const {
    if (!valid(row)) return RateSubmit::stay;
    const Row& r = rows_[static_cast<size_t>(row)];
    // The checks run in entry order and name the first cell still lacking something. Nothing is
    // moved here; the caller acts on the result.
    if (!r.master) return RateSubmit::toItem;
    if (!(r.qtyValue() > 0)) return RateSubmit::toQuantity;
    if (!(r.rateValue() > 0)) return RateSubmit::stay;
    return row == rowCount() - 1 ? RateSubmit::leaveGrid : RateSubmit::nextRow;
}

bool DesktopItemGridState::deleteRow(int row) {
    if (!entry_grid_rows::remove(rows_, row)) return false;
    notify();
    return true;
}

bool DesktopItemGridState::repeatAbove(int row, Cell focused) {
    if (row <= 0 || row >= rowCount()) return false;
    // Points at the one text member to copy, so the three text cells share the copy and report at
    // the end.
    QString Row::*text = nullptr;
    switch (focused) {
        case Cell::none:
            return false;
        case Cell::item: {
            const Row& above = rows_[static_cast<size_t>(row - 1)];
            // Text typed above without a picked item is not repeated.
            if (!above.master) return false;
            // pickItem reports by itself, so this branch returns before the notify() below and the
            // host hears of the change once.
            pickItem(row, ItemRow(*above.master));
            return true;
        }
        case Cell::quantity:
            text = &Row::qtyText;
            break;
        case Cell::unit:
            text = &Row::unitText;
            break;
        case Cell::rate:
            text = &Row::rateText;
            break;
    }
    if (!entry_grid_rows::copyFromAbove(rows_, row, text)) return false;
    notify();
    return true;
}

QString DesktopItemGridState::proposedNewName(int row) const {
    if (!valid(row)) return QString();
    const Row& r = rows_[static_cast<size_t>(row)];
    return r.master ? QString() : r.itemText.trimmed();
}

std::optional<int> DesktopItemGridState::placeAddedItem(int row, const QString& name) {
    const std::optional<ItemRow> found = findItem(name);
    if (!found || !valid(row)) return std::nullopt;
    int target = row;
    // The search for an empty row starts at the top, not below `row`. With rows 0 to 3 filled and
    // `row` 2, the item goes into row 4.
    if (rows_[static_cast<size_t>(row)].master) {
        for (int i = 0; i < rowCount(); ++i) {
            if (rows_[static_cast<size_t>(i)].isEmpty()) {
                target = i;
                break;
            }
        }
    }
    pickItem(target, *found);
    return target;
}

bool DesktopItemGridState::applyModifiedItem(int row, const QString& name) {
    const std::optional<ItemRow> found = findItem(name);
    if (!found || !valid(row)) return false;
    Row& r = at(row);
    // The fields are set directly because pickItem would see a changed name as a different item
    // and refill unit and rate. Renaming "Rod" to "Rod 8mm" must not undo a rate typed on the
    // bill.
    r.master = *found;
    r.itemText = nameOf(*found);
    r.hsn = textOf(*found, "hsn_code");
    r.gstRate = numberOf(*found, "gst_rate");
    notify();
    return true;
}

void DesktopItemGridState::setDescription(int row, const QString& text) {
    if (!valid(row)) return;
    at(row).description = text.trimmed();
    notify();
}

QString DesktopItemGridState::amountText(int row) const {
    if (!valid(row)) return QString();
    const Row& r = rows_[static_cast<size_t>(row)];
    const double amount = r.qtyValue() * r.rateValue();
    // An incomplete row shows a blank rather than 0.00. A complete one with 2.5 at 40 shows
    // "100.00".
    if (!r.isComplete() || !(amount > 0)) return QString();
    return QString::number(money::round(amount), 'f', 2);
}

QString DesktopItemGridState::quantityTotalText() const {
    double sum = 0;
    for (const Row& r : rows_)
        if (r.isComplete()) sum += r.qtyValue();
    // Decimal quantities add up with binary noise (0.1 + 0.2); six places keep what was typed.
    return sum > 0 ? num(money::round(sum, 6)) : QString();
}

QString DesktopItemGridState::amountTotalText() const {
    double sum = 0;
    for (const Row& r : rows_)
        if (r.isComplete()) sum += r.qtyValue() * r.rateValue();
    // The products are added unrounded and rounded once here. Three rows of 1 x 0.333 show 0.33
    // each and total 1.00.
    return QString::number(money::round(sum), 'f', 2);
}

std::vector<DesktopItemLine> DesktopItemGridState::lines() const {
    std::vector<DesktopItemLine> out;
    for (const Row& r : rows_) {
        if (!r.isComplete()) continue;
        const QString unit = canonicalUnit(r.unitText);
        // Marked as fixed so that a grid later built from these lines keeps their code and tax
        // rate instead of reading the item master again.
        out.push_back({.name = r.itemText.trimmed(),
                       .hsn = r.hsn,
                       .gstRate = r.gstRate,
                       .unit = unit.isEmpty() ? QStringLiteral("PCS") : unit,
                       .quantity = r.qtyValue(),
                       .rate = r.rateValue(),
                       .description = r.description,
                       .valuesFixed = true});
    }
    return out;
}

void DesktopItemGridState::notify() {
    // Calling an empty std::function would throw, so a grid without a callback simply stays
    // silent.
    if (onChanged_) onChanged_(lines());
}

}  // namespace orvanta
