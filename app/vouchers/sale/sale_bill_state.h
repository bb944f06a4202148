#pragma once
// Everything the sale bill screen shows and every rule it applies: the bill's lines with their
// whole-rupee GST, the extra charges and their tax, the five figures, the e-way bill test, the
// place of supply, the letterhead and the proposed number, and the save of a new bill. The
// widget only draws this state and turns keys into calls on it; nothing here needs a display.
//
// A sale rounds at every step: each line's taxable value and each charge to the nearest rupee,
// every tax up to the next rupee; so it carries no round-off.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/desktop_item_line.h"
#include "models/invoice_item_model.h"
#include "models/invoice_model.h"
#include "services/vouchers/voucher_tax_id_snapshot.h"
#include "services/ai/scanned_results.h"
#include "services/vouchers/bill_series.h"
#include "services/vouchers/voucher_copy.h"
#include "utils/json.h"
#include "utils/lifeline.h"
#include "documents/invoice_pdf_generator.h"
#include "vouchers/sale/sale_bill_masters.h"

namespace orvanta {

class CompanyLease;
class SqliteDatabase;
class VoucherDialogs;

// One extra-charge row (freight, packing, a discount) as typed.
struct SaleChargeRow {
    std::optional<QString> account;  // the charge ledger's code; none until one is chosen
    QString searchText;              // the account search field
    QString amountText;              // the amount field
};

// A line of the notice bar.
enum class NoticeTone { Plain, Success, Error };
struct SaleBillNotice {
    QString text;
    NoticeTone tone = NoticeTone::Plain;
    bool operator==(const SaleBillNotice&) const = default;
};

// A counted charge as the save stores and the print shows it.
using SaleBillCharge = PrintedCharge;

class SaleBillScreenState {
  public:
    // `mode` "add" or "view"; `dialogs` (the FY question, whether the screen is still shown)
    // must outlive the state.
    SaleBillScreenState(QString companyId, VoucherDialogs& dialogs,
                        QString mode = QStringLiteral("add"),
                        std::optional<qint64> voucherId = std::nullopt);

    // --- Screen arguments.
    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    bool isViewMode() const { return mode == QStringLiteral("view"); }

    // --- Progress.
    bool _isLoadingProfile = true;
    bool _isLoadingVoucher = false;
    bool _isSaving = false;
    bool _isReprinting = false;

    // --- Letterhead (from the company profile, or from the chosen bill series).
    QString _companyName;
    QString _companyAddress;
    QString _companyArea;
    QString _myGstin;
    QString _myPan;
    QString _myPinCode;
    QString _companyMsme;  // only when the company shows it
    QString _companyPhone;
    QString _companyEmail;
    std::optional<QString> _companyLogoPath;
    QString _companyUpiId;  // only when UPI is shown
    // "bank_name", "branch", "account_no", "ifsc" in that order; empty when not shown.
    std::vector<std::pair<QString, QString>> _companyBankDetails;
    QStringList _companyTermsAndConditions;
    QString _invoiceType = QStringLiteral("JOB_WORK");
    QString _ownCompanyName;
    QString _brandOf;  // the company's own name while a series is chosen
    std::vector<BillSeries> _seriesList;
    std::optional<BillSeries> _selectedSeries;

    // --- Bill header.
    QString _invoiceNoController;
    QDateTime _invoiceDate;
    QString _savedInvoiceDate;  // view mode: the stored yyyy-mm-dd, for the cancel
    QString _challanNoController;
    std::optional<QDate> _challanDate;

    // --- Party.
    QString _partyAccountCode;  // empty until a party is chosen from the list
    QString _partyNameController;
    QString _partyPincodeController;
    QString _partyAddressController;
    QString _partyPhoneController;
    QString _partyEmailController;
    QString _partyCity;
    QString _partyLedgerState;  // `state` of the chosen party's ledger, as written there
    QString _paymentTermsController;
    bool _isInterState = false;
    // View mode: the stored state codes, which alone decide intra- or inter-state there and
    // give the place of supply of a party without GSTIN.
    std::optional<QString> _savedCompanyStateCode;
    std::optional<QString> _savedCustomerStateCode;
    const QString& partyGstin() const { return _partyGstinController; }
    // The party GSTIN field's text; every change re-decides the inter-state flag.
    void setPartyGstin(const QString& text);

    // --- Shipping.
    bool _shippingSameAsBilling = true;
    QString _shippingNameController;
    QString _shippingAddressController;
    QString _shippingStateController;
    QString _shippingGstinController;

