#pragma once
// How a payment or receipt is set against its party's open items: the items read for the party,
// one allocation row per item with what the user ticked or typed, the first-in-first-out
// suggestion for the voucher amount, the total set against the items and the rest that goes on
// account, and the clearance rows a save stores. A payment's party is its first debit line, a
// receipt's its first credit line. All amounts are whole paise.
//
// The payment and the receipt screen each own one and drive it from their amount field, their
// party line and their bill-by-bill dialog. Nothing here needs a display.
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "models/row_map.h"
#include "services/vouchers/bills/open_item_list.h"
#include "services/vouchers/stores/dc_line.h"
#include "services/vouchers/voucher_db_helper.h"

namespace orvanta {

class CompanyBooks;

// One open item with what this voucher sets against it.
struct AllocationRow {
    QString source;               // "invoice", "opening_balance", "journal" or "clearance"
    std::optional<qint64> refId;  // none only for a viewed on-account row
    QString refNo;
    QString refDate;  // yyyy-mm-dd
    QString drCr;     // "DR" settled by the voucher, "CR" offsets what it settles
    qint64 balanceDue = 0;
    qint64 allocated = 0;
    bool selected = false;
    bool userEdited = false;  // ticked, unticked or typed by the user: survives a new suggestion
    QString clearanceType;    // of a viewed row: "ADJUSTMENT" or "ON_ACCOUNT"; else empty

    // source, "_", ref_id: the same item across reloads.
    QString key() const;
    static AllocationRow fromOpenItem(OpenItem item);
    bool operator==(const AllocationRow&) const = default;
};

// The foot line of the allocation section.
struct AllocationFoot {
    enum class Tone { Settled, OnAccount, Over };
    QString allocated;  // "Allocated: ₹" and the total
    QString status;  // "Fully allocated ✓", "On Account (New Ref): ₹…" or the over-amount text
    Tone tone = Tone::Settled;
};

class BillWiseAllocation {
  public:
    // `voucherType` "PAYMENT" or "RECEIPT".
    explicit BillWiseAllocation(QString voucherType);

    const QString& voucherType() const { return voucherType_; }
    bool isReceipt() const;
    // "D" on a payment, "C" on a receipt.
    QString partySide() const;

    // Whether the first ledger row of `parties` with that account_code has a group_code in
    // `billWiseGroups` (none loaded: nothing is bill-wise).
    static bool isBillWiseAccount(const QString& accountCode,
                                  const std::vector<QVariantMap>& parties,
                                  const QSet<QString>& billWiseGroups);
    // The lines with the first bill-wise line of the party side moved to the place of the first
    // line of that side; unchanged when that is already the first or there is none.
    static std::vector<DcLine> partyFirst(const std::vector<DcLine>& lines,
                                          const QString& partySide,
                                          const std::function<bool(const QString&)>& isBillWise);

    // ---- the party and its items
    const QString& partyCode() const { return partyCode_; }
    // A new party: its code, and no items or rows (edits included).
    void chooseParty(const QString& accountCode);
    // Reads the open items of the present party for the company from `books` and applies them
    // (then a new suggestion on the last amount). A blank party reads nothing. A failed read goes
    // to the debug output as "Error loading open items: …" and keeps what was held; returns false
    // then.
    bool refresh(CompanyBooks& books, const QString& companyId);
    // Applies items read for `readFor`; false, and nothing changes, when the party is another
    // one by now.
    bool applyOpenItems(const QString& readFor, OpenItemList items);
    bool loading() const { return loading_; }
    // After Enter on a line's amount: whether the bill-by-bill dialog opens. Only for the
    // party's own line on the party side, and on a payment only for a bill-wise party; the
    // items are read first when none are held, and it opens only when there are some.
    bool opensDialogAfterAmount(const DcLine& line, bool partyIsBillWise, CompanyBooks& books,
                                const QString& companyId);
    const OpenItemList& openItems() const { return openItems_; }

    // ---- the allocation
    // A new suggestion for the amount text (0 when it is not a number): rows the user edited
    // keep their values, every other row takes what the whole amount suggests for it. A viewed
    // voucher keeps its stored rows.
    void suggest(const QString& amountText);
    qint64 mainAmount() const { return mainAmount_; }
    const std::vector<AllocationRow>& rows() const { return rows_; }
    // The tick of a row: the user's; an unticked row drops its amount. REQUIRES: row <
    // rows().size().
    void tick(size_t row, bool selected);
    // The text typed in a ticked row's amount: 0 for a negative amount or no number, cut to the
    // balance due. An unticked row takes nothing. REQUIRES: row < rows().size().
    void typeAmount(size_t row, const QString& text);

    // Sum of the ticked rows, "CR" rows negative (a viewed on-account row not counted).
    qint64 totalAllocated() const;
    // The amount less the total when that is above a paisa, else 0 (viewed: the stored rest).
    qint64 unallocatedOnAccount() const;
    // The message when the total is above the amount by a paisa or more, else nothing.
    std::optional<QString> overAllocation() const;
    AllocationFoot foot() const;

    // The payment_clearance_entries rows of a save: an "ADJUSTMENT" per ticked row above a
    // paisa (its against_* column, ref_no, ref_date, dr_cr, amount_cleared), then one
    // "ON_ACCOUNT" row for the rest (the voucher's number and date, "DR" on a payment, "CR" on
    // a receipt). REQUIRES: no overAllocation().
    std::vector<RowMap> clearanceRows(const QString& voucherNo, const QString& voucherDate) const;

    // ---- a stored voucher
    // The rows of its payment_clearance_entries rows, every one ticked; the on-account row as
    // a "clearance" row without ref_id. Items are not read for a viewed voucher.
    void loadStored(const std::vector<QVariantMap>& clearances);
    bool viewed() const { return viewed_; }
    // The viewed rows set against items (the "ADJUSTMENT" ones), for the panel's "Adj.:" lines.
    std::vector<AllocationRow> viewedAdjustments() const;

    // ---- the balance line of an account
    // The day after the voucher's, yyyy-mm-dd: entries of the voucher date count.
    static QString balanceBefore(const QDateTime& voucherDate);
    // The account's balance at the end of the voucher date, debit positive; nothing for a blank
    // code or when the read fails (the failure goes to the debug output).
    static std::optional<double> readBalance(const QString& accountCode, const QString& companyId,
                                             const QDateTime& voucherDate);
    // `label`, ": ₹", the magnitude with two decimals and "Dr" (0 or more) or "Cr".
    static QString balanceText(const QString& label, double balance);

  private:
    QString voucherType_;
    QString partyCode_;
    OpenItemList openItems_;
    std::vector<AllocationRow> rows_;  // one per open item, in their order (viewed: stored rows)
    std::vector<VoucherDbHelper::FifoItem> fifo_;
    QString amountText_;
    qint64 mainAmount_ = 0;
    qint64 storedOnAccount_ = 0;
    bool loading_ = false;
    bool viewed_ = false;
};

}  // namespace orvanta
