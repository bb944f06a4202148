// The arithmetic of the sale bill: lines, charges, the five figures, the inter-state decision,
// the e-way bill test and the place of supply.
#include <cmath>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/master_data/gst_state_codes.h"
#include "services/vouchers/bills/extra_charge_gst.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/common/item_tax_figures.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

// Turns the grid's lines and the typed charge rows into the bill's figures, and answers what the
// screen and the save ask about them. A grid change rebuilds the items, each with its own rounded
// taxes, and ends in _calculateTotals, which adds the charges and their tax. _checkGstTaxType sets
// the inter-state flag first and then has the taxes split again. The totals, the stored charges
// and the two checks on charges read the rows through countedRupees, so they agree on which rows
// count.
const QString kDiscountAccount = QStringLiteral("ACC_DISCOUNT_ALLOWED");
constexpr double kDefaultEwbLimit = 50000;

// The rupees of a charge row's amount text; nullopt when the row does not count (no account,
// a blank one, or an amount that is no number above 0).
std::optional<qint64> countedRupees(const SaleChargeRow& row) {
    if (!row.account || row.account->trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> amount = figure_limits::readAmount(row.amountText);
    if (!amount || *amount <= 0) return std::nullopt;
    try {
        // Rounded to the rupee before the sign is set: 149.60 counts as 150, or as -150 on the
        // discount account. The typed amount is above 0 here, so the account alone decides the
        // sign. A small amount such as 0.40 gives 0, which still counts as a row, unlike nullopt.
        const qint64 rupees = money::toPaise(money::round(*amount, 0)) / 100;
        return row.account->trimmed() == kDiscountAccount ? -rupees : rupees;
    } catch (const DataError&) {
        return std::nullopt;  // beyond any amount a bill can hold
    }
}

}  // namespace

// Fixes the taxable value in whole rupees first, then takes the stored rate and the taxes from it.
// The result depends on the inter-state flag and the GST setting at the time of the call, so a
// change of the flag needs the items built again.
InvoiceItemModel SaleBillScreenState::_buildItemModel(const QString& hsn, const QString& itemName,
                                                      const QString& unit, double gstRate,
                                                      double quantity, double rate) const {
    qint64 taxable = 0;
    try {
        taxable = money::roundedProductRupees(quantity, rate);
    } catch (const DataError&) {
        taxable = 0;
    }
    InvoiceItemModel line;
    line.itemName = itemName;
    line.hsnCd = hsn.isEmpty() ? QStringLiteral("9988") : hsn;
    line.uqcCode = unit;
    line.quantity = quantity;
    // Derived back from the rounded value: 3 at 33.35 is 100.05, kept as 100, so the rate becomes
    // 33.333... A quantity of 0 cannot divide, so the rate then stays as given.
    line.rate = quantity > 0 ? double(taxable) / quantity : rate;
    line.discountAmount = 0;
    line.gstRate = isGstApplicableNotifier().value() ? gstRate : 0.0;
    qint64 rateHundredths = 0;
    try {
        rateHundredths = money::rateHundredths(line.gstRate);
    } catch (const DataError&) {
        // The line's rate drops to 0 together with the tax, so the stored rate never names a tax
        // that was not charged.
        line.gstRate = 0;
    }
    // Each half is rounded up by itself. On 210 at 5% the IGST of 10.50 becomes 11, while CGST and
    // SGST of 5.25 become 6 each, 12 in all; halving the IGST would give other figures.
    if (party_._isInterState) {
        line.igstAmount = double(money::taxRoundedUp(taxable, rateHundredths, 1));
    } else {
        const double half = double(money::taxRoundedUp(taxable, rateHundredths, 2));
        line.cgstAmount = half;
        line.sgstAmount = half;
    }
    return line;
}

qint64 SaleBillFigurePart::lineTaxable(const InvoiceItemModel& line) {
    try {
        // The stored rate is taxable / quantity, so the product reads back the whole rupees.
        return money::roundedProductRupees(line.quantity, line.rate);
    } catch (const DataError&) {
        return 0;
    }
}

// Fills _items and _descriptionControllers in one loop, so that an index means the same line in
// both; the save pairs them by it. The grid lines are kept too, because _checkGstTaxType needs the
// typed rates to build the items again.
void SaleBillScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
    figures_._gridLines = lines;
    figures_._items.clear();
    figures_._descriptionControllers.clear();
    figures_._hasItemDescriptions = false;
    for (const DesktopItemLine& l : lines) {
        figures_._items.push_back(
            _buildItemModel(l.hsn, l.name, l.unit, l.gstRate, l.quantity, l.rate));
        figures_._descriptionControllers << l.description;
        if (!l.description.isEmpty()) figures_._hasItemDescriptions = true;
    }
    _calculateTotals();
}