    // --- Items, charges and figures.
    std::vector<DesktopItemLine> _gridLines;
    std::vector<InvoiceItemModel> _items;
    QStringList _descriptionControllers;  // one per line of _items
    bool _hasItemDescriptions = false;
    std::vector<SaleChargeRow> _extraChargeRows;
    double _subtotal = 0;
    double _totalCgst = 0;
    double _totalSgst = 0;
    double _totalIgst = 0;
    double _grandTotal = 0;

    // --- E-way bill.
    QMap<QString, double> _intraStateEwbThresholds;  // 100000 for eight states at first
    QMap<QString, double> _interStateEwbThresholds;
    QString _transporterController;
    QString _vehicleNoController;
    QString _distanceController;
    QString _ewayBillNoController;
    std::optional<QDate> _ewayBillDate;
    bool _ewayJsonGenerated = false;
    bool _isInvoiceLocked = false;  // the JSON was written: the bill region takes no input
    QString _ewayBillNoError;       // the field's message after a failed check; empty when none

    // --- Challan scan and the item grid's seed.
    bool _isAiActive = false;  // some AI provider has a key (decided once at start-up)
    bool _isScanning = false;
    std::vector<ScannedChallanItemResult> _pendingScannedItems;
    // The lines a fresh item grid starts from (after a paste or a scan); emptied at the grid's
    // first change. A new _gridVersion makes the screen build a fresh grid.
    std::vector<DesktopItemLine> _pendingGridLines;
    int _gridVersion = 0;

    // --- Master data (read-only copies, replaced whole by _loadDbMasterData; whoever else
    // replaces _parties raises _masterDataVersion).
    std::vector<QVariantMap> _parties;
    std::vector<QVariantMap> _dbItems;
    std::vector<QVariantMap> _chargeAccounts;
    bool _showItemDescription = false;  // the grid's description column
    int _masterDataVersion = 0;         // raised whenever the three lists are replaced

    // The masters opened in place; none: the in-place actions do nothing. Must outlive the
    // state's tasks.
    SaleBillMasters* masters = nullptr;

    // --- What the state tells its screen.
    std::function<void()> onChanged;                      // redraw
    std::function<void(const SaleBillNotice&)> onNotice;  // the notice bar
    std::function<void(bool)> onClose;                    // close the screen with a result
    std::vector<SaleBillNotice> notices;                  // every notice shown, in order

    // --- Start-up and master data.
    // Starts the loads in their order without waiting: letterhead, master data, e-way limits,
    // the AI check, the grid setting, then the saved bill (view mode) or the series list and
    // the number. Each load applies its result only while the screen is shown.
    // `run` receives every started load (the screen keeps itself alive through them); none:
    // the loads run on their own.
    void start(const std::function<void(QCoro::Task<void>)>& run = {});
    // The company's bill series; an empty list changes nothing.
    QCoro::Task<void> _loadSeriesList();
    // Whether the grid shows its description column ("sales_item_description", false when absent).
    QCoro::Task<void> _loadGridConfig();
    // Parties (sundry debtors and creditors with their own sub-groups), items and the other
    // ledgers as charge accounts (TDS payables dropped while TDS does not apply), each by name.
    // An error leaves the three lists as they were (one debug line).
    QCoro::Task<void> _loadDbMasterData();

    // --- Party.
    struct PartySearch {
        std::vector<int> matches;  // indexes into _parties, in their order
        bool showList = false;
        bool showNotAvailable = false;  // "Party not available" with "Add"
    };
    // What the party field shows under it for its present text.
    PartySearch partySearch() const;
    // The typed party name; never chooses a party.
    void setPartyName(const QString& text);
    // Fills the party fields from a ledger row and re-decides the tax type.
    void _selectParty(const QVariantMap& ledger);
    // "12 Mall Rd, Ludhiana, Punjab-141001": address, city and state that are not blank, then
    // "-" and the PIN code when there is one.
    static QString partyAddressLine(const QVariantMap& ledger);

    // --- Extra-charge rows.
    void _addExtraChargeRows();  // two empty rows
    void _removeExtraChargeRow(int index);
    // Typing in the account field: the row loses its account until one is chosen.
    void setChargeSearchText(int index, const QString& text);
    void chooseChargeAccount(int index, const QVariantMap& ledger);
    void setChargeAmount(int index, const QString& text);
    // The row has an account whose name is its search text (no case).
    bool chargeRowSettled(int index) const;
    // Indexes into _chargeAccounts offered under the row's account field.
    std::vector<int> chargeSuggestions(int index) const;

