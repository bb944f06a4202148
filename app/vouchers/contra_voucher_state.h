#pragma once
// Everything the contra voucher screen shows and every rule it applies: a transfer between two
// of the company's own cash and bank accounts, entered as one debit and one credit line of the
// grid; the proposed number, the checks of a save in their fixed order, the save, the saved
// contra shown read-only, its cancel, copy and paste. The widget draws this state.
//
// The state lives in a shared pointer: a save or cancel in flight keeps it alive after the
// screen has gone, and asks its dialogs whether the screen is still shown before every step.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/row_map.h"
#include "services/vouchers/dc_line.h"
#include "services/vouchers/voucher_copy.h"

namespace orvanta {

class CompanyLease;
class VoucherDialogs;

class ContraVoucherScreenState : public std::enable_shared_from_this<ContraVoucherScreenState> {
  public:
    // `mode` "view" shows `voucherId`; anything else enters a new contra.
    ContraVoucherScreenState(QString companyId, QString mode, std::optional<qint64> voucherId,
                             std::shared_ptr<VoucherDialogs> dialogs);

    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    bool _isViewMode() const { return mode == QLatin1String("view"); }

    // --- Fields.
    QDate _voucherDate;
    QString _voucherNoController;
    QString _amountController;  // the debit line's amount, two decimals
    QString _narrationController;
    QString _instNoController;
    QString _instType = QStringLiteral("CASH");
    std::vector<QVariantMap> _bankCashAccounts;
    QString _drAccountCode;
    QString _crAccountCode;
    bool _saving = false;
    bool _cancelling = false;
    bool _loadingVoucher = false;
    bool _viewReadDone = false;  // view mode: the read of the saved voucher has ended
    bool _loaded = false;        // a saved contra was read (view mode)
    std::vector<DcLine> _gridLines;
    QString _drNarration;
    QString _crNarration;

    // --- What the screen gives the state.
    std::function<void()> onChanged;
    std::function<void(bool)> onClose;
    std::function<void(const std::vector<DcLine>&)> onReplaceGridLines;

    // Opening: the cash and bank accounts, then the saved contra in view mode, else the number.
    void start();
    void _loadBankCashAccounts();
    void _loadVoucherNumber();
    void _loadVoucherForView();

    // "OV/Contra/" and at least three digits when the program numbers, else the stored prefix
    // ("CON-" only when none is stored) and the plain number.
    static QString proposedNumber(std::optional<bool> appGenerated, std::optional<QString> prefix,
                                  std::optional<qint64> next);

    void _onGridChanged(const std::vector<DcLine>& lines);
    void setVoucherDate(const QDate& date);
    void setInstType(const QString& type);
    QString _dateIso() const;
    bool showsRefField() const { return _instType != QLatin1String("CASH"); }

    // The string-table key of the first check of a save that fails, else nothing.
    std::optional<QString> firstRefusal() const;
    // The contra_voucher_master row of a save.
    RowMap row() const;

    QCoro::Task<> _save();
    QCoro::Task<> _cancelVoucherAction();
    VoucherCopy _copyVoucher() const;
    void _pasteVoucher(const VoucherCopy& copy);

    void _showSnackBar(const QString& message, bool success = false);
    VoucherDialogs& dialogs() { return *dialogs_; }

  private:
    // The year question, then the row in one transaction. True when stored. RAISES DataError.
    QCoro::Task<bool> _storeInCompany(CompanyLease& lease);
    bool shown() const;
    void changed();
    void advanceNumber();

    std::shared_ptr<VoucherDialogs> dialogs_;
};

}  // namespace orvanta
