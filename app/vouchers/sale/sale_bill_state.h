#pragma once
// Everything the sale bill screen shows and every rule it applies: the bill's lines with their
// whole-rupee GST, the extra charges and their tax, the five figures, the e-way bill test, the
// place of supply, the letterhead and the proposed number, and the save of a new bill. The
// widget only draws this state and turns keys into calls on it; nothing here needs a display.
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

#include "documents/invoice_pdf_generator.h"
#include "models/desktop_item_line.h"
#include "models/invoice_item_model.h"
#include "models/invoice_model.h"
#include "services/ai/scanned_results.h"
#include "services/vouchers/bills/bill_series.h"
#include "services/vouchers/voucher_copy.h"
#include "services/vouchers/voucher_tax_id_snapshot.h"
#include "utils/json.h"
#include "utils/lifeline.h"
#include "vouchers/common/item_bill_args.h"
#include "vouchers/sale/sale_bill_eway.h"
#include "vouchers/sale/sale_bill_figures.h"
#include "vouchers/sale/sale_bill_letterhead.h"
#include "vouchers/sale/sale_bill_masters.h"
#include "vouchers/sale/sale_bill_party.h"
#include "vouchers/sale/sale_bill_scan.h"

namespace orvanta {

class BooksUnit;
class SqliteDatabase;
class VoucherDialogs;

// A line of the notice bar.
enum class NoticeTone { Plain, Success, Error };
struct SaleBillNotice {
    QString text;
    NoticeTone tone = NoticeTone::Plain;
    bool operator==(const SaleBillNotice&) const = default;
};

// A counted charge as the save stores and the print shows it.
using SaleBillCharge = PrintedCharge;

// The state holds its named parts, each an object of its own that knows nothing of the others:
// the letterhead with the bill series (sale_bill_letterhead.h), the party and shipping
// (sale_bill_party.h), the lines, charges and figures (sale_bill_figures.h), the e-way part
// (sale_bill_eway.h) and the challan scan with the grid's seed (sale_bill_scan.h); the screen
// reads and types into them through letterhead(), party(), figures(), eway() and scan(). What
// stays is the screen's arguments and progress, the bill header, the lists, the callbacks to the
// screen and the work that spans the parts: start-up, the party's choice, the charge rows, the
// figures and the e-way test, the view, copy and paste, the masters in place, the number and the
// save. It declares more than forty members because each of those is one call of the screen or
// one step a test drives; they read in that order below, each file of sale_bill_*.cpp holding a
// group.
class SaleBillScreenState : public ItemBillArgs {
  public:
    // `sources` the company's books, preferences and drive; `mode` "add" or "view"; `dialogs`
    // (the FY question, whether the screen is still shown) must outlive the state.
    SaleBillScreenState(ItemBillSources sources, QString companyId, VoucherDialogs& dialogs,
                        QString mode = QStringLiteral("add"),
                        std::optional<qint64> voucherId = std::nullopt);

    // --- Screen arguments: sources(), companyId, mode, voucherId, isViewMode() (ItemBillArgs).

    // --- The parts.
    SaleBillLetterhead& letterhead() { return letterhead_; }
    const SaleBillLetterhead& letterhead() const { return letterhead_; }
    SaleBillParty& party() { return party_; }
    const SaleBillParty& party() const { return party_; }
    SaleBillFigurePart& figures() { return figures_; }
    const SaleBillFigurePart& figures() const { return figures_; }
    SaleBillEwayPart& eway() { return eway_; }
    const SaleBillEwayPart& eway() const { return eway_; }
    SaleBillScanPart& scan() { return scan_; }
    const SaleBillScanPart& scan() const { return scan_; }
    // The parts' own rules, as the screen and the other bills call them on the state.
    static QString partyAddressLine(const QVariantMap& ledger) {
        return SaleBillParty::partyAddressLine(ledger);
    }
    static QString amountText(double rupees) { return SaleBillFigurePart::amountText(rupees); }
    static QString grandTotalText(double rupees) {
        return SaleBillFigurePart::grandTotalText(rupees);
    }
    static qint64 lineTaxable(const InvoiceItemModel& line) {
        return SaleBillFigurePart::lineTaxable(line);
    }
    static bool _isDiscountAccount(const std::optional<QString>& accountCode) {
        return SaleBillFigurePart::_isDiscountAccount(accountCode);
    }
    static QString _gstStateLabel(const QString& gstin) {
        return SaleBillFigurePart::_gstStateLabel(gstin);
    }
    static QStringList _parseCsvLine(const QString& line) {
        return SaleBillEwayPart::_parseCsvLine(line);
    }
    static std::optional<QDate> _tryParseDdMmYyyy(const QString& text) {
        return SaleBillScanPart::_tryParseDdMmYyyy(text);
    }
    const QString& partyGstin() const { return party_.partyGstin(); }