    // --- View mode, reprint, copy and paste.
    // Fills the screen from the saved bill `voucherId`: header, lines, charges, the party from
    // its snapshot (else its ledger) and the letterhead from the company snapshot. No row: the
    // empty read-only form. Errors go to the debug output; the fields set so far stay.
    QCoro::Task<void> _loadVoucherForView();
    // Prints the viewed bill again from what the screen shows; does not wait for the document.
    QCoro::Task<void> _reprintSaleInvoice();
    VoucherCopy _copyVoucher() const;
    // Party (when still a party), charges and lines of a copy; number and date stay.
    void _pasteVoucher(const VoucherCopy& copy);

    // --- Masters in place.
    QCoro::Task<void> _promptAddNewParty();
    QCoro::Task<std::optional<QString>> _promptAddNewItem(QString initialName = QString());
    QCoro::Task<void> _modifyParty();
    QCoro::Task<std::optional<QString>> _modifyItem(QString itemName);

    // --- Shown texts.
    // "₹" and two decimals, no grouping.
    static QString amountText(double rupees);
    // "₹" and whole rupees, halves away from zero.
    static QString grandTotalText(double rupees);
    // The date pickers' range: 1 January 2020 to the later of 1 January 2030 and `today` plus
    // five years; and where a picker opens for `value` (the nearest end when outside).
    static std::pair<QDate, QDate> datePickerRange(const QDate& today);
    static QDate datePickerStart(const QDate& value, const QDate& today);

    // --- Figures.
    // The item grid's change callback: keeps the lines, rebuilds the sale lines and their
    // descriptions, recomputes the totals (clearing the e-way JSON flag).
    void _onGridChanged(const std::vector<DesktopItemLine>& lines);
    // One sale line: taxable value = quantity x rate to the nearest rupee; the rate becomes
    // taxable / quantity when the quantity is above 0; GST (0 while GST does not apply) on the
    // whole taxable value rounded up per line, as IGST or as two halves. An empty HSN becomes
    // "9988". A quantity or rate that is no finite number gives a taxable value of 0.
    InvoiceItemModel _buildItemModel(const QString& hsn, const QString& itemName,
                                     const QString& unit, double gstRate, double quantity,
                                     double rate) const;
    // The whole-rupee taxable value of a sale line (quantity x rate).
    static qint64 lineTaxable(const InvoiceItemModel& line);
    // The five figures from the sale lines and the counted charge rows, whose net amount is
    // spread over the lines' HSN and rate groups with its tax rounded up.
    void _calculateTotals(bool resetEwayJson = true);
    // Re-decides intra- or inter-state from the two GSTINs, or, for a chosen party without
    // one, from its ledger state; then rebuilds the lines (when the flag changed) or the totals.
    void _checkGstTaxType();
    static bool _isDiscountAccount(const std::optional<QString>& accountCode);
    bool _isEwayBillMandatory() const;
    double _interStateEwbThreshold() const;
    // "Punjab (03)" for a GSTIN beginning 03; empty for fewer than two characters or a code
    // that names no state.
    static QString _gstStateLabel(const QString& gstin);

    // The codes and place of supply a save stores and prints.
    QString companyStateCode() const;
    // The party GSTIN's code; for a party without one its ledger state's code when known, else
    // the company's.
    QString customerStateCode() const;
    // The party GSTIN's state label; without a party GSTIN that of customerStateCode().
    QString placeOfSupply() const;
    // The counted charge rows in screen order, rounded and signed.
    std::vector<SaleBillCharge> countedCharges() const;

    // --- E-way bill section.
    // Reads the limits file ("assets/data/eway_bill_state_thresholds.csv" through the data
    // store): the first line skipped, blank lines and lines of fewer than three fields too;
    // field 1 the code, field 3 the limit within the state, field 4 the limit to other states.
    // With at least one limit read, both maps are replaced whole; else, and on any error (one
    // debug line), both stay.
    void _loadEwayBillThresholds();
    static QStringList _parseCsvLine(const QString& line);
    // Whether the two e-way sections show: GST applies, a grand total above 0, and an
    // inter-state sale or a total above the own state's limit (50000 when it has none).
    bool _isEwayBillRequired() const;
    // The upload object of the bill as it stands on screen.
    Json _buildEwayBillJson() const;
    // Generate: without party or lines a notice; else locks the bill, writes
    // "Sale-<digits>_EWB.json" into the downloads folder and tells the path. A file that was not
    // saved unlocks the bill again and clears the JSON flag (red notice with the reason).
    QCoro::Task<void> _showEwayBillJsonDialog();
    // Unlock after the warning: "yes" clears the lock and the JSON flag.
    QCoro::Task<void> _confirmUnlockInvoice();
    // The paste button of the number field: the first 12 decimal digits of the clipboard text;
    // a text without digits changes nothing.
    void _pasteEwayBillNo(const QString& clipboardText);
    // View mode: stores the number (empty: NULL) and the date (none: NULL) on the saved bill,
    // cancelled bills too, with its sync_log "UPDATE" row in one transaction, then asks for the
    // cloud sync. A number of other than 12 digits writes nothing. Never raises.
    QCoro::Task<void> _updateEwayBillDetails();

