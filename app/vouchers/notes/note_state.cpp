// The credit and debit note's state: its making, what it tells its screen, the start-up loads
// (the grid switch, the letterhead, the lists, the number), the credit note's adopted series
// and the saved note read back for viewing. The party and its bills are in note_party.cpp, the
// figures in note_figures.cpp.
#include "vouchers/notes/note_state.h"

#include <QtCore/QDebug>

#include <cmath>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/company_books.h"
#include "services/prefs/company_profile_prefs.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/stores/item_bill_masters.h"
#include "services/vouchers/stores/item_bill_store.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/outside_json.h"
#include "vouchers/common/company_snapshot_fields.h"
#include "vouchers/common/party_filter.h"
#include "vouchers/common/voucher_counter_series.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_party.h"

namespace orvanta {

namespace {

QString noteJsonText(const Json& object, const char* key) {
    return CompanySnapshotFields::textAt(object, key);
}

// Gives a null Json for text that is absent, blank, unreadable or valid but not an object, such as
// "[1]". Callers therefore need a single is_object() test and no error handling of their own.
Json noteSnapshotObject(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return Json();
    Json parsed = OutsideJson::parseOrDiscarded(*text, OutsideJson::kMaxStoredBytes);
    return parsed.is_object() ? parsed : Json();
}

}  // namespace

// Sets up the fields without reading the books or the preferences; start() does that. _noteDate
// begins as the present date and time. dialogs_ is kept as a reference, so the dialogs object must
// outlive the state.
NoteScreenState::NoteScreenState(ItemBillSources sources, NoteKind kind_, QString companyId_,
                                 VoucherDialogs& dialogs, QString mode_,
                                 std::optional<qint64> voucherId_)
    : ItemBillArgs(std::move(sources), std::move(companyId_), std::move(mode_), voucherId_),
      kind(kind_),
      _noteDate(Clock::now()),
      dialogs_(dialogs) {}

NoteScreenState::~NoteScreenState() = default;

QString NoteScreenState::voucherType() const {
    return isDebit() ? QStringLiteral("DEBIT_NOTE") : QStringLiteral("CREDIT_NOTE");
}

// The type of bill that a note returns, which _loadDbMasterData passes on: purchases for a debit
// note, sales for a credit note. It is not the type of the note itself, which voucherType() gives.
QString NoteScreenState::billType() const {
    return isDebit() ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
}

const VoucherCounterSeries& NoteScreenState::numberSeries() const {
    return isDebit() ? VoucherCounterSeries::debitNotes() : VoucherCounterSeries::creditNotes();
}

// Changes the day and keeps the time: a note begun at 14:30 and moved to the day before is still
// at 14:30. Unlike setEwayBillDate it does not call _changed(), so the caller has to see to the
// redraw.
void NoteScreenState::setNoteDate(const QDate& date) {
    _noteDate = QDateTime(date, _noteDate.time());
}

void NoteScreenState::setEwayBillDate(std::optional<QDate> date) {
    eway_._ewayBillDate = date;
    _changed();
}

void NoteScreenState::_changed() {
    if (onChanged) onChanged();
}

// A notice raised when the dialogs are no longer shown is dropped and not recorded either.
// Otherwise it goes into notices before onNotice runs, so the handler already finds it in the
// list.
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
    // The order matters: the company profile fills the letterhead first, and a viewed note's own
    // snapshot then replaces it. The other way round, an old note would show today's letterhead. A
    // viewed note brings its own number, so _loadNoteNumber runs for a new note alone.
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
            prefs().getBool(numberSeries().key(companyId, "item_description")).value_or(false);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading grid config: ") + messageOf(e);
    }
    _changed();
}

void NoteScreenState::_loadCompanyProfile() {
    try {
        const CompanyProfilePrefs profile = CompanyProfilePrefs::read(prefs(), companyId);
        letterhead_._fillLetterhead(profile);
        letterhead_._companyArea = profile.area;
        letterhead_._companyPincode = profile.pincode;
        letterhead_._companyGstin = profile.gstin;
        letterhead_._companyPan = profile.pan;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading company profile: ") + messageOf(e);
    }
    // Lowered after the catch, so a profile that cannot be read still ends the loading state and
    // the screen is redrawn with what the letterhead holds.
    _isLoadingProfile = false;
    _changed();
}

