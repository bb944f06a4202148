#pragma once
// What the register of uncleared bank entries shows and every rule it applies: the entries of
// one summary line (a DrillFilter) up to the period's end, the current entry, clearing an entry
// alone or with its sibling lines, undoing that, a new period, and the voucher an entry opens.
// The widget (BankReconDrillDownScreen) only draws this and forwards keys.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

#include "services/reports/bank_txn_row.h"
#include "services/reports/drill_filter.h"

namespace orvanta {

class BankReconDrillDownState final : public QObject {
    Q_OBJECT
  public:
    // A page of the register: Page Up and Page Down move this many entries.
    static constexpr int kPageStep = 15;

    // The voucher an entry opens: a route and its argument.
    struct VoucherRoute {
        QString route;  // "/receipt" or "/payment"
        QVariantMap argument;  // companyId, mode "view", voucherId
    };

    // Dates are yyyy-mm-dd. Loading is set until the first load() ends.
    BankReconDrillDownState(QString companyId, QString bankCode, QString bankName,
                            QString fromIso, QString toIso, DrillFilter filter,
                            QObject* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    const QString& bankCode() const { return bankCode_; }
    const QString& bankName() const { return bankName_; }
    const QString& fromIso() const { return from_; }
    const QString& toIso() const { return to_; }
    DrillFilter filter() const { return filter_; }
    bool loading() const { return loading_; }
    const std::vector<BankTxnRow>& entries() const { return entries_; }
    int current() const { return current_; }
    // The deposits' and the withdrawals' totals of the entries shown.
    double depositTotal() const;
    double withdrawalTotal() const;

    // "Opening" for an opening bank item, "Rcpt" for a receipt, else "Pymt".
    static QString typeText(const BankTxnRow& row);
    // "Entry No : n / N"; empty without entries.
    QString counterText() const;

    // Reads the uncleared entries up to the period's end and keeps those of the filter, in
    // their order; the current index is clamped. A failure keeps the list and tells it (failed).
    QCoro::Task<> load();
    // Moves the current entry by n, clamped to the first and last; nothing without entries.
    void move(int n);
    void setCurrent(int index);

    // The other voucher lines of the entry's voucher among the entries shown.
    std::vector<BankTxnRow> siblingsOf(int index) const;

    // The clearing date typed into the dialog, as yyyy-mm-dd; none when it is no date.
    static std::optional<QString> parseClearingDate(const QString& typed);
    // The period typed into the Change Date dialog, both as yyyy-mm-dd; none when either is no
    // date or the end lies before the start.
    static std::optional<std::pair<QString, QString>> parsePeriod(const QString& from,
                                                                  const QString& to);

    // Clears the current entry on clrIso, with its siblings when `full`: all in one
    // transaction. Success removes exactly those entries from the list and tells them
    // (cleared); a failure clears none of them, changes nothing and tells it (failed).
    QCoro::Task<> clearCurrent(QString clrIso, bool full);
    // Removes the clearing dates of one clearing's entries in one transaction, then loads.
    QCoro::Task<> undo(std::vector<BankTxnRow> rows);
    // The new period: the first entry becomes current and the list is loaded; the filter stays.
    QCoro::Task<> changePeriod(QString fromIso, QString toIso);

    // The voucher of the current entry; none for an opening bank item or without entries.
    std::optional<VoucherRoute> voucherOfCurrent() const;

  Q_SIGNALS:
    void changed();
    // A clearing that succeeded: its entries, for the Undo.
    void cleared(const std::vector<BankTxnRow>& rows);
    // A step that failed, with the red notice's text.
    void failed(const QString& message);

  private:
    QString companyId_;
    QString bankCode_;
    QString bankName_;
    QString from_;
    QString to_;
    DrillFilter filter_;
    bool loading_ = true;
    std::vector<BankTxnRow> entries_;
    int current_ = 0;
};

}  // namespace orvanta
