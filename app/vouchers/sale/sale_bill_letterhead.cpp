// The sale bill's letterhead (the company's or a bill series'), its proposed number and the two
// snapshots every stored bill keeps of its issuer and buyer.
#include <QtCore/QDebug>

#include "services/db/company_books.h"
#include "services/prefs/company_profile_prefs.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "services/vouchers/voucher_series_number.h"
#include "utils/data_error.h"
#include "utils/json.h"
#include "vouchers/common/voucher_counter_series.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

// Fills the letterhead from the company profile and the chosen series, proposes and advances the
// bill number, and writes the issuer and buyer snapshots as JSON. Choosing a series loads the
// profile again, which also re-decides the tax type, and then proposes a number. Letterhead,
// prefix and counter all follow _selectedSeries, so it is set before any of them is read. The
// number moves on after a save by the highest number that save read from the books.
Json text(const QString& value) {
    return value.toStdString();
}

}  // namespace

// Works on its own copy of the profile, so the series' values replace the company's for this bill
// without touching what was read.
void SaleBillLetterhead::_fillSaleLetterhead(CompanyProfilePrefs p) {
    // Taken before a series overwrites the name; it later gives the brand's owner on the print and
    // in the snapshot.
    const QString ownName = p.name;
    if (const BillSeries* series = _selectedSeries ? &*_selectedSeries : nullptr) {
        // A chosen series gives its value even when it is empty.
        p.name = series->name;
        p.street = series->street;
        p.area = series->area;
        p.district = series->district;
        p.pincode = series->pincode;
        p.mobile = series->mobile;
        p.email = series->email;
        p.bankName = series->bankName;
        p.branch = series->branch;
        p.accountNo = series->accountNo;
        p.ifsc = series->ifsc;
        p.logoPath = series->logoPath;
        p.billTerms = series->terms;
        p.isJobWorker = series->isJobWorker;
    }
    // Cleared before _fillLetterhead takes the profile over; done later, the id would already be
    // on the letterhead.
    if (!p.showUpi) p.upiId.clear();
    _fillLetterhead(p);
    _ownCompanyName = ownName;
    _brandOf = _selectedSeries ? ownName : QString();
    _companyArea = p.area;
    _myGstin = p.gstin;
    _myPan = p.pan;
    _myPinCode = p.pincode;
    _invoiceType = p.isJobWorker ? QStringLiteral("JOB_WORK") : QStringLiteral("TRADER");
}

// The loading flag is cleared on failure as well, so the screen does not wait for ever. The tax
// type is checked only after a successful read, because it compares the party with the GSTIN
// filled in here.
void SaleBillScreenState::_loadCompanyProfile() {
    try {
        letterhead_._fillSaleLetterhead(CompanyProfilePrefs::read(prefs(), companyId));
        _isLoadingProfile = false;
        _changed();
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading company profile: ") + e.message();
        _isLoadingProfile = false;
        _changed();
        return;
    }
    _checkGstTaxType();
}

// The same prefix serves the proposal and the search in the books, so a series with its own
// numbering is measured against its own bills only.
QString SaleBillScreenState::_numberPrefix() const {
    if (letterhead_._selectedSeries && letterhead_._selectedSeries->ownNumbering)
        return letterhead_._selectedSeries->prefix;
    return VoucherCounterSeries::sales().prefix(prefs(), companyId);
}

std::optional<qint64> SaleBillScreenState::_highestInBooks(SqliteDatabase& db) const {
    return VoucherSeriesNumber::highestInBooks(db, VoucherSeriesNumber::Books::sales, companyId,
                                               _numberPrefix());
}

