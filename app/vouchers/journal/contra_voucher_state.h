#pragma once
// Everything the contra voucher screen shows and every rule it applies: a transfer between two
// of the company's own cash and bank accounts, entered as one debit and one credit line of the
// grid; the proposed number, the checks of a save in their fixed order, the save, the saved
// contra shown read-only, its cancel, copy and paste. The widget draws this state.
//
// The state lives in a shared pointer: a save or cancel in flight keeps it alive after the
// screen has gone, and asks its dialogs whether the screen is still shown before every step.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/row_map.h"
#include "services/vouchers/stores/dc_line.h"
#include "vouchers/journal/dc_voucher_state.h"

namespace orvanta {

class VoucherDialogs;

class ContraVoucherScreenState final : public DcVoucherState {
  public:
    // `mode` "view" shows `voucherId`; anything else enters a new contra.
    ContraVoucherScreenState(ItemBillSources sources, QString companyId, QString mode,
                             std::optional<qint64> voucherId,
                             std::shared_ptr<VoucherDialogs> dialogs);

    // --- Fields.
    QString _amountController;  // the debit line's amount, two decimals
    QString _instNoController;
    QString _instType = QStringLiteral("CASH");
    std::vector<QVariantMap> _bankCashAccounts;
    QString _drAccountCode;
    QString _crAccountCode;
    QString _drNarration;
    QString _crNarration;

    // Opening: the cash and bank accounts, then the saved contra in view mode, else the number.
    void _loadBankCashAccounts();
    void loadAccounts() override { _loadBankCashAccounts(); }
    const std::vector<QVariantMap>& gridAccounts() const override { return _bankCashAccounts; }

    // "OV/Contra/" and at least three digits when the program numbers, else the stored prefix
    // ("CON-" only when none is stored) and the plain number.
    static QString proposedNumber(std::optional<bool> appGenerated, std::optional<QString> prefix,
                                  std::optional<qint64> next);

    void _onGridChanged(const std::vector<DcLine>& lines) override;
    void setInstType(const QString& type);
    bool showsRefField() const { return _instType != QLatin1String("CASH"); }

    // The string-table key of the first check of a save that fails, else nothing.
    std::optional<QString> firstRefusal() const;
    // The contra_voucher_master row of a save.
    RowMap row() const;

    QCoro::Task<> _save() override;

  private:
    void storeRows(const std::shared_ptr<SqliteDatabase>& db) override;
    bool showStored(SqliteDatabase& db) override;
};

}  // namespace orvanta