// Recomputes every figure from the items and charge rows instead of adjusting the old ones, so
// repeated calls give the same result.
void SaleBillScreenState::_calculateTotals(bool resetEwayJson) {
    // Whole rupees for the values, paise for the taxes (whole rupees too, but summed exactly).
    qint64 subtotal = 0;
    qint64 cgst = 0;
    qint64 sgst = 0;
    qint64 igst = 0;
    std::vector<TaxableLine> taxable;
    taxable.reserve(figures_._items.size());
    for (const InvoiceItemModel& line : figures_._items) {
        const qint64 value = lineTaxable(line);
        subtotal += value;
        cgst += money::toPaise(line.cgstAmount);
        sgst += money::toPaise(line.sgstAmount);
        igst += money::toPaise(line.igstAmount);
        taxable.push_back({line.hsnCd, line.gstRate, double(value)});
    }
    qint64 netCharges = 0;
    // Rows are netted before any tax: freight of 200 and a discount of 50 give 150, which joins
    // the subtotal and is the amount split below. The net can be negative.
    for (const SaleChargeRow& row : figures_._extraChargeRows)
        if (const auto rupees = countedRupees(row)) netCharges += *rupees;
    subtotal += netCharges;
    // Needs all the lines gathered first, since the charges' tax is worked out from the lines'
    // rates and values.
    for (const ChargeShare& share :
         ExtraChargeGst::split(party_._isInterState, taxable, true, double(netCharges))) {
        cgst += money::toPaise(share.cgst);
        sgst += money::toPaise(share.sgst);
        igst += money::toPaise(share.igst);
    }
    figures_._subtotal = double(subtotal);
    figures_._totalCgst = money::fromPaise(cgst);
    figures_._totalSgst = money::fromPaise(sgst);
    figures_._totalIgst = money::fromPaise(igst);
    // The subtotal is in rupees and the taxes in paise, hence the factor 100: an inter-state line
    // of 210 with IGST 11 gives 21000 + 1100 = 22100 paise, or 221 rupees.
    figures_._grandTotal = money::fromPaise(subtotal * 100 + cgst + sgst + igst);
    // An e-way file generated for earlier figures no longer counts, so a save that needs one stops
    // until it is generated again.
    if (resetEwayJson) eway_._ewayJsonGenerated = false;
    _changed();
}

std::optional<QString> SaleBillScreenState::_partyLedgerStateCode() const {
    return GstStateCodes::codeOfStateName(party_._partyLedgerState);
}

void SaleBillScreenState::_checkGstTaxType() {
    // A saved bill keeps the tax type its stored state codes give, whatever its GSTINs say.
    if (isViewMode()) {
        _calculateTotals(false);
        return;
    }
    const QString own = letterhead_._myGstin.trimmed();
    if (own.isEmpty()) return;
    const QString party = party_._partyGstinController.trimmed();
    if (own.size() < 2) return;
    bool interState = party_._isInterState;
    if (party.size() >= 2) {
        // The first two characters of a GSTIN are its state code: 03 against 07 is inter-state, 03
        // against 03 is not. The party's GSTIN goes before the state in its ledger.
        interState = own.left(2) != party.left(2);
    } else if (!party_._partyAccountCode.trimmed().isEmpty()) {
        // A chosen party without GSTIN: the state its ledger names, intra-state when unknown.
        const auto code = _partyLedgerStateCode();
        interState = code && *code != own.left(2);
    } else {
        // Nothing names the party's state yet, so the flag and the figures stay as they are.
        return;
    }
    const bool previous = party_._isInterState;
    // Set before the rebuild below, because _buildItemModel reads it to choose between IGST and
    // the two halves.
    party_._isInterState = interState;
    // The items still hold taxes split for the old flag, so a changed flag builds them again from
    // the grid lines, which also ends in new totals.
    if (!isViewMode() && previous != interState && !figures_._gridLines.empty())
        _onGridChanged(std::vector<DesktopItemLine>(figures_._gridLines));
    else
        _calculateTotals();
}

// Compares trimmed, as countedRupees does, so the row it names is the one that is subtracted. No
// account gives false.
bool SaleBillFigurePart::_isDiscountAccount(const std::optional<QString>& accountCode) {
    return accountCode && accountCode->trimmed() == kDiscountAccount;
}

// A state code without an entry in the table gets the default of 50000.
double SaleBillScreenState::_interStateEwbThreshold() const {
    return eway_._interStateEwbThresholds.value(companyStateCode(), kDefaultEwbLimit);
}

bool SaleBillScreenState::_isEwayBillMandatory() const {
    EwayBillLimits limits;
    limits.intraState = eway_._intraStateEwbThresholds;
    limits.interState = eway_._interStateEwbThresholds;
    return limits.mandatory(isGstApplicableNotifier().value(), money::toPaise(figures_._grandTotal),
                            party_._isInterState, companyStateCode());
}

