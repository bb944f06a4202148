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

const QString kDiscountAccount = QStringLiteral("ACC_DISCOUNT_ALLOWED");
constexpr double kDefaultEwbLimit = 50000;

// The rupees of a charge row's amount text; nullopt when the row does not count (no account,
// a blank one, or an amount that is no number above 0).
std::optional<qint64> countedRupees(const SaleChargeRow& row) {
    if (!row.account || row.account->trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> amount = figure_limits::readAmount(row.amountText);
    if (!amount || *amount <= 0) return std::nullopt;
    try {
        const qint64 rupees = money::toPaise(money::round(*amount, 0)) / 100;
        return row.account->trimmed() == kDiscountAccount ? -rupees : rupees;
    } catch (const DataError&) {
        return std::nullopt;  // beyond any amount a bill can hold
    }
}

}  // namespace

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
    line.rate = quantity > 0 ? double(taxable) / quantity : rate;
    line.discountAmount = 0;
    line.gstRate = isGstApplicableNotifier().value() ? gstRate : 0.0;
    qint64 rateHundredths = 0;
    try {
        rateHundredths = money::rateHundredths(line.gstRate);
    } catch (const DataError&) {
        line.gstRate = 0;
    }
    if (_isInterState) {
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

void SaleBillScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
    _gridLines = lines;
    _items.clear();
    _descriptionControllers.clear();
    _hasItemDescriptions = false;
    for (const DesktopItemLine& l : lines) {
        _items.push_back(_buildItemModel(l.hsn, l.name, l.unit, l.gstRate, l.quantity, l.rate));
        _descriptionControllers << l.description;
        if (!l.description.isEmpty()) _hasItemDescriptions = true;
    }
    _calculateTotals();
}

void SaleBillScreenState::_calculateTotals(bool resetEwayJson) {
    // Whole rupees for the values, paise for the taxes (whole rupees too, but summed exactly).
    qint64 subtotal = 0;
    qint64 cgst = 0;
    qint64 sgst = 0;
    qint64 igst = 0;
    std::vector<TaxableLine> taxable;
    taxable.reserve(_items.size());
    for (const InvoiceItemModel& line : _items) {
        const qint64 value = lineTaxable(line);
        subtotal += value;
        cgst += money::toPaise(line.cgstAmount);
        sgst += money::toPaise(line.sgstAmount);
        igst += money::toPaise(line.igstAmount);
        taxable.push_back({line.hsnCd, line.gstRate, double(value)});
    }
    qint64 netCharges = 0;
    for (const SaleChargeRow& row : _extraChargeRows)
        if (const auto rupees = countedRupees(row)) netCharges += *rupees;
    subtotal += netCharges;
    for (const ChargeShare& share :
         ExtraChargeGst::split(_isInterState, taxable, true, double(netCharges))) {
        cgst += money::toPaise(share.cgst);
        sgst += money::toPaise(share.sgst);
        igst += money::toPaise(share.igst);
    }
    _subtotal = double(subtotal);
    _totalCgst = money::fromPaise(cgst);
    _totalSgst = money::fromPaise(sgst);
    _totalIgst = money::fromPaise(igst);
    _grandTotal = money::fromPaise(subtotal * 100 + cgst + sgst + igst);
    if (resetEwayJson) _ewayJsonGenerated = false;
    _changed();
}

std::optional<QString> SaleBillScreenState::_partyLedgerStateCode() const {
    return GstStateCodes::codeOfStateName(_partyLedgerState);
}

void SaleBillScreenState::_checkGstTaxType() {
    // A saved bill keeps the tax type its stored state codes give, whatever its GSTINs say.
    if (isViewMode()) {
        _calculateTotals(false);
        return;
    }
    const QString own = _myGstin.trimmed();
    if (own.isEmpty()) return;
    const QString party = _partyGstinController.trimmed();
    if (own.size() < 2) return;
    bool interState = _isInterState;
    if (party.size() >= 2) {
        interState = own.left(2) != party.left(2);
    } else if (!_partyAccountCode.trimmed().isEmpty()) {
        // A chosen party without GSTIN: the state its ledger names, intra-state when unknown.
        const auto code = _partyLedgerStateCode();
        interState = code && *code != own.left(2);
    } else {
        return;
    }
    const bool previous = _isInterState;
    _isInterState = interState;
    if (!isViewMode() && previous != interState && !_gridLines.empty())
        _onGridChanged(std::vector<DesktopItemLine>(_gridLines));
    else
        _calculateTotals();
}

