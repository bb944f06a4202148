#pragma once
// Everything the company set-up form holds and every rule it applies, apart from its widgets:
// the profile fields and their preferences, the checks of a save, the save itself (one
// transaction for the primary bank ledger, the `companies` row and, for a new company, the
// default chart; then the logo and the preferences), the PIN-code, IFSC and GSTIN fills, and
// the company's bank accounts. Dialogs are reached through CompanySetupDialogs, so the state
// runs without widgets.
#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <qcoro/qcorotask.h>

#include "screens/company/setup/company_setup_sources.h"
#include "services/db/company_books.h"
#include "services/gst_lookup/gst_taxpayer.h"
#include "services/tax/tax_id_locks.h"
#include "utils/lifeline.h"

namespace orvanta {

class PreferenceStore;
class SqliteDatabase;
struct CompanyBankAccount;
struct CompanyProfile;

// The dialogs and pages the form opens; the screen shows real ones, tests answer them.
class CompanySetupDialogs {
  public:
    virtual ~CompanySetupDialogs() = default;
    // The TDS-mode question: "MANUAL", "DYNAMIC", or nothing when dismissed.
    virtual QCoro::Task<std::optional<QString>> pickTdsMode(bool dismissible,
                                                            std::optional<QString> current) = 0;
    // "Change Default Bank?" for `accountName`: true for yes.
    virtual QCoro::Task<bool> confirmMakeDefault(QString accountName) = 0;
    // "Confirm Delete" of a bank account: true for yes.
    virtual QCoro::Task<bool> confirmDeleteBank() = 0;
    // The new company's user and password.
    virtual QCoro::Task<> setUpSecurity(QString companyId) = 0;
    // The portal search for `gstin`; the taxpayer found, or nothing.
    virtual QCoro::Task<std::optional<GstTaxpayer>> verifyGstin(QString gstin) = 0;
    virtual QCoro::Task<> showVerifyResult(GstTaxpayer taxpayer) = 0;
    // Opens the signatory dialog after the current frame.
    virtual void openSignatoryDialog() = 0;
    // The bill-series page, until it is closed.
    virtual QCoro::Task<> openBillSeries(QString companyId, bool openNew) = 0;
    // The import of the other program's books into the saved company; true when it imported.
    virtual QCoro::Task<bool> importBusyData(QString companyId) {
        Q_UNUSED(companyId);
        co_return false;
    }
    // The image chooser: a path, or nothing.
    virtual QCoro::Task<std::optional<QString>> pickLogo() = 0;
    // The sign-in failure dialog with its selectable reason.
    virtual QCoro::Task<> showLinkFailed(QString reason) = 0;
    virtual QCoro::Task<> showRestoreIncomplete() = 0;
};

// A bank account's fields as a card or the add dialog holds them.
struct BankEntryForm {
    QString ifsc;
    QString bankName;
    QString accountNo;
    QString branch;
    QString openingAmount;  // as typed: digits, one point, two decimals
    QString side = QStringLiteral("Dr");
};

class CompanySetupState {
  public:
    enum class NoticeKind { green, red, orange };
    using Notice = std::function<void(const QString& text, NoticeKind kind)>;

    // `routeArgument` is the company identifier when it is text; anything else leaves the
    // identifier empty, so nothing loads and a save does nothing. Everything the form reads and
    // saves goes through `sources`.
    CompanySetupState(CompanySetupSources sources, const QVariant& routeArgument,
                      CompanySetupDialogs* dialogs);
    ~CompanySetupState();
    CompanySetupState(const CompanySetupState&) = delete;
    CompanySetupState& operator=(const CompanySetupState&) = delete;

    const QString& companyId() const { return _companyId; }
    // Selects the company's database and starts the loads (not awaited). Nothing without an
    // identifier.
    void open();

    std::function<void()> onChanged;    // after every change the screen must draw
    Notice onNotice;                    // a notice bar
    std::function<void()> onFocusName;  // put the keyboard focus into the name field
    std::function<void()> onClose;      // the save is done: close the screen
    std::function<void()> onLogoMoved;  // the save moved the logo into the company folder
    // Whether the screen is still shown; the flows after a dialog end when it is not.
    std::function<bool()> isMounted = [] { return true; };

