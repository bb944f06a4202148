// The arithmetic of the purchase bill: its lines from the grid, the charges, the exact taxes,
// the user's corrections, the proposals and the same-state decision.
#include <cmath>

#include "models/app_notifiers.h"
#include "services/ai/scanned_results.h"
#include "services/vouchers/extra_charge_gst.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/party_filter.h"
#include "vouchers/purchase/purchase_state.h"

namespace orvanta {

namespace {

const QString kPurchaseDiscountAccount = QStringLiteral("ACC_DISCOUNT_ALLOWED");

}  // namespace

PurchaseScreenState::PurchaseScreenState(QString companyId_, VoucherDialogs& dialogs, QString mode_,
                                         std::optional<qint64> voucherId_)
    : companyId(std::move(companyId_)),
      mode(std::move(mode_)),
      voucherId(voucherId_),
      _invoiceDate(Clock::now()),
      dialogs_(dialogs) {}

PurchaseScreenState::~PurchaseScreenState() = default;

void PurchaseScreenState::_changed() {
    if (onChanged) onChanged();
}

void PurchaseScreenState::_notice(const QString& text) {
    if (!dialogs_.isShown()) return;
    notices << text;
    if (onNotice) onNotice(text);
}

std::optional<double> PurchaseScreenState::readNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Beyond what a bill holds the figure is refused, as one that reads as no number.
    if (!ok || !figure_limits::amountFits(value)) return std::nullopt;
    return value;
}

bool PurchaseScreenState::_isDiscountAccount(const std::optional<QString>& accountCode) {
    return accountCode && accountCode->trimmed() == kPurchaseDiscountAccount;
}

std::vector<PurchaseCharge> PurchaseScreenState::countedCharges() const {
    std::vector<PurchaseCharge> charges;
    for (const PurchaseChargeRow& row : _extraChargeRows) {
        if (!row.account || row.account->trimmed().isEmpty()) continue;
        const auto amount = readNumber(row.amountText);
        if (!amount || *amount <= 0) continue;
        const QString code = row.account->trimmed();
        const double value = money::round(*amount, 2);
        charges.push_back(
            {code, _chargeAccountName(code), code == kPurchaseDiscountAccount ? -value : value});
    }
    return charges;
}

PurchaseTotals PurchaseScreenState::_computeTaxTotals() const {
    PurchaseTotals t = ItemTaxFigures::lineTotals(_items, _isIntraState);
    std::vector<TaxableLine> lines;
    lines.reserve(_items.size());
    for (const PurchaseItemLine& item : _items) lines.push_back({item.hsn, item.gstRate, item.amt});
    // The charges as typed, unrounded: the taxable value keeps the paise of a freight.
    double netCharges = 0;
    for (const PurchaseChargeRow& row : _extraChargeRows) {
        if (!row.account || row.account->trimmed().isEmpty()) continue;
        const auto amount = readNumber(row.amountText);
        if (!amount || *amount <= 0) continue;
        netCharges += _isDiscountAccount(row.account) ? -*amount : *amount;
    }
    t.taxable += netCharges;
    for (const ChargeShare& share :
         ExtraChargeGst::split(!_isIntraState, lines, false, netCharges)) {
        t.cgst += share.cgst;
        t.sgst += share.sgst;
        t.igst += share.igst;
    }
    t.preRoundTotal = t.taxable + t.cgst + t.sgst + t.igst;
    return t;
}

PurchaseTotals PurchaseScreenState::_getEffectiveTotals() const {
    return ItemTaxFigures::effective(_computeTaxTotals(), _cgstController, _sgstController,
                                     _igstController, &PurchaseScreenState::readNumber);
}

void PurchaseScreenState::_autoFillRoundOff() {
    // -0.00 reads as a sign the user did not ask for.
    const ItemTaxFigures::Proposals p =
        ItemTaxFigures::propose(_computeTaxTotals(), ItemTaxFigures::ZeroSign::drop);
    _roundOffController = p.roundOff;
    _cgstController = p.cgst;
    _sgstController = p.sgst;
    _igstController = p.igst;
    _changed();
}

double PurchaseScreenState::roundOff() const {
    return readNumber(_roundOffController).value_or(0);
}

double PurchaseScreenState::grandTotal() const {
    // The sum of the parts as they are stored, in whole paise.
    const PurchaseTotals t = _getEffectiveTotals();
    return money::fromPaise(money::toPaise(t.taxable) + money::toPaise(t.cgst) +
                            money::toPaise(t.sgst) + money::toPaise(t.igst) +
                            money::toPaise(roundOff()));
}

void PurchaseScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
    _pendingGridLines.clear();
    const bool gst = isGstApplicableNotifier().value();
    _items.clear();
    for (const DesktopItemLine& l : lines) {
        PurchaseItemLine item;
        item.name = l.name;
        item.hsn = l.hsn;
        item.unit = l.unit;
        item.qty = l.quantity;
        item.rate = l.rate;
        item.amt = l.quantity * l.rate;
        item.gstRate = gst ? l.gstRate : 0.0;
        item.description = l.description;
        _items.push_back(item);
    }
    _itemsSignature = _itemsSig(_items);
    _autoFillRoundOff();
}

