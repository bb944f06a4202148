#pragma once
// Everything the journal voucher screen shows and every rule it applies: the lines as the grid
// reports them, the totals and the balance rule, the proposed number, the TDS that a party's bill
// carries (with the party's history of the year, read when the party or the year changes), the
// save of the journal with its automatic TDS journal, the saved journal shown read-only, its
// cancel, copy and paste. The widget draws this state; nothing here needs a display.
//
// The state lives in a shared pointer: a save or cancel in flight keeps it alive after the
// screen has gone, and asks its dialogs whether the screen is still shown before every step.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/row_map.h"
#include "services/master_data/tds_section.h"
#include "services/vouchers/stores/dc_line.h"
#include "services/vouchers/tds/tds_records.h"
#include "vouchers/journal/dc_voucher_state.h"

namespace orvanta {

class VoucherDialogs;

// One line of the journal as the screen keeps it.
struct JournalLine {
    QString accountCode{};
    QString accountName{};
    QString side = QStringLiteral("DR");  // "DR" or "CR"
    QString amountText{};                 // two decimals; empty when not above 0
    QString narration{};

    qint64 paise() const;
};

// The TDS notice over the totals: a title and one line per decision.
struct JournalTdsBanner {
    QString title;
    QStringList lines;
};

class JournalVoucherScreenState final : public DcVoucherState {
  public:
    // `mode` "view" shows `voucherId`; anything else enters a new journal.
    JournalVoucherScreenState(ItemBillSources sources, QString companyId, QString mode,
                              std::optional<qint64> voucherId,
                              std::shared_ptr<VoucherDialogs> dialogs);

    // --- Fields.
    QString _partyBillNoController;
    std::vector<QVariantMap> _ledgers;
    std::vector<TdsSection> _tdsSections;
    QStringList _partyGroupCodes;
    QStringList _jobWorkerGroupCodes;
    QStringList _jobWorkPaidGroupCodes;
    std::vector<JournalLine> _lines;
    TdsPartyHistory _tdsHistory;
    std::optional<QString> _tdsHistoryKey;
    std::optional<QString> _tdsHistoryLoadingKey;

    // Opening: the ledgers, then the saved journal in view mode, else the proposed number.
    void _loadLedgers();
    void loadAccounts() override { _loadLedgers(); }
    const std::vector<QVariantMap>& gridAccounts() const override { return _ledgers; }

    // The numbering: "OV/Journal Voucher/" and at least three digits when the program numbers,
    // else the stored prefix ("JV-" only when none is stored) and the plain number.
    static QString proposedNumber(std::optional<bool> appGenerated, std::optional<QString> prefix,
                                  std::optional<qint64> next);

    // --- Lines and totals (whole paise).
    void _onGridChanged(const std::vector<DcLine>& lines) override;
    qint64 _totalDr() const;
    qint64 _totalCr() const;
    bool _isBalanced() const;
    QString totalDebitText() const;   // "Total Debit: ₹100.00"
    QString totalCreditText() const;  // "Total Credit: ₹100.00"
    QString differenceText() const;   // empty while balanced

    // --- TDS of a party's bill.
    std::optional<QVariantMap> _ledgerRow(const QString& accountCode) const;
    std::optional<JournalLine> _partyCreditLine() const;
    std::optional<TdsBillHeads> _tdsHeads() const;
    QString _historyKey(const QString& partyCode) const;
    // Reads the party's history of the year of the voucher date. RAISES DataError.
    void _loadTdsHistory(const QString& partyCode);
    // Reads the history when the heads' key is not the one loaded (a failure: the debug output;
    // the next change tries again).
    void _refreshTdsHistory();
    std::vector<TdsDecision> _tdsDecisions() const;
    std::vector<TdsDecision> _tdsToDeduct() const;
    std::optional<JournalTdsBanner> _buildTdsBanner() const;
    static QString _rs(double amount);
    std::vector<RowMap> _autoTdsEntries(const std::vector<TdsDecision>& decisions) const;

    bool showsPartyBillNo() const;
    QString partyBillNoLabel() const;
    bool offersSave() const override { return !_isViewMode() && !_saving && _isBalanced(); }

    QCoro::Task<> _save() override;

  private:
    // What a save stores, once its checks have passed.
    struct SavePlan {
        QString date;
        QString voucherNo;
        RowMap master;
        std::vector<RowMap> entries;
        RowMap tdsMaster;  // without its voucher_no, made unique at the store
        QString tdsVoucherNo;
        std::vector<RowMap> tdsEntries;
    };
    // The checks of a save in their order, each failure shown; the rows when all pass.
    std::optional<SavePlan> _checkSave();
    // pending_ as a JournalVoucher for the store, which makes the automatic TDS journal's
    // number unique inside the save's transaction.
    QString saveDate() const override { return pending_->date; }
    void storeRows(const std::shared_ptr<SqliteDatabase>& db) override;
    void saveEnded() override { pending_.reset(); }
    bool showStored(SqliteDatabase& db) override;
    void dateChanged() override { _refreshTdsHistory(); }

    std::optional<SavePlan> pending_;  // the save under way
};

}  // namespace orvanta