    // ---- the form ---------------------------------------------------------------------
    QString _nameController, _streetController, _pincodeController, _areaController,
        _districtController, _stateController, _gstinController, _panController, _tanController,
        _cinController, _msmeController, _emailController, _mobileController, _billTermsController;
    bool _showBankDetails = true;
    bool _showMsmeNumber = false;
    TaxIdLocks _locks;
    QString _loadedGstin, _loadedPan, _loadedTan;
    bool _gstinValid = false;
    bool _panValid = false;
    QString _verifiedGstin;
    std::optional<QString> _tdsMode;
    QString _lastAskedTan;
    // The signatory.
    QString _proprietorName, _fatherName, _proprietorAddress, _dpin, _din;
    std::optional<QDate> _dob;
    std::optional<QString> _designation;
    bool _signatoryDetailsPresent = false;
    bool _proprietorPromptDone = false;
    std::optional<QString> _msmeStateCode;
    std::optional<QString> _logoPath;
    QString _booksStartYear;
    std::optional<QString> _linkedEmail;
    std::set<QString> _otherCompanyNames;
    bool _companyHasNoVouchers = false;
    bool _importData = false;
    bool _addBillSeries = false;
    int _seriesCount = 0;
    bool _linking = false;
    bool _saving = false;
    std::optional<QString> _pinError;
    // Field name ("name", "pan", "pincode", ...) to the message the last form check gave.
    QMap<QString, QString> _fieldErrors;
    // A committed insert of the `companies` row whose follow-up (security set-up) is still due.
    bool _companyIsNew = false;

    // The bank section.
    bool _primaryIsDefault = true;
    std::vector<QVariantMap> _extraBankAccounts;
    BankEntryForm _primaryBank;

    // ---- fields whose change runs a listener --------------------------------------------
    void setName(const QString& text);     // upper-cased; the duplicate state follows
    void setStreet(const QString& text);   // words capitalised
    void setGstin(const QString& text);    // upper-cased; a valid one fills the PAN
    void setPan(const QString& text);      // upper-cased
    QCoro::Task<> setTan(QString text);    // upper-cased; a new valid TAN asks the TDS mode
    void setPincode(const QString& text);  // digits only; the sixth starts the look-up
    void setMobile(const QString& text);   // digits only, at most 10
    void setMsme(const QString& text);
    void setPrimaryIfsc(const QString& text);  // capitals; the eleventh starts the look-up
    // The primary bank card's fields and the ticks, as the user types and picks them.
    void setPrimaryBankName(const QString& text);
    void setPrimaryAccountNo(const QString& text);
    void setPrimaryOpening(const QString& amount);    // as typed
    void setPrimaryOpeningSide(const QString& side);  // "Dr" or "Cr"
    void pickBooksStartYear(const QString& year);
    void tickImportData(bool on);
    void tickAddBillSeries(bool on);

    // Whether a look-up for the field's current text is running (its ring shows).
    bool pincodeLoading() const;
    bool ifscLoading() const;
    // Whether any look-up still waits for its answer, for whichever text asked.
    bool lookupsRunning() const { return !pinAsking_.empty() || !ifscAsking_.empty(); }

    // ---- load ---------------------------------------------------------------------------
    QCoro::Task<> _loadSavedDataForCompany();
    QCoro::Task<> _loadOtherCompanyNames();
    QCoro::Task<> _checkCanImportData();
    void _loadSeriesCount();
    QCoro::Task<> _loadBankAccountsList();
    QCoro::Task<> _loadPrimaryBankOpening();

    // ---- rules --------------------------------------------------------------------------
    static QString _normCompanyName(const QString& text);
    bool _isDuplicateName() const;
    QString _enteredMsmeNumber() const;
    static std::optional<QString> _gstStateName(const QString& gstin);
    static QString _normalizeStateName(const QString& name);
    static bool _isUnionTerritory(const QString& state);
    static bool isValidGstin(const QString& text);
    static bool isValidPan(const QString& text);
    static bool isValidTan(const QString& text);
    // Terms renumbered: blank and number-only lines dropped, the rest "1. ", "2. ", ...
    static QString renumberTerms(const QString& terms);
    static QString _capitalizeWords(const QString& text);
    static QString _formatBankOpening(double magnitude);
    // The five years the picker offers: last year, this year and the three after it.
    static QStringList _getYearList();
    // The year the picker shows: the books-start year when offered, else this year.
    QString pickerYear() const;
    bool gstLocked() const { return _locks.gstLocked && !_loadedGstin.isEmpty(); }
    bool panLocked() const { return _locks.gstLocked && !_loadedPan.isEmpty(); }
    bool tanLocked() const { return _locks.tdsLocked && !_loadedTan.isEmpty(); }
    bool gstinVerified() const {
        return _gstinValid && _gstinController.trimmed().toUpper() == _verifiedGstin &&
               !_verifiedGstin.isEmpty();
    }
    // The PAN's fourth character, or empty when the PAN is not 10 characters long.
    QString holderType() const;
    bool showsCin() const { return holderType() == QStringLiteral("C"); }
    // The validation table: field name to message key text; empty when the form passes.
    QMap<QString, QString> validateForm() const;