    // --- Challan scan.
    // Start-up: _isAiActive = some provider has a key (only while the screen is shown).
    QCoro::Task<void> _checkAiActive();
    // Whether the scan button shows: a job-work bill and an AI key.
    bool showsChallanScan() const;
    // Pick a photo or PDF, read it by AI, fill the challan number and date and add its lines
    // to the grid. Cancel changes nothing; a failure changes nothing and tells the error.
    QCoro::Task<void> _scanChallanFromImage();
    // The bill's lines and then every scanned line (none is dropped: the grid grows) become the
    // fresh grid's seed.
    void _addScannedToGrid();
    // A challan date: day, month, year as a date box reads it, or year-month-day when the first
    // part has four digits; none for anything else, and for a day that does not exist.
    static std::optional<QDate> _tryParseDdMmYyyy(const QString& text);
    // The bill's lines as grid lines, values fixed, with their descriptions.
    std::vector<DesktopItemLine> _gridLinesFromItems() const;

    // --- Letterhead and number.
    // Fills the letterhead from the chosen series and the company profile preferences, then
    // re-decides the inter-state flag. A failure goes to the debug output.
    void _loadCompanyProfile();
    // Proposes the next number of the chosen series or of the company's sales: its counter, or
    // one past the highest number of the series in the books when that is more.
    void _loadInvoiceNumber();
    // The text before the number in the chosen series ("OV/Sales/", the own prefix, "SAL-").
    QString _numberPrefix() const;
    // The highest number of the chosen series in `db`. RAISES DataError.
    std::optional<qint64> _highestInBooks(SqliteDatabase& db) const;
    // Chooses the series with that id (empty: the company's own letterhead), then reloads the
    // letterhead and the proposed number.
    void _onSeriesChanged(const QString& seriesId);
    // The name_en of the charge ledger with the code; the code itself when there is none.
    QString _chargeAccountName(const QString& accountCode) const;

    // --- Save.
    // The whole save of a new bill: checks, duplicate test, FY and lock steps, one logged
    // transaction, cloud sync, the next number, the print and the close. Every refusal and
    // failure is told through a notice and leaves nothing stored; never raises.
    QCoro::Task<void> _saveInvoiceToDatabase();
    // The e-way bill number field's check: empty, or 12 digits. Sets _ewayBillNoError.
    bool _validateForm();
    // The two snapshots, compact JSON.
    QString companySnapshotJson(const VoucherTaxIdSnapshot& ids) const;
    QString partySnapshotJson(const VoucherTaxIdSnapshot& ids) const;
    // The invoice_master row of the bill as it stands (no id).
    InvoiceModel invoiceModel(const VoucherTaxIdSnapshot& ids) const;
    // What the print receives after a save.
    InvoicePrintRecord printRecord(const std::vector<SaleBillCharge>& charges) const;

  private:
    void _changed();
    void _notice(const QString& key, NoticeTone tone);
    // Moves the counter of the series after a save, never below one past _highestAfterSave.
    void _advanceNumber();
    // The highest number of the series in the books, read in the last save's transaction.
    std::optional<qint64> _highestAfterSave;
    // The save's steps from the duplicate test to the commit, on the lease's database. False
    // when it stopped (its notice shown, the saving mark cleared).
    QCoro::Task<bool> _saveInCompany(CompanyLease& lease, std::vector<SaleBillCharge>& charges);
    // Clears the saving mark and, while the screen is shown, tells the key's text (or `text`).
    void _stopSaving(const QString& key, NoticeTone tone, const QString& text = QString());
    void _saveFailed(const QString& debugPrefix, const std::exception& error);
    // The GST code of the chosen party's ledger state, for a party without GSTIN.
    std::optional<QString> _partyLedgerStateCode() const;

    VoucherDialogs& dialogs_;
    // Expires with the state: the scan checks it after each wait before it touches anything
    // again, for a closed screen has destroyed the state.
    Lifeline life_;
    QString _partyGstinController;
    // The party names and their lower-case forms for the party filter, and the list they were
    // taken from (its storage, size and master-data version).
    struct PartyKeys {
        const void* data = nullptr;
        std::size_t size = 0;
        int version = -1;
        bool operator==(const PartyKeys&) const = default;
    };
    mutable PartyKeys partyKeysOf_;
    mutable std::vector<QString> partyNames_;
    mutable std::vector<QString> partyLowerNames_;
};

}  // namespace orvanta
