#pragma once
// Everything a credit note (a sale return against a customer's sale bill) or a debit note (a
// purchase return against a supplier's purchase bill) holds and every rule it applies: the
// proposed number, the letterhead, the parties with a bill of the matching kind, the link to
// the original bill with its items, the exact taxes with the user's corrections and the
// round-off, the saved note in view mode, the save of a new note, and on the debit note its
// e-way bill and the lock it brings. The two notes are one state of two kinds; the widgets only
// draw it. Nothing here needs a display.
//
// The figures are the purchase bill's: line taxes unrounded, the three taxes proposed to the
// paisa and the round-off to the rupee; the stored header figures are whole paise and the grand
// total their sum.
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
#include "services/vouchers/voucher_copy.h"
#include "services/vouchers/voucher_tax_id_snapshot.h"
#include "utils/json.h"
#include "utils/lifeline.h"
#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/common/item_bill_args.h"
#include "vouchers/common/item_lines_part.h"
#include "vouchers/common/item_tax_figures.h"
#include "vouchers/common/voucher_eway_part.h"
#include "vouchers/notes/note_letterhead.h"
#include "vouchers/notes/note_original_bill.h"
#include "vouchers/notes/note_party.h"
#include "vouchers/sale/sale_bill_masters.h"

namespace orvanta {

class BooksUnit;
class SqliteDatabase;
class VoucherDialogs;
struct VoucherCounterSeries;

enum class NoteKind { credit, debit };

// A line of the notice bar: the save's and the link's notices are plain, only the e-way bill's
// are red or green.
struct NoteNotice {
    enum class Tone { plain, success, error };
    QString text;
    Tone tone = Tone::plain;
    bool operator==(const NoteNotice&) const = default;
};

// The state holds its named parts, each an object of its own that knows nothing of the others:
// the letterhead (note_letterhead.h), the party (note_party.h), the original bill
// (note_original_bill.h), the item lines with the four typed figures
// (vouchers/common/item_lines_part.h, the purchase bill's too) and the debit note's e-way part
// (vouchers/common/voucher_eway_part.h, the sale bill's too); the screen reads and types into
// them through letterhead(), party(), originalBill(), lines() and eway(). What stays is the
// screen's arguments and progress, the note's own fields, the lists, the callbacks to the
// screen, and the work that spans the parts: start-up, the party's choice and its bills, the
// figures, the e-way file, the save and print, copy and paste, the items in place and the
// cancel. It declares more than forty members because each of those is one call of the screen
// or one step a test drives; they read in that order below.
class NoteScreenState : public ItemBillArgs {
    NoteLetterhead letterhead_;
    NoteParty party_;
    NoteOriginalBill bill_;
    ItemLinesPart lines_;
    VoucherEwayPart eway_;

  public:
    // `sources` the company's books, preferences and drive; `mode` "view" shows the saved note
    // `voucherId`; any other a new note. `dialogs` (the FY question, the unlock question,
    // whether the screen is still shown) must outlive the state.
    NoteScreenState(ItemBillSources sources, NoteKind kind, QString companyId,
                    VoucherDialogs& dialogs, QString mode = QStringLiteral("add"),
                    std::optional<qint64> voucherId = std::nullopt);
    ~NoteScreenState();
    NoteScreenState(const NoteScreenState&) = delete;
    NoteScreenState& operator=(const NoteScreenState&) = delete;

    // --- The parts.
    NoteLetterhead& letterhead() { return letterhead_; }
    const NoteLetterhead& letterhead() const { return letterhead_; }
    NoteParty& party() { return party_; }
    const NoteParty& party() const { return party_; }
    NoteOriginalBill& originalBill() { return bill_; }
    const NoteOriginalBill& originalBill() const { return bill_; }
    ItemLinesPart& lines() { return lines_; }
    const ItemLinesPart& lines() const { return lines_; }
    VoucherEwayPart& eway() { return eway_; }
    const VoucherEwayPart& eway() const { return eway_; }
    // What every note is keyed from, kept on the state under its own names: the chosen party's
    // bills a note is raised against, and the lines the grid is built from.
    std::vector<QVariantMap>& _partyBills = bill_._partyBills;
    std::vector<DesktopItemLine> gridLines() const { return lines_.gridLines(); }

    // The screen's arguments: companyId, mode, voucherId, isViewMode() (ItemBillArgs).
    const NoteKind kind;
    bool isDebit() const { return kind == NoteKind::debit; }
    // "CREDIT_NOTE" / "DEBIT_NOTE"; the bills it corrects: "SALE" / "PURCHASE".
    QString voucherType() const;
    QString billType() const;
    const VoucherCounterSeries& numberSeries() const;