// When the books cannot be read, the highest stays empty and the counter alone decides, so a
// number can still be proposed.
void SaleBillScreenState::_loadInvoiceNumber() {
    // A counter behind the books (a window killed after a bill's commit, before its counter
    // moved) would propose a number already used: the books' highest decides then.
    std::optional<qint64> highest;
    try {
        highest = _highestInBooks(*books().database());
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error reading the highest sale number: ") +
                                  messageOf(e);
    }
    // A counter at 8 with 12 as the highest in the books proposes 13; with 5 in the books it
    // proposes 8. The company's sales counter is not read for such a series.
    if (letterhead_._selectedSeries && letterhead_._selectedSeries->ownNumbering) {
        _invoiceNoController = letterhead_._selectedSeries->prefix +
                               QString::number(VoucherSeriesNumber::atLeastPastBooks(
                                   letterhead_._selectedSeries->nextNumber, highest));
        _changed();
        return;
    }
    try {
        _invoiceNoController = VoucherCounterSeries::sales().propose(prefs(), companyId, highest);
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading invoice number: ") + e.message();
    }
    _changed();
}

// An empty or unknown id chooses no series, which brings back the company's own letterhead. The
// choice comes before the two loads, because both read it.
void SaleBillScreenState::_onSeriesChanged(const QString& seriesId) {
    std::optional<BillSeries> chosen;
    if (!seriesId.isEmpty())
        for (const BillSeries& s : letterhead_._seriesList)
            if (s.id == seriesId) {
                chosen = s;
                break;
            }
    letterhead_.chooseSeries(std::move(chosen));
    _changed();
    _loadCompanyProfile();
    _loadInvoiceNumber();
}

// Runs after the bill is stored, so a failure is only logged. The next proposal looks in the books
// again and passes the number used.
void SaleBillScreenState::_advanceNumber() {
    if (letterhead_._selectedSeries && letterhead_._selectedSeries->ownNumbering) {
        try {
            // With the counter at 8 and a bill saved under 15, the next number is 16, not 9.
            letterhead_._selectedSeries->nextNumber = VoucherSeriesNumber::atLeastPastBooks(
                letterhead_._selectedSeries->nextNumber + 1, _highestAfterSave);
            // _selectedSeries is a copy of the list's entry. Without this update, choosing the
            // series again would bring back the old number.
            for (BillSeries& s : letterhead_._seriesList)
                if (s.id == letterhead_._selectedSeries->id)
                    s.nextNumber = letterhead_._selectedSeries->nextNumber;
            BillSeriesStore::save(prefs(), companyId, *letterhead_._selectedSeries);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error advancing bill series number: ") +
                                      QString::fromUtf8(e.what());
        }
        return;
    }
    try {
        // Never below one past the highest number the save saw in the books.
        VoucherCounterSeries::sales().advance(prefs(), companyId, _highestAfterSave);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error advancing sale number: ") +
                                  QString::fromUtf8(e.what());
    }
}

// The series keys are written only when a series is chosen, so a bill under the company's own
// letterhead has none of them.
QString SaleBillScreenState::companySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    const BillLetterhead letterhead = letterhead_.billLetterhead(letterhead_._myGstin);
    Json own = Json::object();
    if (letterhead_._selectedSeries) {
        own["seriesId"] = text(letterhead_._selectedSeries->id);
        own["seriesName"] = text(letterhead_._selectedSeries->name);
        own["brandOf"] = text(letterhead_._ownCompanyName);
    }
    own["invoiceType"] = text(letterhead_._invoiceType);
    const Json o = letterhead.snapshot(ids, own);
    return BillLetterhead::compactText(o);
}

// Takes the buyer as typed on the bill, trimmed, but the PAN from the tax ids loaded for the save.
QString SaleBillScreenState::partySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    Json o = Json::object();
    o["name"] = text(party_._partyNameController.trimmed());
    o["gstin"] = text(party_._partyGstinController.trimmed());
    o["pan"] = text(ids.partyPan);
    o["address"] = text(party_._partyAddressController.trimmed());
    o["phone"] = text(party_._partyPhoneController.trimmed());
    o["email"] = text(party_._partyEmailController.trimmed());
    return BillLetterhead::compactText(o);
}

}  // namespace orvanta