    // ---- actions ------------------------------------------------------------------------
    // Checks and stores the form. Ignored while a save runs.
    QCoro::Task<> _saveData();
    QCoro::Task<> _pickTdsMode(bool dismissible);
    void _maybeShowProprietorPopup();
    QCoro::Task<> _openBillSeries(bool openNew = false);
    QCoro::Task<> _uploadLogo();
    QCoro::Task<> _linkGoogleAccount();
    QCoro::Task<> _verifyGstin();
    QCoro::Task<> _fetchPincode(QString pin, bool keepAddress = false);
    QCoro::Task<> _fetchIFSC(QString ifsc);
    void _resolveMsmeAlphaCode(const QString& state);
    void _applyMsmePrefixToController(const std::optional<QString>& code);

    // The signatory dialog's save: writes the preferences; the message key of a refusal or
    // failure ("csetup_fill_all_fields", "csetup_save_error"), or empty when saved.
    struct Signatory {
        QString name, fatherName, address, dpin, din;
        std::optional<QDate> dob;
        std::optional<QString> designation;
        QString holderType;
    };
    QString saveSignatory(const Signatory& s);
    // The dialog's seed from the screen.
    Signatory signatorySeed() const;
    // The signatory PIN look-up's address: the new line after the typed address.
    static QString signatoryAddressWith(const QString& address, const QString& name,
                                        const QString& district, const QString& state,
                                        const QString& pin);

    // ---- bank accounts ------------------------------------------------------------------
    QCoro::Task<> _refreshLetterheadPrefsFromDefaultBank();
    QCoro::Task<> _confirmMakeDefault(QString accountCode, QString accountName);
    QCoro::Task<> _makeDefaultBankAccount(QString accountCode);
    QCoro::Task<> _confirmDeleteExtraBankAccount(QVariantMap row);
    // The add dialog's Add: false (dialog stays) when the bank name is blank, the opening has a
    // note (openingNote) or the write failed.
    QCoro::Task<bool> addExtraBankAccount(BankEntryForm form);
    // Whether a voucher, clearing date or opening row names the account
    // (CompanySetupStore::bankAccountInUse). RAISES DataError.
    static bool isBankAccountInUse(SqliteDatabase& db, const QString& companyId,
                                   const QString& accountCode);
    // The signed opening of a form: positive for "Dr", negative for "Cr", 0 when not a number.
    static double signedOpening(const BankEntryForm& form);
    // What a bank's opening field shows under it: the text that a figure the amount limit
    // refuses gets (twenty nines), or empty. The save and the add dialog refuse such a figure.
    static QString openingNote(const QString& openingAmount);

  private:
    // Runs `f(SqliteDatabase&)` as one unit of work on the handed books for the company.
    template <typename F>
    auto _onBooks(F& f) {
        return runOnBooks(*sources_.common.books, _companyId, f);
    }
    PreferenceStore& prefs() const { return sources_.common.prefs(); }
    // Starts one of the state's tasks and leaves it to run: an error it ends with is shown as a
    // red notice while the state lives.
    void _startLeftRunning(QCoro::Task<> task);
    void _changed() const;
    void _validateGstFormat();
    void _validatePanFormat();
    QString pref(const QString& suffix) const;
    QString key(const QString& suffix) const;
    void _writeProfilePrefs(const QString& terms, const std::optional<QString>& logoPath);
    // The `companies` row and the primary bank (none without a bank name) the form saves.
    CompanyProfile _profileValue(const QString& terms,
                                 const std::optional<QString>& logoPath) const;
    std::optional<CompanyBankAccount> _primaryBankValue() const;

    CompanySetupSources sources_;
    QString _companyId;
    CompanySetupDialogs* dialogs_;
    std::multiset<QString> pinAsking_;   // PINs whose look-up runs
    std::multiset<QString> ifscAsking_;  // likewise IFSCs
    Lifeline alive_;
};

}  // namespace orvanta
