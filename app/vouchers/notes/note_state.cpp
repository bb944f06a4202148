// The credit and debit note's state: start-up, letterhead, lists, the party and its bills, the
// original bill's items, the figures, and the saved note read back for viewing.
#include "vouchers/notes/note_state.h"

#include <QtCore/QDebug>

#include <cmath>

#include "language/app_strings.h"
#include "models/app_notifiers.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/item_bill_masters.h"
#include "services/vouchers/item_bill_store.h"
#include "vouchers/common/voucher_counter_series.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/outside_json.h"
#include "vouchers/common/company_snapshot_fields.h"
#include "vouchers/common/party_filter.h"
#include "vouchers/purchase/purchase_state.h"

namespace orvanta {

namespace {

QString noteTextOf(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// A number, or a text that reads as one; else 0.
double noteNumberOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return 0;
    bool ok = false;
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

QString noteJsonText(const Json& object, const char* key) {
    return CompanySnapshotFields::textAt(object, key);
}

Json noteSnapshotObject(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return Json();
    Json parsed = OutsideJson::parseOrDiscarded(*text, OutsideJson::kMaxStoredBytes);
    return parsed.is_object() ? parsed : Json();
}


}  // namespace

NoteScreenState::NoteScreenState(NoteKind kind_, QString companyId_, VoucherDialogs& dialogs,
                                 QString mode_, std::optional<qint64> voucherId_)
    : kind(kind_),
      companyId(std::move(companyId_)),
      mode(std::move(mode_)),
      voucherId(voucherId_),
      _noteDate(Clock::now()),
      dialogs_(dialogs) {}

NoteScreenState::~NoteScreenState() = default;

QString NoteScreenState::voucherType() const {
    return isDebit() ? QStringLiteral("DEBIT_NOTE") : QStringLiteral("CREDIT_NOTE");
}

QString NoteScreenState::billType() const {
    return isDebit() ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
}

const VoucherCounterSeries& NoteScreenState::numberSeries() const {
    return isDebit() ? VoucherCounterSeries::debitNotes() : VoucherCounterSeries::creditNotes();
}

void NoteScreenState::_changed() {
    if (onChanged) onChanged();
}

void NoteScreenState::_noticeText(const QString& text, NoteNotice::Tone tone) {
    if (!dialogs_.isShown()) return;
    const NoteNotice notice{text, tone};
    notices.push_back(notice);
    if (onNotice) onNotice(notice);
}

void NoteScreenState::_notice(const QString& key, NoteNotice::Tone tone) {
    _noticeText(AppStrings::of(key), tone);
}

// --- Start-up --------------------------------------------------------------------------------

void NoteScreenState::start() {
    _loadGridConfig();
    _loadCompanyProfile();
    _loadDbMasterData();
    if (isDebit()) _loadEwayBillThresholds();
    if (isViewMode())
        _loadVoucherForView();
    else
        _loadNoteNumber();
}

void NoteScreenState::_loadGridConfig() {
    try {
        _askDescription =
            PreferenceStore::instance()
                .getBool(numberSeries().key(companyId, "item_description"))
                .value_or(false);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading grid config: ") + messageOf(e);
    }
    _changed();
}

void NoteScreenState::_loadCompanyProfile() {
    try {
        PreferenceStore& prefs = PreferenceStore::instance();
        const auto pref = [&](const char* suffix) {
            return prefs.getString(companyId + QString::fromLatin1(suffix)).value_or(QString());
        };
        const auto flag = [&](const char* suffix, bool fallback) {
            return prefs.getBool(companyId + QString::fromLatin1(suffix)).value_or(fallback);
        };
        const QString msme = pref("_msme");
        const QString logo = pref("_logo_path");
        _companyName = pref("_name");
        _companyArea = pref("_area");
        _companyPincode = pref("_pincode");
        _companyAddress = BillLetterhead::joinAddress(pref("_street"), _companyArea, pref("_district"),
                                                  pref("_state"), _companyPincode);
        _companyGstin = pref("_gstin");
        _companyPan = pref("_pan");
        _companyPhone = pref("_mobile");
        _companyEmail = pref("_email");
        _companyMsme =
            flag("_show_msme_number", false) && !msme.trimmed().isEmpty() ? msme : QString();
        _companyBankDetails.clear();
        if (flag("_show_bank_details", true))
            _companyBankDetails = {{QStringLiteral("bank_name"), pref("_bank_name")},
                                   {QStringLiteral("branch"), pref("_branch_address")},
                                   {QStringLiteral("account_no"), pref("_account_no")},
                                   {QStringLiteral("ifsc"), pref("_ifsc_code")}};
        _companyUpiId = pref("_upi_id");
        _companyLogoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
        _companyTermsAndConditions.clear();
        for (const QString& line : pref("_bill_terms").split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) _companyTermsAndConditions << line.trimmed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading company profile: ") + messageOf(e);
    }
    _isLoadingProfile = false;
    _changed();
}

void NoteScreenState::_loadDbMasterData() {
    try {
        const QString partyGroup = isDebit() ? QStringLiteral("GRP_SUNDRY_CREDITORS")
                                             : QStringLiteral("GRP_SUNDRY_DEBTORS");
        ItemBillMasters masters = ItemBillMasters::forNotes(
            *DatabaseHelper::instance().database(), companyId, partyGroup, billType());
        if (!dialogs_.isShown()) return;
        _parties = std::move(masters.parties);
        _dbItems = std::move(masters.items);
        ++_masterDataVersion;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading parties/items: ") + messageOf(e);
    }
    _changed();
}

void NoteScreenState::_loadNoteNumber() {
    std::optional<qint64> highest;
    try {
        highest = numberSeries().highestInBooks(*DatabaseHelper::instance().database(), companyId);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error reading the highest note number: ") +
                                  messageOf(e);
    }
    try {
        _noteNo = numberSeries().propose(companyId, highest);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading note number: ") + messageOf(e);
    }
    _changed();
}

void NoteScreenState::_loadVoucherForView() {
    if (!voucherId) return;
    _isLoadingVoucher = true;
    _changed();
    try {
        const std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
        const std::optional<InvoiceModel> stored = ItemBillStore::header(*db, *voucherId);
        if (!stored) {
            _isLoadingVoucher = false;
            _changed();
            return;
        }
        const InvoiceModel& note = *stored;
        const auto itemRows = ItemBillStore::lineRows(*db, *voucherId);
        const Json party = noteSnapshotObject(note.partySnapshotJson);
        const std::optional<QVariantMap> ledger =
            ItemBillStore::ledger(*db, note.companyId, note.accountCode);
        const Json company = noteSnapshotObject(note.companySnapshotJson);
        std::optional<QString> billNo;
        std::optional<QString> billDate;
        if (note.originalInvoiceId) {
            if (const auto bill = ItemBillStore::header(*db, *note.originalInvoiceId)) {
                billNo = bill->invoiceNo;
                billDate = bill->invoiceDate;
            }
        }
        if (!dialogs_.isShown()) return;

        _noteNo = note.invoiceNo;
        const QDate date = QDate::fromString(note.invoiceDate, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) _noteDate = QDateTime(date, _noteDate.time());
        _savedNoteDate = note.invoiceDate;
        _partyAccountCode = note.accountCode;
        _isIntraState = note.companyStateCode == note.customerStateCode;
        const auto plain = [](double v) { return QString::number(v, 'f', 2); };
        _roundOffController = plain(note.roundOff);
        _cgstController = plain(note.cgstTotal);
        _sgstController = plain(note.sgstTotal);
        _igstController = plain(note.igstTotal);
        _reasonController = note.narration.value_or(QString());
        _originalInvoiceId = note.originalInvoiceId;
        _originalInvoiceNo = billNo;
        _originalInvoiceDate = billDate;
        if (party.is_object()) {
            _partyNameController = noteJsonText(party, "name");
            _partyGstin = noteJsonText(party, "gstin");
            _partyAddress = noteJsonText(party, "address");
            _partyPhone = noteJsonText(party, "phone");
            _partyEmail = noteJsonText(party, "email");
        } else if (ledger) {
            _partyNameController = noteTextOf(ledger->value(QStringLiteral("name_en")));
            _partyGstin = noteTextOf(ledger->value(QStringLiteral("gstin")));
            _partyAddress = noteTextOf(ledger->value(QStringLiteral("address")));
            _partyState = noteTextOf(ledger->value(QStringLiteral("state")));
            _partyPhone = noteTextOf(ledger->value(QStringLiteral("phone")));
            _partyEmail = noteTextOf(ledger->value(QStringLiteral("email")));
        }
        if (isDebit() && !party.is_object() && ledger) {
            _partyCity = noteTextOf(ledger->value(QStringLiteral("city")));
            _partyPincode = noteTextOf(ledger->value(QStringLiteral("pincode")));
        }
        if (company.is_object()) {
            CompanySnapshotFields::apply(company, *this);
            if (!isDebit()) {
                _seriesId = noteJsonText(company, "seriesId");
                _brandOf = noteJsonText(company, "brandOf");
            }
        }
        if (isDebit()) {
            _ewayBillNoController = note.ewayBillNo.value_or(QString());
            if (note.ewayBillDate && !note.ewayBillDate->isEmpty()) {
                const QDate d = QDate::fromString(*note.ewayBillDate, QStringLiteral("yyyy-MM-dd"));
                if (d.isValid()) _ewayBillDate = d;
            }
        }
        _items.clear();
        for (const QVariantMap& r : itemRows) {
            PurchaseItemLine item;
            item.name = noteTextOf(r.value(QStringLiteral("item_name")));
            item.description = noteTextOf(r.value(QStringLiteral("item_description")));
            item.hsn = noteTextOf(r.value(QStringLiteral("hsn_cd")));
            item.unit = noteTextOf(r.value(QStringLiteral("uqc_code")));
            if (item.unit.isEmpty()) item.unit = QStringLiteral("PCS");
            item.qty = noteNumberOf(r.value(QStringLiteral("quantity")));
            item.rate = noteNumberOf(r.value(QStringLiteral("rate")));
            item.gstRate = noteNumberOf(r.value(QStringLiteral("gst_rate")));
            item.amt = item.qty * item.rate;
            _items.push_back(item);
        }
        // The next build sees the lines moved and makes a new grid of them.
    } catch (const std::exception& e) {
        qDebug().noquote() << (isDebit() ? QStringLiteral("Error loading debit note voucher for view: ")
                                         : QStringLiteral("Error loading credit note voucher for view: ")) +
                                  messageOf(e);
    }
    _isLoadingVoucher = false;
    _changed();
}

// --- Party and original bill ----------------------------------------------------------------

NoteScreenState::PartySearch NoteScreenState::partySearch() const {
    const PartyMatches found = matchParties(_parties, _partyNameController);
    PartySearch r;
    r.matches = found.matches;
    r.exact = found.exact;
    const bool typed = !_partyNameController.trimmed().isEmpty();
    r.showList = typed && !found.exact && !found.matches.empty();
    r.showNotAvailable = typed && !found.exact && found.matches.empty();
    return r;
}

void NoteScreenState::setPartyName(const QString& text) {
    _partyNameController = text;
    _changed();
}

void NoteScreenState::_selectParty(const QVariantMap& ledger) {
    const auto text = [&](const char* key) {
        return noteTextOf(ledger.value(QString::fromLatin1(key)));
    };
    _partyNameController = text("name_en");
    _partyGstin = text("gstin");
    _partyAccountCode = text("account_code");
    _partyAddress = text("address");
    _partyState = text("state");
    _partyPhone = text("phone");
    _partyEmail = text("email");
    if (isDebit()) {
        _partyCity = text("city");
        _partyPincode = text("pincode");
        _clearEwayMarks();
    }
    _billLeft.reset();
    _originalInvoiceId.reset();
    _originalInvoiceNo.reset();
    _originalInvoiceDate.reset();
    _billSearchController.clear();
    _checkGstState();
    _changed();
    _loadPartyBills();
}

void NoteScreenState::_checkGstState() {
    if (isViewMode()) return;
    const std::optional<bool> intra = ItemTaxFigures::isIntraState(
        _companyGstin, _partyGstin, !_partyAccountCode.trimmed().isEmpty(), _partyState);
    if (!intra || *intra == _isIntraState) return;
    _isIntraState = *intra;
    // The old split would stay in the fields of the other kind and still count.
    _autoFillRoundOff();
}

QString NoteScreenState::companyStateCode() const {
    const QString own = _companyGstin.trimmed();
    return own.size() < 2 ? QString() : own.left(2);
}

QString NoteScreenState::customerStateCode() const {
    return ItemTaxFigures::partyStateCode(_companyGstin, _partyGstin,
                                          !_partyAccountCode.trimmed().isEmpty(), _partyState);
}

void NoteScreenState::_loadPartyBills() {
    const QString code = _partyAccountCode.trimmed();
    if (code.isEmpty()) {
        _partyBills.clear();
        _changed();
        return;
    }
    try {
        auto bills = ItemBillStore::billsOf(*DatabaseHelper::instance().database(), companyId,
                                            billType(), code);
        if (!dialogs_.isShown()) return;
        _partyBills = std::move(bills);
    } catch (const std::exception& e) {
        qDebug().noquote() << (isDebit() ? QStringLiteral("Error loading supplier purchase bills: ")
                                         : QStringLiteral("Error loading customer sale bills: ")) +
                                  messageOf(e);
    }
    _changed();
}

std::vector<QVariantMap> NoteScreenState::billMatches() const {
    const QString query = _billSearchController.trimmed().toLower();
    if (query.isEmpty()) return {};
    std::vector<QVariantMap> found;
    for (const QVariantMap& bill : _partyBills)
        if (noteTextOf(bill.value(QStringLiteral("invoice_no"))).toLower().contains(query))
            found.push_back(bill);
    return found;
}

QString NoteScreenState::billSubtitle(const QVariantMap& bill) {
    const double total = noteNumberOf(bill.value(QStringLiteral("grand_total")));
    QString text = noteTextOf(bill.value(QStringLiteral("invoice_date"))) +
                   QStringLiteral(" | ₹") + QString::number(money::round(total, 0), 'f', 0);
    if (isCancelledBill(bill)) text += QStringLiteral(" | ") + uiText("note_bill_cancelled_mark");
    return text;
}

bool NoteScreenState::isCancelledBill(const QVariantMap& bill) {
    return bill.value(QStringLiteral("is_cancelled")).toInt() != 0;
}

QCoro::Task<void> NoteScreenState::_selectOriginalBill(QVariantMap bill) {
    if (!_items.empty() && askReplaceItems) {
        const Lifeline::Watch alive = life_.watch();
        const bool yes = co_await askReplaceItems();
        if (alive.expired() || !yes) co_return;
    }
    if (isCancelledBill(bill)) {
        _notice(QStringLiteral("note_bill_cancelled"));
        co_return;
    }
    const qint64 billId = bill.value(QStringLiteral("id")).toLongLong();
    _billLeft.reset();
    try {
        _billLeft = NoteBillLeft::read(*DatabaseHelper::instance().database(), companyId, billId,
                                       voucherType());
    } catch (const std::exception& e) {
        // The save reads it again and refuses what it cannot check.
        qDebug().noquote() << QStringLiteral("Error reading what the bill has left: ") +
                                  messageOf(e);
    }
    _originalInvoiceId = billId;
    _originalInvoiceNo = noteTextOf(bill.value(QStringLiteral("invoice_no")));
    _originalInvoiceDate = noteTextOf(bill.value(QStringLiteral("invoice_date")));
    _changed();
    std::vector<QVariantMap> rows;
    try {
        rows = ItemBillStore::lineRows(*DatabaseHelper::instance().database(), billId);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error copying original bill items: ") + messageOf(e);
        co_return;
    }
    if (!dialogs_.isShown()) co_return;
    _items.clear();
    for (const QVariantMap& r : rows) {
        PurchaseItemLine item;
        item.name = noteTextOf(r.value(QStringLiteral("item_name")));
        item.hsn = noteTextOf(r.value(QStringLiteral("hsn_cd")));
        item.unit = noteTextOf(r.value(QStringLiteral("uqc_code")));
        if (item.unit.isEmpty()) item.unit = QStringLiteral("PCS");
        item.qty = noteNumberOf(r.value(QStringLiteral("quantity")));
        item.rate = noteNumberOf(r.value(QStringLiteral("rate")));
        item.gstRate = noteNumberOf(r.value(QStringLiteral("gst_rate")));
        item.amt = item.qty * item.rate;
        _items.push_back(item);
    }
    // Lines equal to the grid's keep it; others make a new grid at the next build.
    _pendingGridLines.clear();
    if (isDebit()) _clearEwayMarks();
    _autoFillRoundOff();
    _noticeText(AppStrings::template_(QStringLiteral("note_items_copied_template"),
                                      {{QStringLiteral("count"), QString::number(rows.size())}}));
}

void NoteScreenState::removeOriginalBill() {
    _billLeft.reset();
    _originalInvoiceId.reset();
    _originalInvoiceNo.reset();
    _originalInvoiceDate.reset();
    _billSearchController.clear();
    _changed();
}

void NoteScreenState::_applyOriginalBillSeries() {
    if (isDebit()) return;
    Json snapshot;
    if (_originalInvoiceId) {
        try {
            const auto bill =
                ItemBillStore::header(*DatabaseHelper::instance().database(), *_originalInvoiceId);
            if (bill && bill->companySnapshotJson)
                snapshot = noteSnapshotObject(*bill->companySnapshotJson);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error reading original bill series: ") +
                                      messageOf(e);
        }
    }
    if (snapshot.is_object() && !noteJsonText(snapshot, "seriesId").isEmpty()) {
        _seriesId = noteJsonText(snapshot, "seriesId");
        _brandOf = noteJsonText(snapshot, "brandOf");
        const auto take = [&](const char* key, QString& field) {
            if (snapshot.contains(key) && snapshot[key].is_string())
                field = noteJsonText(snapshot, key);
        };
        take("name", _companyName);
        take("address", _companyAddress);
        take("phone", _companyPhone);
        take("email", _companyEmail);
        const QString logo = noteJsonText(snapshot, "logoPath");
        _companyLogoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
        if (snapshot.contains("termsAndConditions") && snapshot["termsAndConditions"].is_array()) {
            _companyTermsAndConditions.clear();
            for (const Json& line : snapshot["termsAndConditions"])
                if (line.is_string())
                    _companyTermsAndConditions << QString::fromStdString(line.get<std::string>());
        }
        _changed();
        return;
    }
    if (!_brandOf.isEmpty()) {
        _seriesId.clear();
        _brandOf.clear();
        _loadCompanyProfile();
    }
}

QCoro::Task<void> NoteScreenState::_promptAddNewParty() {
    if (!masters || isViewMode()) co_return;
    const QString name = _partyNameController.trimmed();
    bool exists = false;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("name_en")).toString().toLower() == name.toLower()) exists = true;
    const Lifeline::Watch alive = life_.watch();
    const QString initialName = exists ? QString() : name;
    const SaleBillMasters::Outcome outcome =
        co_await masters->openAccount(companyId, initialName, std::nullopt);
    if (alive.expired() || !outcome.saved) co_return;
    _loadDbMasterData();
    if (!dialogs_.isShown() || !outcome.name) co_return;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("name_en")).toString().toLower() == outcome.name->toLower()) {
            _selectParty(p);
            break;
        }
}

