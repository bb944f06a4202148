#pragma once
// Everything the purchase bill screen shows and every rule it applies: the supplier and their own
// bill number, the item lines from the grid, the extra charges, the exact GST with the user's
// corrections and the editable round-off, the internal running number, the save with a job
// worker's TDS journal, the read-only view of a saved bill, copy and paste, and the AI scan of a
// supplier's bill. The widget only draws this state; nothing here needs a display.
//
// Unlike a sale, nothing is rounded but the proposals: the taxes are proposed to the paisa and
// the round-off to the nearest rupee, and the user may overwrite all four before saving.
#include <QtCore/QDateTime>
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
#include "models/invoice_model.h"
#include "services/vouchers/voucher_tax_id_snapshot.h"
#include "services/vouchers/voucher_copy.h"
#include "utils/lifeline.h"
#include "vouchers/common/item_bill_args.h"
#include "vouchers/common/item_lines_part.h"
#include "vouchers/common/item_tax_figures.h"
#include "vouchers/common/voucher_letterhead.h"
#include "vouchers/purchase/purchase_charges.h"
#include "vouchers/purchase/purchase_supplier.h"

namespace orvanta {

class BooksUnit;
// Defined with the scanner's other results; kept out of this header, which screens include
// beside the masters' own scan records.
struct ScannedChallanItemResult;
class SqliteDatabase;
class VoucherDialogs;

// The automatic TDS of a job worker's bill.
struct PurchaseAutoTds {
    double amount = 0;  // whole rupees
    QString ledgerCode;
    QString sectionCode;
    double base = 0;  // what it is taken on: this bill's taxable value, earlier bills caught up
};

// A master screen the state asks its screen to open: the account master (a new supplier, or
// the one `accountCode` names) or the item master (a new item, or the one `itemName` names).
struct PurchaseMasterRequest {
    enum class Kind { account, item };
    Kind kind = Kind::account;
    QString initialName;
    std::optional<QString> accountCode;
    std::optional<QString> itemName;
    std::function<void(const QString&)> onSaved;  // the name the master was saved under
};

// The state holds its named parts, each an object of its own that knows nothing of the others:
// the letterhead (vouchers/common/voucher_letterhead.h), the item lines with the four typed
// figures (vouchers/common/item_lines_part.h, shared with the notes), the extra charges
// (purchase_charges.h) and the supplier (purchase_supplier.h); the screen reads and types into
// them through letterhead(), lines(), charges() and supplier(). What stays is the screen's
// arguments and progress, the lists, the callbacks to the screen, and the work that spans the
// parts: start-up, the supplier's choice and the same-state decision, the figures, the number,
// the save, the view, copy and paste, the masters in place and the scan. It declares more than
// forty members because each of those is one call of the screen or one step a test drives; they
// read in that order below.
class PurchaseScreenState : public ItemBillArgs {
    VoucherLetterhead letterhead_;
    ItemLinesPart lines_;
    PurchaseChargesPart charges_;
    PurchaseSupplierPart supplier_;

  public:
    // `mode` "view" shows the saved bill `voucherId`; any other a new bill. `dialogs` (the FY
    // question, the cancel flow, whether the screen is still shown) must outlive the state.
    PurchaseScreenState(ItemBillSources sources, QString companyId, VoucherDialogs& dialogs,
                        QString mode = QStringLiteral("add"),
                        std::optional<qint64> voucherId = std::nullopt);
    ~PurchaseScreenState();
    PurchaseScreenState(const PurchaseScreenState&) = delete;
    PurchaseScreenState& operator=(const PurchaseScreenState&) = delete;

    // --- The parts.
    VoucherLetterhead& letterhead() { return letterhead_; }
    const VoucherLetterhead& letterhead() const { return letterhead_; }
    ItemLinesPart& lines() { return lines_; }
    const ItemLinesPart& lines() const { return lines_; }
    PurchaseChargesPart& charges() { return charges_; }
    const PurchaseChargesPart& charges() const { return charges_; }
    PurchaseSupplierPart& supplier() { return supplier_; }
    const PurchaseSupplierPart& supplier() const { return supplier_; }
    // The fields every purchase is typed through, kept on the state under their own names: the
    // supplier's bill number, the round-off and the ledgers the charge rows offer.
    QString& _supplierBillNoController = supplier_._supplierBillNoController;
    QString& _roundOffController = lines_._roundOffController;
    std::vector<QVariantMap>& _chargeAccounts = charges_._chargeAccounts;
    // The parts' own rules, as the screen calls them on the state.
    static bool _isDiscountAccount(const std::optional<QString>& accountCode) {
        return PurchaseChargesPart::_isDiscountAccount(accountCode);
    }
    static QString _itemsSig(const std::vector<PurchaseItemLine>& items) {
        return ItemLinesPart::_itemsSig(items);
    }

    // The screen's arguments: companyId, mode, voucherId, isViewMode() (ItemBillArgs).

    // --- Progress.
    bool _isLoadingVoucher = false;
    bool _isLoadingProfile = true;
    bool _isSaving = false;  // a save or a scan runs: the screen is busy
    QString _savedInvoiceDate;

    // --- Company and bill (the letterhead and the supplier are parts).
    QString _companyGstin;
    QDateTime _invoiceDate;
    // The bill's date as its picker sets it; the time of day stays.
    void setInvoiceDate(const QDate& date);

    // --- Master data.
    std::vector<QVariantMap> _parties;
    std::vector<QVariantMap> _dbItems;
    // Counts the loads of the masters, so the screen hands a grid built before one the items.
    int _masterDataVersion = 0;

    // --- Number, grid and scan (the lines and charges are parts).
    QString _internalNumber;
    bool _showItemDescription = false;
    std::vector<ScannedChallanItemResult> _pendingScannedItems;
    bool _isAiActive = false;