    // --- Progress.
    bool _isLoadingProfile = true;
    bool _isLoadingVoucher = false;
    bool _isSaving = false;
    bool _isReprinting = false;

    // --- Bill header.
    QString _invoiceNoController;
    QDateTime _invoiceDate;
    QString _savedInvoiceDate;  // view mode: the stored yyyy-mm-dd, for the cancel
    QString _challanNoController;
    std::optional<QDate> _challanDate;
    // The bill's date as its picker sets it; the time of day stays.
    void setInvoiceDate(const QDate& date);
    // The e-way bill's date as its picker sets it; none clears it.
    void setEwayBillDate(std::optional<QDate> date);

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
    std::function<void(int)> onFocusCharge;  // a refused save: the charge row's amount field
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

    // --- Party (its fields are the party part).
    struct PartySearch {
        std::vector<int> matches;  // indexes into _parties, in their order
        bool showList = false;
        bool showNotAvailable = false;  // "Party not available" with "Add"
    };
    // What the party field shows under it for its present text.
    PartySearch partySearch() const;
    // The typed party name; never chooses a party.
    void setPartyName(const QString& text);
    // The party GSTIN field's text; every change re-decides the inter-state flag.
    void setPartyGstin(const QString& text);
    // Fills the party fields from a ledger row and re-decides the tax type.
    void _selectParty(const QVariantMap& ledger);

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

    // --- Shown texts (the amounts' are the figures part's).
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
    // The five figures from the sale lines and the counted charge rows, whose net amount is
    // spread over the lines' HSN and rate groups with its tax rounded up.
    void _calculateTotals(bool resetEwayJson = true);
    // Re-decides intra- or inter-state from the two GSTINs, or, for a chosen party without
    // one, from its ledger state; then rebuilds the lines (when the flag changed) or the totals.
    void _checkGstTaxType();
    bool _isEwayBillMandatory() const;
    double _interStateEwbThreshold() const;

    // The codes and place of supply a save stores and prints.
    QString companyStateCode() const;
    // The party GSTIN's code; for a party without one its ledger state's code when known, else
    // the company's.
    QString customerStateCode() const;
    // The party GSTIN's state label; without a party GSTIN that of customerStateCode().
    QString placeOfSupply() const;
    // The counted charge rows in screen order, rounded and signed.
    std::vector<SaleBillCharge> countedCharges() const;
    // The charge row that takes the bill's taxable value or total below zero (the first after
    // which the lines and the charges so far are worth less than nothing); -1 when the bill is
    // worth nothing or more.
    int chargeTakingBillBelowZero() const;
    // The first charge row of a bill whose item lines come to no rupee: such a charge has no
    // item's value to share its GST by, so it would stand untaxed. -1 when the items are worth
    // something or no row charges a rupee.
    int chargeOnItemsWorthNothing() const;
    // What the charge row's amount shows beside it: that the limit refuses it, that it takes
    // the bill below zero, that the items are worth nothing, or nothing.
    QString chargeNote(int index) const;

    // --- E-way bill section.
    // Reads the limits file ("assets/data/eway_bill_state_thresholds.csv" through the data
    // store): the first line skipped, blank lines and lines of fewer than three fields too;
    // field 1 the code, field 3 the limit within the state, field 4 the limit to other states.
    // With at least one limit read, both maps are replaced whole; else, and on any error (one
    // debug line), both stay.
    void _loadEwayBillThresholds();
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
    // The save's steps from the duplicate test to the commit, on the unit's database. False
    // when it stopped (its notice shown, the saving mark cleared).
    QCoro::Task<bool> _saveInCompany(BooksUnit& unit, std::vector<SaleBillCharge>& charges);
    // Clears the saving mark and, while the screen is shown, tells the key's text (or `text`).
    void _stopSaving(const QString& key, NoticeTone tone, const QString& text = QString());
    void _saveFailed(const QString& debugPrefix, const std::exception& error);
    // The GST code of the chosen party's ledger state, for a party without GSTIN.
    std::optional<QString> _partyLedgerStateCode() const;

    SaleBillLetterhead letterhead_;
    SaleBillParty party_;
    SaleBillFigurePart figures_;
    SaleBillEwayPart eway_;
    SaleBillScanPart scan_;
    VoucherDialogs& dialogs_;
    // Expires with the state: the scan checks it after each wait before it touches anything
    // again, for a closed screen has destroyed the state.
    Lifeline life_;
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
