// The payment voucher's state: start-up, the grid's lines turned into the voucher, TDS, the
// automatic instrument number and the stored payment read back. The save and what follows it
// are in payment_screen_save.cpp.
#include "vouchers/bank/payment_state.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <algorithm>

#include "models/notifiers/app_notifiers.h"
#include "services/cheques/cheque_format_store.h"
#include "services/db/company_books.h"
#include "services/prefs/company_profile_prefs.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/tds/tds_payment_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

const QString kPayment = QStringLiteral("PAYMENT");
const QString kCheque = QStringLiteral("CHQ");

void debugPaymentError(const char* prefix, const std::exception& e) {
    qDebug().noquote() << QString::fromLatin1(prefix) + messageOf(e);
}

// Fixed English names, so the generated numbers do not change with the user's language. month
// counts from 1: 4 gives index 3, "Apr". It must not be 0.
QString monthAbbreviation(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::fromLatin1(names[(month - 1) % 12]);
}

}  // namespace

// The base is built first and copies hooks.common, and only then is the whole of hooks moved into
// the member. Nothing is loaded here; that waits for start. The TDS setting is read once, so this
// state keeps the value it began with.
PaymentScreenState::PaymentScreenState(ItemBillSources sources, QString companyId_, QString mode_,
                                       std::optional<qint64> voucherId_, VoucherDialogs& dialogs,
                                       PaymentScreenHooks hooks)
    : BankVoucherState(std::move(sources), std::move(companyId_), std::move(mode_), voucherId_,
                       kPayment, dialogs, hooks.common),
      hooks_(std::move(hooks)) {
    _voucherDate = Clock::now();
    _tdsDynamic = isTdsDynamicNotifier().value();
}

PaymentScreenState::~PaymentScreenState() {
    for (ExtraDebitLine& line : _extraDebitLines) line.dispose();
    for (VoucherExtraLine& line : _bankLines) line.dispose();
}

// Called once the state is ready to report changes, as the loads redraw through _changed. A viewed
// payment is loaded last, after the account and party lists have been asked for.
void PaymentScreenState::start() {
    _loadCompanyProfile();
    _loadBankCashAccounts();
    _loadPaperSize();
    _loadParties();
    if (isViewMode()) _loadVoucherForView();
}

// Gives up to two lines: the street, then the place with its state and PIN. "12 Mall Road", "Model
// Town", "Ludhiana", "Punjab" and "141002" become "12 Mall Road" over "Model Town, Ludhiana,
// Punjab-141002". Blank parts are dropped together with their separator, so no stray comma or
// empty line is left.
QString PaymentScreenState::composeAddress(const QString& street, const QString& area,
                                           const QString& district, const QString& state,
                                           const QString& pin) {
    const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    const auto join = [&](const QStringList& parts, const QString& separator) {
        QStringList kept;
        for (const QString& p : parts)
            if (!blank(p)) kept << p;
        return kept.join(separator);
    };
    const QString d = district.trimmed();
    // "Model Town Ludhiana" already names its district.
    const bool addDistrict = !d.isEmpty() && !area.toLower().contains(d.toLower());
    const QString place =
        join(addDistrict ? QStringList{area, district} : QStringList{area}, QStringLiteral(", "));
    QString region = join({place, state}, QStringLiteral(", "));
    const QString p = pin.trimmed();
    // With no place or state before it, the PIN stands alone without the hyphen.
    if (!p.isEmpty()) region = region.isEmpty() ? p : region + QLatin1Char('-') + p;
    return join({street, region}, QStringLiteral("\n"));
}

// Fills the company's details for the advice. If they cannot be read, the payment can still be
// entered; the error is only logged.
void PaymentScreenState::_loadCompanyProfile() {
    try {
        const CompanyProfilePrefs p = CompanyProfilePrefs::read(prefs(), companyId);
        _companyName = p.name;
        _companyAddress = composeAddress(p.street, p.area, p.district, p.state, p.pincode);
        _companyGstin = p.gstin;
        _companyPan = p.pan;
        _companyMobile = p.mobile;
        _companyEmail = p.email;
        // An empty path becomes nullopt, so that having no logo has one form in the state.
        _companyLogoPath = p.logoPath.isEmpty() ? std::nullopt : std::optional<QString>(p.logoPath);
        _changed();
    } catch (const std::exception& e) {
        debugPaymentError("Error loading company profile: ", e);
    }
}