QString SaleBillFigurePart::_gstStateLabel(const QString& gstin) {
    return GstStateCodes::labelOf(GstStateCodes::codeOfGstin(gstin));
}

// In view mode a stored code goes before the GSTIN in the profile, so a later change of the
// profile does not move a saved bill to another state.
QString SaleBillScreenState::companyStateCode() const {
    if (isViewMode() && party_._savedCompanyStateCode && !party_._savedCompanyStateCode->isEmpty())
        return *party_._savedCompanyStateCode;
    return GstStateCodes::codeOfGstin(letterhead_._myGstin);
}

// Tries the stored code (view mode only), the party's GSTIN, the chosen ledger's state and last
// the company's own state, which treats an unknown party as local, as _checkGstTaxType does.
QString SaleBillScreenState::customerStateCode() const {
    if (isViewMode() && party_._savedCustomerStateCode &&
        !party_._savedCustomerStateCode->isEmpty())
        return *party_._savedCustomerStateCode;
    const QString fromGstin = GstStateCodes::codeOfGstin(party_._partyGstinController);
    if (!fromGstin.isEmpty()) return fromGstin;
    if (!party_._partyAccountCode.trimmed().isEmpty())
        if (const auto code = _partyLedgerStateCode()) return *code;
    return companyStateCode();
}

QString SaleBillScreenState::placeOfSupply() const {
    if (party_._partyGstinController.trimmed().size() >= 2)
        return _gstStateLabel(party_._partyGstinController);
    return GstStateCodes::labelOf(customerStateCode());
}

// Gives -1 while both the subtotal and the grand total are 0 or more. Otherwise lines and charges
// go on in paise to find the row to blame.
int SaleBillScreenState::chargeTakingBillBelowZero() const {
    if (money::toPaise(figures_._subtotal) >= 0 && money::toPaise(figures_._grandTotal) >= 0)
        return -1;
    qint64 lines = 0;
    for (const InvoiceItemModel& line : figures_._items) lines += lineTaxable(line) * 100;
    // Keeps one entry per row, empty for a row that does not count, so that the index found is the
    // row's index on the screen.
    std::vector<std::optional<qint64>> charges;
    for (const SaleChargeRow& row : figures_._extraChargeRows) {
        const auto rupees = countedRupees(row);
        charges.push_back(rupees ? std::optional<qint64>(*rupees * 100) : std::nullopt);
    }
    return ItemTaxFigures::chargeTakingBillBelowZero(lines, charges);
}

QString SaleBillScreenState::chargeNote(int index) const {
    // With the index held in range, it can never equal the -1 that the two checks below give for
    // no row.
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return QString();
    if (figure_limits::refusesAmount(figures_._extraChargeRows[std::size_t(index)].amountText))
        return amount_text::tooLargeText();
    if (index == chargeTakingBillBelowZero())
        return AppStrings::of(QStringLiteral("charge_takes_bill_below_zero"));
    if (index == chargeOnItemsWorthNothing())
        return AppStrings::of(QStringLiteral("charge_on_items_worth_nothing"));
    return QString();
}

// Looks for a charge only when every line is worth 0, which includes a bill without lines. It
// gives the first row that does not round to 0.
int SaleBillScreenState::chargeOnItemsWorthNothing() const {
    for (const InvoiceItemModel& line : figures_._items)
        if (lineTaxable(line) != 0) return -1;
    for (std::size_t i = 0; i < figures_._extraChargeRows.size(); ++i)
        if (const auto rupees = countedRupees(figures_._extraChargeRows[i]); rupees && *rupees != 0)
            return int(i);
    return -1;
}

std::vector<SaleBillCharge> SaleBillScreenState::countedCharges() const {
    std::vector<SaleBillCharge> charges;
    for (const SaleChargeRow& row : figures_._extraChargeRows) {
        const auto rupees = countedRupees(row);
        if (!rupees) continue;
        // The account is present here, because countedRupees gives no value for a row without one.
        const QString code = row.account->trimmed();
        charges.push_back({code, _chargeAccountName(code), double(*rupees)});
    }
    return charges;
}

// Falls back to the code itself when no ledger matches or the match has no name, so a stored
// charge still says which account it is.
QString SaleBillScreenState::_chargeAccountName(const QString& accountCode) const {
    for (const QVariantMap& ledger : _chargeAccounts) {
        if (ledger.value(QStringLiteral("account_code")).toString() != accountCode) continue;
        const QVariant name = ledger.value(QStringLiteral("name_en"));
        return name.isNull() || !name.isValid() ? accountCode : name.toString();
    }
    return accountCode;
}

}  // namespace orvanta