    // --- Progress.
    bool _isLoadingVoucher = false;
    bool _isLoadingProfile = true;
    bool _isSaving = false;
    bool _askDescription = false;  // the grid asks for a line's description
    bool _isReprinting = false;

    // --- Note.
    QString _noteNo;
    QDateTime _noteDate;
    // The note's date as its picker sets it; the time of day stays.
    void setNoteDate(const QDate& date);
    // The e-way bill's date as its picker sets it; none clears it.
    void setEwayBillDate(std::optional<QDate> date);
    QString _savedNoteDate;  // view mode: the stored yyyy-mm-dd
    QString _reasonController;

    // --- Lists.
    std::vector<QVariantMap> _parties;
    std::vector<QVariantMap> _dbItems;
    int _masterDataVersion = 0;  // counts the loads, so a grid built before one gets the items

    // --- E-way bill (debit note; its fields are the e-way part).
    EwayBillLimits _ewayLimits;

    // --- What the state tells its screen.
    std::function<void()> onChanged;
    std::function<void(const NoteNotice&)> onNotice;
    std::function<void(bool)> onClose;
    // "Replace the items of the note with the bill's?" (true: continue). None: yes.
    std::function<QCoro::Task<bool>()> askReplaceItems;
    SaleBillMasters* masters = nullptr;
    std::vector<NoteNotice> notices;

    // --- Start-up.
    // The grid switch, the letterhead, the lists, on the debit note the limits file, then the
    // saved note (view mode, after the letterhead) or the proposed number.
    void start();
    void _loadGridConfig();
    // RAISES nothing: a failure is a debug line and leaves an empty letterhead.
    void _loadCompanyProfile();
    // Parties: the debtors (creditors) and their own sub-groups that have a sale (purchase)
    // bill, cancelled ones too, by name; items by name.
    void _loadDbMasterData();
    // The next number of the note's series: its counter, or one past the books' highest.
    void _loadNoteNumber();
    void _loadVoucherForView();

    // --- Party and original bill.
    struct PartySearch {
        std::vector<int> matches;  // indexes into _parties
        bool exact = false;
        bool showList = false;
        bool showNotAvailable = false;
    };
    PartySearch partySearch() const;
    void setPartyName(const QString& text);
    void _selectParty(const QVariantMap& ledger);
    // The mark follows the party: two GSTINs beginning alike; a chosen party without GSTIN
    // goes by its ledger state (unknown: within the state); without an own GSTIN nothing
    // changes. A changed mark proposes the figures afresh.
    void _checkGstState();
    // The chosen party's bills of the matching kind, newest first (same date: newest id).
    void _loadPartyBills();
    // Links the bill and replaces the lines with its items (after the question when the note
    // has lines); refills the figures. A cancelled bill is refused with a notice: a note
    // against it would reverse tax never charged.
    QCoro::Task<void> _selectOriginalBill(QVariantMap bill);
    void removeOriginalBill();
    // Credit note: the linked bill's series letterhead, or the company's again.
    void _applyOriginalBillSeries();
    QCoro::Task<void> _promptAddNewParty();
    QCoro::Task<void> _modifyParty();

    // --- Figures.
    // The grid's report: the lines afresh, their signature, the proposals.
    void _onGridChanged(const std::vector<DesktopItemLine>& lines);
    // A line in whole paise: its amount, quantity x rate rounded once, and its own taxes on
    // that amount, each rounded to the paisa (within the state CGST and SGST, else IGST).
    // RAISES DataError for a line beyond any paisa count.
    struct LinePaise {
        qint64 amount = 0, cgst = 0, sgst = 0, igst = 0;
    };
    LinePaise linePaise(const PurchaseItemLine& line) const;
    // The same for an amount in paise at a GST rate. RAISES as linePaise().
    LinePaise taxed(qint64 amountPaise, double gstRate) const;
    // The lines' amounts and taxes in whole paise, added up. RAISES as linePaise().
    PurchaseTotals _computeTaxTotals() const;
    PurchaseTotals _getEffectiveTotals() const;
    // The four fields afresh. Against a linked bill, a note that returns all the bill has left
    // proposes exactly its taxes and the round-off to its total left; any other proposes no
    // round-off that takes the note above the bill's total left.
    void _autoFillRoundOff();
    // Typing into one of the four fields (0 CGST, 1 SGST, 2 IGST, 3 round-off).
    void setFigureText(int field, const QString& text);
    // A typed amount: the trimmed text as a decimal number below the amount limit
    // (utils/figure_limits.h); none otherwise.
    static std::optional<double> readAmount(const QString& text);
    double roundOff() const;
    // The stored figures in whole paise and their sum, as saved, printed and shown. A note that
    // returns all the linked bill has left takes exactly the taxable value, each tax and the
    // total left, whatever the rounding of earlier notes or the typed fields. RAISES DataError
    // for lines beyond any paisa count (about 4.6 * 10^16 rupees).
    struct PaiseFigures {
        qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, roundOff = 0, grand = 0;
    };
    PaiseFigures paiseFigures() const;
    // paiseFigures() in rupees, preRoundTotal the grand total less the round-off.
    PurchaseTotals storedTotals() const;  // RAISES as paiseFigures()
    double grandTotal() const;            // RAISES as paiseFigures()
    // Whether the lines return every quantity the linked bill has left (as last read).
    bool returnsAllLeft() const;
    // The note beside the quantity of `itemName`: the note's lines of that item return more
    // than the linked bill has left (as last read); empty when they fit or nothing is linked.
    QString quantityNote(const QString& itemName) const;