void PaymentScreenState::_loadPaperSize() {
    try {
        _paperSize =
            prefs()
                .getString(VoucherConfigPrefs::key(companyId, QStringLiteral("payment_paper_size")))
                .value_or(QStringLiteral("A4"));
        _chequePrintingEnabled = ChequeFormatStore::isEnabled(prefs(), companyId);
        _changed();
    } catch (const std::exception&) {
        // Preferences that cannot be read give the same paper as none chosen, and leave cheque
        // printing off.
        _paperSize = QStringLiteral("A4");
        _chequePrintingEnabled = false;
    }
}

qint64 PaymentScreenState::_totalPayment() const {
    return ExtraDebitLines::totalPayment(_mainAmount(), _extraDebitLines);
}

// Decides both the button in the view and the cheque choice after a save. It needs the company's
// setting, the CHQ type and a bank to print for.
bool PaymentScreenState::_canPrintCheque() const {
    return _chequePrintingEnabled && _instType == kCheque && !_bankCashCode.isEmpty();
}

bool PaymentScreenState::_isTdsPayment() const {
    return PaymentTds::isTdsPayment(_partyCode, _tdsDynamic, isViewMode(),
                                    _viewChallan.has_value());
}

// Passes false so that only the interest follows the new amount; true would replace what the user
// just typed with the month's tax due. A viewed payment keeps its stored figures.
void PaymentScreenState::amountChanged() {
    allocation.suggest(amountText());
    if (_isTdsPayment() && !isViewMode()) _recalcTds(false);
    _changed();
}

// Turns the grid's lines into the voucher's fields: the first debit is the party, the first credit
// the bank, and the others become extra lines. The order is that returned by partyFirst, not
// necessarily the grid's own. What changed is worked out before any field is overwritten, because
// the party and the number are renewed only on a real change.
void PaymentScreenState::_onGridChanged(const std::vector<DcLine>& lines) {
    _gridLines = BillWiseAllocation::partyFirst(
        lines, QStringLiteral("D"),
        [this](const QString& code) { return _isBillWiseAccount(code); });
    std::vector<DcLine> debits, credits;
    for (const DcLine& line : _gridLines) (line.isDebit() ? debits : credits).push_back(line);
    const QString newParty = debits.empty() ? QString() : debits.front().accountCode;
    const QString newBank = credits.empty() ? QString() : credits.front().accountCode;
    const bool partyChanged = newParty != _partyCode;
    const bool bankChanged = newBank != _bankCashCode;

    for (ExtraDebitLine& line : _extraDebitLines) line.dispose();
    _extraDebitLines = ExtraDebitLines::fromGrid(_gridLines, _tdsDynamic);
    for (VoucherExtraLine& line : _bankLines) line.dispose();
    _bankLines.clear();
    // Starts at 1 because the first credit is the main bank line. Credits of 6000 and 4000 leave
    // one entry here, the 4000.
    for (size_t i = 1; i < credits.size(); ++i)
        _bankLines.emplace_back(VoucherExtraLine::Init{credits[i].accountCode, credits[i].amount,
                                                       credits[i].narration});
    _mainNarration = debits.empty() ? QString() : debits.front().narration;
    _bankNarration = credits.empty() ? QString() : credits.front().narration;
    if (bankChanged) {
        _bankCashCode = newBank;
        _bankNameController = newBank.isEmpty() ? QString() : _accountName(newBank);
    }
    // Only a removed party is handled here, and its bills and TDS month go with it. A new one
    // needs its ledger row and is chosen further down.
    if (partyChanged && newParty.isEmpty()) {
        _partyCode.clear();
        _partyGroupCode.clear();
        _partyNameController.clear();
        allocation.chooseParty(QString());
        _tdsMonth.reset();
    }
    _changed();
    // Has to follow the assignment of _bankCashCode, since the number is built from the bank's
    // name and its count of payments.
    if (bankChanged) _autoGenerateInstNo();
    if (partyChanged && !newParty.isEmpty()) {
        for (const QVariantMap& row : _parties)
            if (columnText(row, "account_code") == newParty) {
                _onPartySelected(row);
                break;
            }
    }
    // A typed amount stands. An empty one takes what choosing a TDS ledger above filled in: the
    // month's tax due, already pushed to the grid, so read from the lines as they stand now and
    // not from those this call began with.
    qint64 first = debits.empty() ? 0 : money::toPaise(debits.front().amount);
    // For a first debit of 0 whose TDS ledger has 5000 due, debits still says 0 while _gridLines
    // now says 5000, giving 500000 paise.
    if (first == 0) {
        const auto now = std::find_if(_gridLines.begin(), _gridLines.end(),
                                      [](const DcLine& line) { return line.isDebit(); });
        if (now != _gridLines.end()) first = money::toPaise(now->amount);
    }
    // Written only on a difference, so that an equal amount does not rewrite the text in the
    // field.
    if (first != _mainAmount()) setAmountText(amount_text::fieldText(first));
}