QCoro::Task<void> NoteScreenState::_modifyParty() {
    if (!masters || isViewMode()) co_return;
    const QString code = _partyAccountCode;
    if (code.isEmpty()) co_return;
    const Lifeline::Watch alive = life_.watch();
    const QString noName;
    const SaleBillMasters::Outcome outcome = co_await masters->openAccount(companyId, noName, code);
    if (alive.expired() || !outcome.saved) co_return;
    _loadDbMasterData();
    if (!dialogs_.isShown()) co_return;
    for (const QVariantMap& p : _parties)
        if (p.value(QStringLiteral("account_code")).toString() == code) {
            _selectParty(p);
            break;
        }
}

// --- Figures ---------------------------------------------------------------------------------

void NoteScreenState::_onGridChanged(const std::vector<DesktopItemLine>& lines) {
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
    _itemsSignature = PurchaseScreenState::_itemsSig(_items);
    if (isDebit()) _clearEwayMarks();
    _autoFillRoundOff();
}

bool NoteScreenState::syncGridVersion() {
    const QString sig = PurchaseScreenState::_itemsSig(_items);
    if (sig == _itemsSignature) return false;
    _itemsSignature = sig;
    ++_gridVersion;
    return true;
}

std::vector<DesktopItemLine> NoteScreenState::gridLines() const {
    if (!_pendingGridLines.empty()) return _pendingGridLines;
    std::vector<DesktopItemLine> lines;
    lines.reserve(_items.size());
    for (const PurchaseItemLine& i : _items)
        lines.push_back({i.name, i.hsn, i.gstRate,
                         i.unit.isEmpty() ? QStringLiteral("PCS") : i.unit, i.qty, i.rate,
                         i.description, true});
    return lines;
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
    _roundOffController = p.roundOff;
    _cgstController = p.cgst;
    _sgstController = p.sgst;
    _igstController = p.igst;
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