QString PurchaseScreenState::_itemsSig(const std::vector<PurchaseItemLine>& items) {
    QStringList parts;
    for (const PurchaseItemLine& i : items) {
        parts << i.name + QLatin1Char('|') + ExtraChargeGst::numberText(i.qty) + QLatin1Char('|') +
                     ExtraChargeGst::numberText(i.rate) + QLatin1Char('|') + i.unit +
                     QLatin1Char('|') + i.description;
    }
    return parts.join(QLatin1Char(';'));
}

std::vector<DesktopItemLine> PurchaseScreenState::gridLines() const {
    if (!_pendingGridLines.empty()) return _pendingGridLines;
    std::vector<DesktopItemLine> lines;
    lines.reserve(_items.size());
    for (const PurchaseItemLine& i : _items)
        lines.push_back({i.name, i.hsn, i.gstRate,
                         i.unit.isEmpty() ? QStringLiteral("PCS") : i.unit, i.qty, i.rate,
                         i.description, true});
    return lines;
}

bool PurchaseScreenState::syncGridVersion() {
    const QString sig = _itemsSig(_items);
    if (sig == _itemsSignature) return false;
    _itemsSignature = sig;
    ++_gridVersion;
    return true;
}

void PurchaseScreenState::_selectParty(const QVariantMap& ledger) {
    const auto text = [&](const char* key) {
        const QVariant v = ledger.value(QString::fromLatin1(key));
        return v.isNull() ? QString() : v.toString();
    };
    _partyNameController = text("name_en");
    _partyGstinController = text("gstin");
    _partyAccountCode = text("account_code");
    _partyAddress = text("address");
    _partyPhone = text("phone");
    _partyEmail = text("email");
    _partyLedgerState = text("state");
    _checkGstState();
    _changed();
}

void PurchaseScreenState::_checkGstState() {
    if (isViewMode()) return;
    const std::optional<bool> intra = ItemTaxFigures::isIntraState(
        _companyGstin, _partyGstinController, !_partyAccountCode.trimmed().isEmpty(), _partyLedgerState);
    if (!intra || *intra == _isIntraState) return;
    _isIntraState = *intra;
    _autoFillRoundOff();
}

QString PurchaseScreenState::companyStateCode() const {
    const QString own = _companyGstin.trimmed();
    return own.size() < 2 ? QString() : own.left(2);
}

QString PurchaseScreenState::customerStateCode() const {
    return ItemTaxFigures::partyStateCode(_companyGstin, _partyGstinController,
                                          !_partyAccountCode.trimmed().isEmpty(), _partyLedgerState);
}

bool PurchaseScreenState::partyQueryIsExact() const {
    return matchParties(_parties, _partyNameController).exact;
}

std::vector<QVariantMap> PurchaseScreenState::partySuggestions() const {
    const PartyMatches found = matchParties(_parties, _partyNameController);
    if (found.exact) return {};
    std::vector<QVariantMap> listed;
    for (const int i : found.matches) listed.push_back(_parties[std::size_t(i)]);
    return listed;
}

void PurchaseScreenState::_addExtraChargeRows() {
    _extraChargeRows.push_back({});
    _extraChargeRows.push_back({});
    _changed();
}

void PurchaseScreenState::_removeExtraChargeRow(std::size_t index) {
    if (index >= _extraChargeRows.size()) return;
    _extraChargeRows.erase(_extraChargeRows.begin() + std::ptrdiff_t(index));
    _autoFillRoundOff();
}

void PurchaseScreenState::setChargeAccount(std::size_t index, const QVariantMap& ledger) {
    if (index >= _extraChargeRows.size()) return;
    PurchaseChargeRow& row = _extraChargeRows[index];
    row.account = ledger.value(QStringLiteral("account_code")).toString();
    row.searchText = ledger.value(QStringLiteral("name_en")).toString();
    _autoFillRoundOff();
}

void PurchaseScreenState::setChargeSearch(std::size_t index, const QString& text) {
    if (index >= _extraChargeRows.size()) return;
    PurchaseChargeRow& row = _extraChargeRows[index];
    if (row.searchText == text) return;
    row.searchText = text;
    row.account.reset();
    _autoFillRoundOff();
}

void PurchaseScreenState::setChargeAmount(std::size_t index, const QString& text) {
    if (index >= _extraChargeRows.size()) return;
    if (_extraChargeRows[index].amountText == text) return;
    _extraChargeRows[index].amountText = text;
    _autoFillRoundOff();
}

QString PurchaseScreenState::_chargeAccountName(const QString& accountCode) const {
    for (const QVariantMap& ledger : _chargeAccounts) {
        if (ledger.value(QStringLiteral("account_code")).toString() != accountCode) continue;
        const QVariant name = ledger.value(QStringLiteral("name_en"));
        return name.isNull() ? accountCode : name.toString();
    }
    return accountCode;
}

std::vector<QVariantMap> PurchaseScreenState::chargeSuggestions(std::size_t index) const {
    if (index >= _extraChargeRows.size()) return {};
    const PurchaseChargeRow& row = _extraChargeRows[index];
    const QString query = row.searchText.trimmed().toLower();
    if (query.isEmpty()) return {};
    if (row.account && _chargeAccountName(*row.account).toLower() == query) return {};
    std::vector<QVariantMap> found;
    for (const QVariantMap& l : _chargeAccounts)
        if (l.value(QStringLiteral("name_en")).toString().toLower().contains(query))
            found.push_back(l);
    return found;
}

}  // namespace orvanta