// Takes over the party's details and starts afresh what depended on the former one: the bills, the
// automatic interest and the TDS month. _partyCode must be set before the tests below, as they ask
// about the current party.
void PaymentScreenState::_onPartySelected(const QVariantMap& row) {
    _partyNameController = columnText(row, "name_en");
    _partyCode = columnText(row, "account_code");
    _partyGstin = columnText(row, "gstin");
    _partyAddress = columnText(row, "address");
    _partyGroupCode = columnText(row, "group_code");
    allocation.chooseParty(_partyCode);
    ExtraDebitLines::dropAutoInterest(_extraDebitLines);
    _tdsMonth.reset();
    _changed();
    if (_isTdsPayment()) {
        // The month comes first because _recalcTds does nothing without one. Passing true then
        // fills in the amount due for that month.
        _tdsMonth = PaymentTds::defaultMonth(_voucherDate.date());
        _recalcTds(true);
    }
    if (partyIsBillWise()) {
        allocation.refresh(books(), companyId);
        _changed();
    }
}

// An empty type counts as CHQ. A cheque's number has to be typed, so a number generated for
// another type is cleared, except in view mode, where it is the stored one. The other types get a
// generated number.
void PaymentScreenState::setInstType(const QString& type) {
    _instType = type.isEmpty() ? kCheque : type;
    _changed();
    if (_instType == kCheque) {
        if (!isViewMode()) {
            _instNoController.clear();
            _changed();
        }
    } else {
        _autoGenerateInstNo();
    }
}

// The month is part of the generated number and the date decides the interest, so both are
// renewed. The amount itself is kept.
void PaymentScreenState::setVoucherDate(const QDateTime& date) {
    _voucherDate = date;
    _changed();
    _autoGenerateInstNo();
    _recalcTds(false);
}

// The tax due differs from month to month, so here the amount is filled in again as well.
void PaymentScreenState::setTdsMonth(const QString& month) {
    _tdsMonth = month;
    _changed();
    _recalcTds(true);
}

QStringList PaymentScreenState::tdsMonthOptions() const {
    return PaymentTds::monthOptions(_voucherDate.date(), _tdsMonth);
}

// Brings the interest line and the grid into step with the month, date and amount. With
// refillAmount the tax due for the month replaces the amount first. The order matters: the
// interest is worked out on _mainAmount, and the grid is filled from both. An error is logged, and
// the payment can still be entered by hand.
void PaymentScreenState::_recalcTds(bool refillAmount) {
    if (!_isTdsPayment() || !_tdsMonth || isViewMode()) return;
    try {
        if (refillAmount) {
            auto db = books().database();
            setAmountText(PaymentTds::dueAmountText(*db, companyId, _partyCode, *_tdsMonth));
        }
        PaymentTds::applyInterest(_extraDebitLines,
                                  PaymentTds::interest(*_tdsMonth, _voucherDate, _mainAmount()));
        _changed();
        _pushTdsToGrid();
    } catch (const std::exception& e) {
        debugPaymentError("Error recalculating TDS: ", e);
    }
}

void PaymentScreenState::_pushTdsToGrid() {
    if (isViewMode()) return;
    const auto next =
        PaymentTds::pushToGrid(_gridLines, _partyCode, amountText(), _extraDebitLines,
                               [this](const QString& code) { return _accountName(code); });
    // An empty result means there is nothing to replace, and the grid is left alone.
    if (!next) return;
    // Stored before the grid is told, so that whatever the grid calls back sees the new lines.
    // _onGridChanged also relies on this when it looks for an amount filled in during its own run.
    _gridLines = *next;
    if (onReplaceGridLines) onReplaceGridLines(_gridLines);
    _changed();
}