bool SaleBillFigurePart::_isDiscountAccount(const std::optional<QString>& accountCode) {
    return accountCode && accountCode->trimmed() == kDiscountAccount;
}

double SaleBillScreenState::_interStateEwbThreshold() const {
    return _interStateEwbThresholds.value(companyStateCode(), kDefaultEwbLimit);
}

bool SaleBillScreenState::_isEwayBillMandatory() const {
    EwayBillLimits limits;
    limits.intraState = _intraStateEwbThresholds;
    limits.interState = _interStateEwbThresholds;
    return limits.mandatory(isGstApplicableNotifier().value(), money::toPaise(_grandTotal),
                            _isInterState, companyStateCode());
}

QString SaleBillFigurePart::_gstStateLabel(const QString& gstin) {
    return GstStateCodes::labelOf(GstStateCodes::codeOfGstin(gstin));
}

QString SaleBillScreenState::companyStateCode() const {
    if (isViewMode() && _savedCompanyStateCode && !_savedCompanyStateCode->isEmpty())
        return *_savedCompanyStateCode;
    return GstStateCodes::codeOfGstin(_myGstin);
}

QString SaleBillScreenState::customerStateCode() const {
    if (isViewMode() && _savedCustomerStateCode && !_savedCustomerStateCode->isEmpty())
        return *_savedCustomerStateCode;
    const QString fromGstin = GstStateCodes::codeOfGstin(_partyGstinController);
    if (!fromGstin.isEmpty()) return fromGstin;
    if (!_partyAccountCode.trimmed().isEmpty())
        if (const auto code = _partyLedgerStateCode()) return *code;
    return companyStateCode();
}

QString SaleBillScreenState::placeOfSupply() const {
    if (_partyGstinController.trimmed().size() >= 2) return _gstStateLabel(_partyGstinController);
    return GstStateCodes::labelOf(customerStateCode());
}

int SaleBillScreenState::chargeTakingBillBelowZero() const {
    if (money::toPaise(_subtotal) >= 0 && money::toPaise(_grandTotal) >= 0) return -1;
    qint64 lines = 0;
    for (const InvoiceItemModel& line : _items) lines += lineTaxable(line) * 100;
    std::vector<std::optional<qint64>> charges;
    for (const SaleChargeRow& row : _extraChargeRows) {
        const auto rupees = countedRupees(row);
        charges.push_back(rupees ? std::optional<qint64>(*rupees * 100) : std::nullopt);
    }
    return ItemTaxFigures::chargeTakingBillBelowZero(lines, charges);
}

QString SaleBillScreenState::chargeNote(int index) const {
    if (index < 0 || index >= int(_extraChargeRows.size())) return QString();
    if (figure_limits::refusesAmount(_extraChargeRows[std::size_t(index)].amountText))
        return amount_text::tooLargeText();
    if (index == chargeTakingBillBelowZero())
        return AppStrings::of(QStringLiteral("charge_takes_bill_below_zero"));
    return QString();
}

std::vector<SaleBillCharge> SaleBillScreenState::countedCharges() const {
    std::vector<SaleBillCharge> charges;
    for (const SaleChargeRow& row : _extraChargeRows) {
        const auto rupees = countedRupees(row);
        if (!rupees) continue;
        const QString code = row.account->trimmed();
        charges.push_back({code, _chargeAccountName(code), double(*rupees)});
    }
    return charges;
}

QString SaleBillScreenState::_chargeAccountName(const QString& accountCode) const {
    for (const QVariantMap& ledger : _chargeAccounts) {
        if (ledger.value(QStringLiteral("account_code")).toString() != accountCode) continue;
        const QVariant name = ledger.value(QStringLiteral("name_en"));
        return name.isNull() || !name.isValid() ? accountCode : name.toString();
    }
    return accountCode;
}

}  // namespace orvanta