// Makes a credit note carry the letterhead of the series its original bill was issued under. A
// bill snapshot with a seriesId is copied over the letterhead; without one, a brand adopted from
// an earlier bill is undone by reading the company profile again; otherwise nothing changes and no
// redraw is asked for. A bill that cannot be read counts as having no series. Debit notes leave at
// once.
void NoteScreenState::_applyOriginalBillSeries() {
    if (isDebit()) return;
    Json snapshot;
    if (bill_._originalInvoiceId) {
        try {
            const auto bill = ItemBillStore::header(*books().database(), *bill_._originalInvoiceId);
            if (bill && bill->companySnapshotJson)
                snapshot = noteSnapshotObject(*bill->companySnapshotJson);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error reading original bill series: ") +
                                      messageOf(e);
        }
    }
    if (snapshot.is_object() && !noteJsonText(snapshot, "seriesId").isEmpty()) {
        letterhead_._seriesId = noteJsonText(snapshot, "seriesId");
        letterhead_._brandOf = noteJsonText(snapshot, "brandOf");
        // Copies a field when the snapshot holds it as text; a key that is absent or of another
        // type leaves the letterhead's value alone. The logo below differs: without a path in the
        // snapshot it is cleared, so a series with no logo does not print another's.
        const auto take = [&](const char* key, QString& field) {
            if (snapshot.contains(key) && snapshot[key].is_string())
                field = noteJsonText(snapshot, key);
        };
        take("name", letterhead_._companyName);
        take("address", letterhead_._companyAddress);
        take("phone", letterhead_._companyPhone);
        take("email", letterhead_._companyEmail);
        const QString logo = noteJsonText(snapshot, "logoPath");
        letterhead_._companyLogoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
        // An array replaces the terms as a whole, so an empty one leaves no terms, while a missing
        // one keeps those already there. Entries that are not text are skipped.
        if (snapshot.contains("termsAndConditions") && snapshot["termsAndConditions"].is_array()) {
            letterhead_._companyTermsAndConditions.clear();
            for (const Json& line : snapshot["termsAndConditions"])
                if (line.is_string())
                    letterhead_._companyTermsAndConditions
                        << QString::fromStdString(line.get<std::string>());
        }
        _changed();
        return;
    }
    // Both marks are cleared before the reload because _loadCompanyProfile ends with _changed(),
    // and that redraw must not still see the old brand.
    if (!letterhead_._brandOf.isEmpty()) {
        letterhead_._seriesId.clear();
        letterhead_._brandOf.clear();
        _loadCompanyProfile();
    }
}