    // --- State codes.
    QString companyStateCode() const;
    // The party GSTIN's code; a chosen party without one: its ledger state's code when known,
    // else the company's.
    QString customerStateCode() const;

    // --- E-way bill (debit note).
    void _loadEwayBillThresholds();
    bool _isEwayBillMandatory() const;
    bool _isEwayBillRequired() const;
    double _interStateEwbThreshold() const;
    double _grandTotalForEway() const;
    Json _buildEwayBillJson() const;
    QCoro::Task<void> _showEwayBillJsonDialog();
    QCoro::Task<void> _confirmUnlockInvoice();
    void _pasteEwayBillNo(const QString& clipboardText);
    QCoro::Task<void> _updateEwayBillDetails();

    // --- Save and print.
    QCoro::Task<void> _saveNote();
    QString companySnapshotJson(const VoucherTaxIdSnapshot& ids) const;
    QString partySnapshotJson(const VoucherTaxIdSnapshot& ids) const;
    InvoiceModel invoiceModel(const VoucherTaxIdSnapshot& ids) const;
    std::vector<InvoiceItemModel> itemModels() const;
    // The note's lines as NoteBillLeft reads them.
    std::vector<NoteBillLeft::Line> returnedLines() const;
    // Why the note may not be saved against its linked bill (a cancelled bill, a line beyond
    // the quantity left, figures beyond what is left), or empty; empty without a link.
    // Reads what is left afresh into _billLeft first. RAISES DataError when a read fails.
    QString billRefusal(SqliteDatabase& db);
    // What a save prints and a reprint prints again.
    InvoicePrintRecord printRecord() const;

    // --- Copy, paste, items in place, reprint, cancel.
    // The party, the lines (values fixed, "PCS" for no unit) and the trimmed reason.
    VoucherCopy _copyVoucher() const;
    // A copy of this kind on a new note: its party when this note lists it (chosen as a pick
    // is), its reason, and its lines handed to a new grid, which fills them from the master.
    void _pasteVoucher(const VoucherCopy& copy);
    // The item master over the note; the saved item's name (after the lists are reloaded), or
    // none when it closed unsaved. Not in view mode.
    QCoro::Task<std::optional<QString>> _promptAddNewItem(QString initialName = QString());
    // The item master on `itemName`; its name after the save (the given one when the master
    // told none), or none when it closed unsaved.
    QCoro::Task<std::optional<QString>> _modifyItem(QString itemName);
    // View mode: prints the saved note again and holds the busy mark until the printing
    // (its dialog included) has ended. A failure is a debug line.
    QCoro::Task<void> _reprintNote();
    QCoro::Task<void> _reprintCreditNote() { return _reprintNote(); }
    QCoro::Task<void> _reprintDebitNote() { return _reprintNote(); }
    // View mode: the cancel flow (on the debit note with the e-way flag when a number is
    // typed); closes the screen with true when the note was cancelled.
    QCoro::Task<void> cancelVoucher();

  private:
    // What the linked bill has left, as a note's figures. REQUIRES: _billLeft.
    PaiseFigures _allLeft() const;
    void _changed();
    void _notice(const QString& key, NoteNotice::Tone tone = NoteNotice::Tone::plain);
    void _noticeText(const QString& text, NoteNotice::Tone tone = NoteNotice::Tone::plain);
    QCoro::Task<bool> _saveInCompany(BooksUnit& unit);
    void _stopSaving(const QString& key, const QString& text = QString());
    void _saveFailed(const std::exception& e);

    VoucherDialogs& dialogs_;
    Lifeline life_;
    std::optional<qint64> highestAfterSave_;
};

}  // namespace orvanta