    // --- What the state tells its screen.
    std::function<void()> onChanged;               // redraw
    std::function<void(const QString&)> onNotice;  // a plain notice
    std::function<void(bool)> onClose;             // close the screen with a result
    std::function<void(int)> onFocusCharge;        // a refused save: the charge row's amount field
    // The repeated bill number question (its text given); true only for "save anyway".
    std::function<QCoro::Task<bool>(QString)> askDuplicate;
    // Opens a master screen and gives whether it closed with true.
    std::function<QCoro::Task<bool>(PurchaseMasterRequest)> openMaster;
    QStringList notices;  // every notice shown, in order

    // --- Start-up.
    // The start-up loads in their order, each storing its part when it ends.
    QCoro::Task<void> startUp();
    void _loadGridConfig();
    // Reads the company profile preferences; a failure goes to the debug output. Always ends
    // the profile loading.
    void _loadCompanyProfile();
    // Suppliers (ledgers under sundry debtors and creditors and their sub-groups), items and the
    // other ledgers as charge accounts (TDS payable ones only while TDS applies). A failure goes
    // to the debug output and keeps the lists.
    void _loadDbMasterData();
    QCoro::Task<void> _checkAiActive();

    // --- Supplier.
    // Takes a ledger row as the supplier, then re-decides the same-state flag.
    void _selectParty(const QVariantMap& ledger);
    // Same state when the two GSTINs begin alike; for a chosen supplier without one, its ledger
    // state decides (unknown: same state). Without an own GSTIN nothing changes. A change of the
    // flag proposes the taxes afresh.
    void _checkGstState();
    // What the supplier field lists for its text: the parties whose name contains it, unless
    // it is empty or names one exactly.
    std::vector<QVariantMap> partySuggestions() const;
    bool partyQueryIsExact() const;

    // --- Items and charges.
    // The grid's report: the bill's lines afresh, their signature, the proposals.
    void _onGridChanged(const std::vector<DesktopItemLine>& lines);
    // One press of the add-charge button: two empty rows.
    void _addExtraChargeRows();
    void _removeExtraChargeRow(std::size_t index);
    void setChargeAccount(std::size_t index, const QVariantMap& ledger);
    void setChargeSearch(std::size_t index, const QString& text);
    void setChargeAmount(std::size_t index, const QString& text);

    // --- Figures.
    PurchaseTotals _computeTaxTotals() const;
    // The computed totals with the user's typed taxes where a field reads as a number.
    PurchaseTotals _getEffectiveTotals() const;
    // Proposes the three taxes to two decimals and the round-off to the nearest rupee,
    // overwriting what was typed.
    void _autoFillRoundOff();
    // The round-off field's number, 0 when it reads as none.
    double roundOff() const;
    // Effective pre-round total + round-off, to the paisa.
    double grandTotal() const;
    // The charge row that takes the bill's taxable value or total below zero (see
    // ItemTaxFigures::chargeTakingBillBelowZero); -1 when the bill is worth nothing or more or
    // no charge row is to blame.
    int chargeTakingBillBelowZero() const;
    // What the charge row's amount shows under it: that the limit refuses it, that it takes
    // the bill below zero, or nothing.
    QString chargeNote(std::size_t index) const;

    // --- Number and header.
    static QString _currentFinancialYear(const QDate& today);
    void _loadInternalNumber();
    void _bumpInternalNumber();
    QString _headerVoucherNo() const;

    // --- Save.
    // The whole save; every refusal and failure is told by a notice and stores nothing.
    QCoro::Task<void> _savePurchaseVoucher();
    // The question text for an earlier bill of this supplier with the same number.
    QString duplicateQuestion(const QVariantMap& earlier) const;
    // The TDS of a job worker's bill of `taxable` dated `date` (yyyy-mm-dd), within the
    // job-work limits over the party's purchases and journals of the year; none below them.
    // RAISES DataError.
    std::optional<PurchaseAutoTds> _autoTdsForPurchase(SqliteDatabase& db, double taxable,
                                                       const QString& date) const;
    QString companyStateCode() const;
    QString customerStateCode() const;
    QString companySnapshotJson(const VoucherTaxIdSnapshot& ids) const;
    QString partySnapshotJson(const VoucherTaxIdSnapshot& ids) const;
    InvoiceModel invoiceModel(const VoucherTaxIdSnapshot& ids) const;
    // The form emptied for the next bill.
    void clearForm();

    // --- View, copy, paste, masters.
    void _loadVoucherForView();
    std::optional<VoucherCopy> _copyVoucher() const;
    void _pasteVoucher(const VoucherCopy& copy);
    QCoro::Task<void> _promptAddNewParty();
    QCoro::Task<std::optional<QString>> _promptAddNewItem(QString initialName = QString());
    QCoro::Task<std::optional<QString>> _modifyItem(QString itemName);
    QCoro::Task<void> _modifyParty();
    // View mode: the cancel flow; closes the screen with true when the bill was cancelled.
    QCoro::Task<void> cancelVoucher();

    // --- AI scan.
    QCoro::Task<void> _scanBillWithAI();
    // The bill's lines (values fixed) and then every pending scanned line.
    void _addScannedToGrid();

  private:
    void _changed();
    void _notice(const QString& text);
    // Returns after a wait at which `life` (the state's) has expired.
    QCoro::Task<void> _saveSteps(BooksUnit& unit, Lifeline::Watch life);
    void _saveFailed(const std::exception& e);

    VoucherDialogs& dialogs_;
    // Expires with the state: work that awaits (a file dialog, an AI provider) checks it before
    // it touches anything again, for a closed screen has destroyed the state.
    Lifeline life_;
};

}  // namespace orvanta
