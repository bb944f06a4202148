// The sale bill's letterhead (the company's or a bill series'), its proposed number and the two
// snapshots every stored bill keeps of its issuer and buyer.
#include <QtCore/QDebug>

#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/vouchers/bill_series_store.h"
#include "vouchers/common/voucher_counter_series.h"
#include "services/vouchers/voucher_series_number.h"
#include "utils/json.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

Json text(const QString& value) {
    return value.toStdString();
}

}  // namespace

void SaleBillScreenState::_loadCompanyProfile() {
    try {
        PreferenceStore& prefs = PreferenceStore::instance();
        const auto pref = [&](const char* suffix) {
            return prefs.getString(companyId + QString::fromLatin1(suffix)).value_or(QString());
        };
        const auto flag = [&](const char* suffix, bool fallback) {
            return prefs.getBool(companyId + QString::fromLatin1(suffix)).value_or(fallback);
        };
        const BillSeries* series = _selectedSeries ? &*_selectedSeries : nullptr;
        // A chosen series gives its value even when it is empty.
        const auto pick = [&](QString BillSeries::*field, const char* suffix) {
            return series ? series->*field : pref(suffix);
        };
        const QString ownName = pref("_name");
        const QString street = pick(&BillSeries::street, "_street");
        const QString area = pick(&BillSeries::area, "_area");
        const QString district = pick(&BillSeries::district, "_district");
        const QString state = pref("_state");
        const QString pin = pick(&BillSeries::pincode, "_pincode");
        const QString msme = pref("_msme");
        const bool showBank = flag("_show_bank_details", true);
        const bool showUpi = flag("_show_upi_setup", false);
        const QString logo = pick(&BillSeries::logoPath, "_logo_path");
        const QString terms = pick(&BillSeries::terms, "_bill_terms");
        const bool jobWorker = series ? series->isJobWorker : flag("_is_job_worker", false);

        _ownCompanyName = ownName;
        _companyName = series ? series->name : ownName;
        _brandOf = series ? ownName : QString();
        _companyArea = area;
        _companyAddress = BillLetterhead::joinAddress(street, area, district, state, pin);
        _myGstin = pref("_gstin");
        _myPan = pref("_pan");
        _myPinCode = pin;
        _companyPhone = pick(&BillSeries::mobile, "_mobile");
        _companyEmail = pick(&BillSeries::email, "_email");
        _companyMsme =
            flag("_show_msme_number", false) && !msme.trimmed().isEmpty() ? msme : QString();
        _companyBankDetails.clear();
        if (showBank) {
            _companyBankDetails = {
                {QStringLiteral("bank_name"), pick(&BillSeries::bankName, "_bank_name")},
                {QStringLiteral("branch"), pick(&BillSeries::branch, "_branch_address")},
                {QStringLiteral("account_no"), pick(&BillSeries::accountNo, "_account_no")},
                {QStringLiteral("ifsc"), pick(&BillSeries::ifsc, "_ifsc_code")}};
        }
        _companyUpiId = showUpi ? pref("_upi_id") : QString();
        _companyLogoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
        _companyTermsAndConditions.clear();
        for (const QString& line : terms.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) _companyTermsAndConditions << line.trimmed();
        _invoiceType = jobWorker ? QStringLiteral("JOB_WORK") : QStringLiteral("TRADER");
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

QString SaleBillScreenState::_numberPrefix() const {
    if (_selectedSeries && _selectedSeries->ownNumbering) return _selectedSeries->prefix;
    return VoucherCounterSeries::sales().prefix(companyId);
}

std::optional<qint64> SaleBillScreenState::_highestInBooks(SqliteDatabase& db) const {
    return VoucherSeriesNumber::highestInBooks(db, VoucherSeriesNumber::Books::sales, companyId,
                                               _numberPrefix());
}

void SaleBillScreenState::_loadInvoiceNumber() {
    // A counter behind the books (a window killed after a bill's commit, before its counter
    // moved) would propose a number already used: the books' highest decides then.
    std::optional<qint64> highest;
    try {
        highest = _highestInBooks(*DatabaseHelper::instance().database());
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error reading the highest sale number: ") +
                                  messageOf(e);
    }
    if (_selectedSeries && _selectedSeries->ownNumbering) {
        _invoiceNoController =
            _selectedSeries->prefix +
            QString::number(
                VoucherSeriesNumber::atLeastPastBooks(_selectedSeries->nextNumber, highest));
        _changed();
        return;
    }
    try {
        _invoiceNoController = VoucherCounterSeries::sales().propose(companyId, highest);
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Error loading invoice number: ") + e.message();
    }
    _changed();
}

void SaleBillScreenState::_onSeriesChanged(const QString& seriesId) {
    _selectedSeries.reset();
    if (!seriesId.isEmpty())
        for (const BillSeries& s : _seriesList)
            if (s.id == seriesId) {
                _selectedSeries = s;
                break;
            }
    _changed();
    _loadCompanyProfile();
    _loadInvoiceNumber();
}

void SaleBillScreenState::_advanceNumber() {
    if (_selectedSeries && _selectedSeries->ownNumbering) {
        try {
            _selectedSeries->nextNumber = VoucherSeriesNumber::atLeastPastBooks(
                _selectedSeries->nextNumber + 1, _highestAfterSave);
            for (BillSeries& s : _seriesList)
                if (s.id == _selectedSeries->id) s.nextNumber = _selectedSeries->nextNumber;
            BillSeriesStore::save(companyId, *_selectedSeries);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error advancing bill series number: ") +
                                      QString::fromUtf8(e.what());
        }
        return;
    }
    try {
        // Never below one past the highest number the save saw in the books.
        VoucherCounterSeries::sales().advance(companyId, _highestAfterSave);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error advancing sale number: ") +
                                  QString::fromUtf8(e.what());
    }
}

QString SaleBillScreenState::companySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    const BillLetterhead letterhead{_companyName,
                                    _companyAddress,
                                    _myGstin,
                                    _companyMsme,
                                    _companyPhone,
                                    _companyEmail,
                                    _companyLogoPath,
                                    _companyUpiId,
                                    _companyBankDetails,
                                    _companyTermsAndConditions};
    Json own = Json::object();
    if (_selectedSeries) {
        own["seriesId"] = text(_selectedSeries->id);
        own["seriesName"] = text(_selectedSeries->name);
        own["brandOf"] = text(_ownCompanyName);
    }
    own["invoiceType"] = text(_invoiceType);
    const Json o = letterhead.snapshot(ids, own);
    return BillLetterhead::compactText(o);
}

QString SaleBillScreenState::partySnapshotJson(const VoucherTaxIdSnapshot& ids) const {
    Json o = Json::object();
    o["name"] = text(_partyNameController.trimmed());
    o["gstin"] = text(_partyGstinController.trimmed());
    o["pan"] = text(ids.partyPan);
    o["address"] = text(_partyAddressController.trimmed());
    o["phone"] = text(_partyPhoneController.trimmed());
    o["email"] = text(_partyEmailController.trimmed());
    return BillLetterhead::compactText(o);
}

}  // namespace orvanta