void NoteScreenState::_loadDbMasterData() {
    try {
        const QString partyGroup = isDebit() ? QStringLiteral("GRP_SUNDRY_CREDITORS")
                                             : QStringLiteral("GRP_SUNDRY_DEBTORS");
        ItemBillMasters masters =
            ItemBillMasters::forNotes(*books().database(), companyId, partyGroup, billType());
        // Once the page has gone, the loaded lists are dropped with no redraw. The version below
        // rises only when both lists have been replaced; a failed read leaves the lists and the
        // version as they were.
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
    // Two separate tries, so that a failure in the books does not cost the note its number:
    // highest then stays empty and propose still runs on the preferences. In a single try the
    // number would be left unset.
    std::optional<qint64> highest;
    try {
        highest = numberSeries().highestInBooks(prefs(), *books().database(), companyId);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error reading the highest note number: ") +
                                  messageOf(e);
    }
    try {
        _noteNo = numberSeries().propose(prefs(), companyId, highest);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading note number: ") + messageOf(e);
    }
    _changed();
}

// Reads everything it needs first and fills the fields afterwards, so a failed read or a closed
// page leaves none of them half replaced. With no voucherId it does nothing; when no note is
// stored under the id it ends the loading state and leaves the fields alone.
void NoteScreenState::_loadVoucherForView() {
    if (!voucherId) return;
    _isLoadingVoucher = true;
    _changed();
    try {
        const std::shared_ptr<SqliteDatabase> db = books().database();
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
        // The bill's number and date are looked up apart from the link. If the bill is no longer
        // found they stay empty, while the note keeps its originalInvoiceId.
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
        party_._partyAccountCode = note.accountCode;
        // Equal state codes mean a sale or purchase within one state, taxed as CGST and SGST;
        // codes 27 and 29 would make it IGST. The tax amounts below are the stored ones and are
        // not worked out again, shown with two decimals: 18.5 becomes "18.50".
        lines_._isIntraState = note.companyStateCode == note.customerStateCode;
        const auto plain = [](double v) { return QString::number(v, 'f', 2); };
        lines_._roundOffController = plain(note.roundOff);
        lines_._cgstController = plain(note.cgstTotal);
        lines_._sgstController = plain(note.sgstTotal);
        lines_._igstController = plain(note.igstTotal);
        _reasonController = note.narration.value_or(QString());
        bill_._originalInvoiceId = note.originalInvoiceId;
        bill_._originalInvoiceNo = billNo;
        bill_._originalInvoiceDate = billDate;
        // The snapshot taken with the note goes before the ledger, so later changes to the party's
        // account do not alter an old note. The ledger steps in when there is no readable
        // snapshot, and if both are missing the party fields stay as they were.
        if (party.is_object()) {
            party_._partyNameController = noteJsonText(party, "name");
            party_._partyGstin = noteJsonText(party, "gstin");
            party_._partyAddress = noteJsonText(party, "address");
            party_._partyAddressLine = party_._partyAddress;
            // A note saved before its snapshot kept the state prints the ledger's, as it did.
            party_._partyState =
                party.contains("state") ? noteJsonText(party, "state")
                : ledger ? ItemLinesPart::storedText(ledger->value(QStringLiteral("state")))
                         : QString();
            party_._partyPhone = noteJsonText(party, "phone");
            party_._partyEmail = noteJsonText(party, "email");
        } else if (ledger) {
            party_._partyNameController =
                ItemLinesPart::storedText(ledger->value(QStringLiteral("name_en")));
            party_._partyGstin = ItemLinesPart::storedText(ledger->value(QStringLiteral("gstin")));
            party_._partyAddress =
                ItemLinesPart::storedText(ledger->value(QStringLiteral("address")));
            party_._partyAddressLine = SaleBillParty::partyAddressLine(*ledger);
            party_._partyState = ItemLinesPart::storedText(ledger->value(QStringLiteral("state")));
            party_._partyPhone = ItemLinesPart::storedText(ledger->value(QStringLiteral("phone")));
            party_._partyEmail = ItemLinesPart::storedText(ledger->value(QStringLiteral("email")));
        }
        if (isDebit() && !party.is_object() && ledger) {
            party_._partyCity = ItemLinesPart::storedText(ledger->value(QStringLiteral("city")));
            party_._partyPincode =
                ItemLinesPart::storedText(ledger->value(QStringLiteral("pincode")));
        }
        // Lays the letterhead saved with the note over the profile that start() loaded; without a
        // readable snapshot the present profile stays. The series marks are read back for credit
        // notes alone, as debit notes adopt no series in _applyOriginalBillSeries either.
        if (company.is_object()) {
            CompanySnapshotFields::apply(company, letterhead_, letterhead_._companyGstin);
            if (!isDebit()) {
                letterhead_._seriesId = noteJsonText(company, "seriesId");
                letterhead_._brandOf = noteJsonText(company, "brandOf");
            }
        }
        if (isDebit()) {
            eway_._ewayBillNoController = note.ewayBillNo.value_or(QString());
            if (note.ewayBillDate && !note.ewayBillDate->isEmpty()) {
                const QDate d = QDate::fromString(*note.ewayBillDate, QStringLiteral("yyyy-MM-dd"));
                if (d.isValid()) eway_._ewayBillDate = d;
            }
        }
        lines_._items.clear();
        for (const QVariantMap& r : itemRows) lines_._items.push_back(ItemLinesPart::storedLine(r));
        // The next build sees the lines moved and makes a new grid of them.
    } catch (const std::exception& e) {
        qDebug().noquote() << (isDebit() ? QStringLiteral("Error loading debit note voucher for view: ")
                                         : QStringLiteral("Error loading credit note voucher for view: ")) +
                                  messageOf(e);
    }
    // Reached after a failure as well, so the loading state ends in either case. Fields filled
    // before an exception keep their new values.
    _isLoadingVoucher = false;
    _changed();
}

}  // namespace orvanta