// Gives the first word of the bank's name for use in a number: "Central Branch Account" becomes
// "Central". The name is trimmed first, since a leading space would make the first piece empty. An
// unknown code or a blank name gives "NA".
QString PaymentScreenState::_bankShortName(const QString& accountCode) const {
    for (const QVariantMap& row : _bankCashAccounts)
        if (columnText(row, "account_code") == accountCode) {
            const QString name = columnText(row, "name_en").trimmed();
            if (name.isEmpty()) break;
            return name.split(QRegularExpression(QStringLiteral("\\s+"))).front();
        }
    return QStringLiteral("NA");
}

// Starts one past the count and steps on until a number is free. With a count of 3 and serials 4
// and 5 taken, it returns the prefix with 6. It asks numberTaken, the same test that saveInCompany
// makes before storing.
QString PaymentScreenState::nextFreeNumber(SqliteDatabase& db, const QString& prefix,
                                           qint64 count) const {
    // The count is per month of any year and the word is a bank's first: a serial already
    // used (last year's April, another bank of the same word) is passed over.
    qint64 serial = count + 1;
    while (numberTaken(db, prefix + QString::number(serial))) ++serial;
    return prefix + QString::number(serial);
}

// Builds a number from type, bank word, month and serial, for example DIGITAL/Central/Apr/4 when
// three such payments are counted. It does nothing for a viewed payment, whose number is stored,
// for a cheque, whose number is typed, or before a bank is chosen. On an error the present number
// stays.
void PaymentScreenState::_autoGenerateInstNo() {
    if (isViewMode() || _instType == kCheque || _bankCashCode.isEmpty()) return;
    // Each run takes a new mark, and a run that finds a later mark below drops its result, so an
    // older number cannot overwrite a newer one.
    const int run = ++instNoRun_;
    try {
        auto db = books().database();
        const QDate date = _voucherDate.date();
        // The count covers this bank and this type, and only suggests where to begin; it is
        // nextFreeNumber that makes sure the number is unused.
        const qint64 count = BankVoucherStore::countInMonth(*db, companyId, kPayment,
                                                            _bankCashCode, _instType, date);
        const QString prefix = _instType + QLatin1Char('/') + _bankShortName(_bankCashCode) +
                               QLatin1Char('/') + monthAbbreviation(date.month()) +
                               QLatin1Char('/');
        const QString number = nextFreeNumber(*db, prefix, count);
        if (run != instNoRun_) return;
        _instNoController = number;
        _changed();
    } catch (const std::exception& e) {
        debugPaymentError("Error auto-generating Inst. No.: ", e);
    }
}

// Fills the form from the stored payment. The loading mark is cleared after the handler, so an
// error does not leave the screen loading; a payment that is not found leaves the fields as they
// were.
void PaymentScreenState::_loadVoucherForView() {
    if (!voucherId) return;
    _loadingVoucher = true;
    _changed();
    try {
        auto db = books().database();
        const std::optional<Stored> stored = readStored(*db, *voucherId);
        if (stored) {
            // The challan is read before anything is applied, so if that read fails the form is
            // not left half filled.
            const std::optional<QVariantMap> challan =
                TdsPaymentHelper::challanForPayment(*db, *voucherId);
            applyStored(*db, *stored);
            for (ExtraDebitLine& line : _extraDebitLines) line.dispose();
            _extraDebitLines = ExtraDebitLines::fromStored(stored->extraLines);
            _viewChallan = challan;
            // A missing challan and one without a month both end as nullopt, the form in which the
            // rest of the state tests for no month.
            const QString month =
                challan ? challan->value(QStringLiteral("tds_month")).toString() : QString();
            _tdsMonth = month.isEmpty() ? std::nullopt : std::optional<QString>(month);
            // Comes last because _formLines reads the fields and extra lines set just above.
            _gridLines = _formLines();
        }
    } catch (const std::exception& e) {
        debugPaymentError("Error loading voucher for view: ", e);
    }
    _loadingVoucher = false;
    _changed();
}

// Does the reverse of _onGridChanged: the voucher's fields become grid lines again, with each
// extra as a debit. Extras hold paise and grid lines rupees, so 150000 becomes 1500.00.
std::vector<DcLine> PaymentScreenState::_formLines() const {
    std::vector<DcLine> extras;
    for (const ExtraDebitLine& line : _extraDebitLines)
        extras.push_back({QStringLiteral("D"), line.accountCode, QString(),
                          money::fromPaise(line.amount()), line.narration});
    return formLinesWith(extras);
}

}  // namespace orvanta
