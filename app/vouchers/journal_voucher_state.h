#pragma once
// Everything the journal voucher screen shows and every rule it applies: the lines as the grid
// reports them, the totals and the balance rule, the proposed number, the TDS that a party's bill
// carries (with the party's history of the year, read when the party or the year changes), the
// save of the journal with its automatic TDS journal, the saved journal shown read-only, its
// cancel, copy and paste. The widget draws this state; nothing here needs a display.
//
// The state lives in a shared pointer: a save or cancel in flight keeps it alive after the
// screen has gone, and asks its dialogs whether the screen is still shown before every step.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/row_map.h"
#include "services/master_data/tds_section.h"
#include "services/vouchers/dc_line.h"
#include "services/vouchers/tds_records.h"
#include "services/vouchers/voucher_copy.h"

namespace orvanta {

class CompanyLease;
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

class JournalVoucherScreenState : public std::enable_shared_from_this<JournalVoucherScreenState> {
  public:
    // `mode` "view" shows `voucherId`; anything else enters a new journal.
    JournalVoucherScreenState(QString companyId, QString mode, std::optional<qint64> voucherId,
                              std::shared_ptr<VoucherDialogs> dialogs);

    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    bool _isViewMode() const { return mode == QLatin1String("view"); }

    // --- Fields.
    QDate _voucherDate;
    QString _voucherNoController;
    QString _narrationController;
    QString _partyBillNoController;
    std::vector<QVariantMap> _ledgers;
    std::vector<TdsSection> _tdsSections;
    QStringList _partyGroupCodes;
    QStringList _jobWorkerGroupCodes;
    QStringList _jobWorkPaidGroupCodes;
    std::vector<JournalLine> _lines;
    bool _saving = false;
    bool _cancelling = false;
    bool _loadingVoucher = false;
    bool _viewReadDone = false;  // view mode: the read of the saved voucher has ended
    bool _loaded = false;        // a saved journal was read (view mode)
    std::vector<DcLine> _gridLines;
    TdsPartyHistory _tdsHistory;
    std::optional<QString> _tdsHistoryKey;
    std::optional<QString> _tdsHistoryLoadingKey;

    // --- What the screen gives the state.
    std::function<void()> onChanged;                                     // redraw
    std::function<void(bool)> onClose;                                   // leave with a result
    std::function<void(const std::vector<DcLine>&)> onReplaceGridLines;  // refill the grid

    // Opening: the ledgers, then the saved journal in view mode, else the proposed number.
    void start();
    void _loadLedgers();
    void _loadVoucherNumber();
    void _loadVoucherForView();

    // The numbering: "OV/Journal Voucher/" and at least three digits when the program numbers,
    // else the stored prefix ("JV-" only when none is stored) and the plain number.
    static QString proposedNumber(std::optional<bool> appGenerated, std::optional<QString> prefix,
                                  std::optional<qint64> next);

    // --- Lines and totals (whole paise).
    void _onGridChanged(const std::vector<DcLine>& lines);
    void setVoucherDate(const QDate& date);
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
    QString _dateIso() const;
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
    bool offersSave() const { return !_isViewMode() && !_saving && _isBalanced(); }

    // --- Actions.
    QCoro::Task<> _save();
    QCoro::Task<> _cancelVoucherAction();
    VoucherCopy _copyVoucher() const;
    void _pasteVoucher(const VoucherCopy& copy);

    void _showSnackBar(const QString& message, bool success = false);
    VoucherDialogs& dialogs() { return *dialogs_; }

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
    // The year question, then the rows of pending_ in one transaction. True when stored.
    // RAISES DataError.
    QCoro::Task<bool> _storeInCompany(CompanyLease& lease);

    bool shown() const;
    void changed();
    // The number advances after a save; a failure only reaches the debug output.
    void advanceNumber();

    std::shared_ptr<VoucherDialogs> dialogs_;
    std::optional<SavePlan> pending_;  // the save under way
};

}  // namespace orvanta
