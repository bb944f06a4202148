#pragma once
// What the journal and the contra screens share: a voucher keyed line by line into the
// debit/credit grid, its proposed number and the advance of it after a save, the date, the
// narration, the save's frame (the year question, one transaction, the notice, the close), the
// stored voucher read for view, its cancel, and the copy and paste of its lines. Each voucher
// keeps its own accounts, checks and rows; nothing here needs a display.
//
// The state lives in a shared pointer: a save or cancel in flight keeps it alive after the
// screen has gone, and asks its dialogs whether the screen is still shown before every step.
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/vouchers/stores/dc_line.h"
#include "services/vouchers/voucher_copy.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class BooksUnit;
class CompanyBooks;
class DriveSyncService;
class PreferenceStore;
class SqliteDatabase;
class VoucherDialogs;

class DcVoucherState : public std::enable_shared_from_this<DcVoucherState> {
  public:
    // What tells one voucher of this kind from the other.
    struct Kind {
        // "journal" or "contra": the start of its text keys, preference keys and debug texts.
        QString name;
        QString voucherType;  // "JOURNAL" or "CONTRA"
        QString table;        // its master table
        // The number the program proposes starts with `programPrefix`; the user's own numbering
        // with the stored prefix, else `ownPrefix`.
        QString programPrefix;
        QString ownPrefix;
    };

    // `mode` "view" shows `voucherId`; anything else enters a new voucher. `sources` are the
    // books, preferences and drive the voucher reads and saves through.
    DcVoucherState(ItemBillSources sources, Kind kind, QString companyId, QString mode,
                   std::optional<qint64> voucherId, std::shared_ptr<VoucherDialogs> dialogs);
    virtual ~DcVoucherState();

    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    bool _isViewMode() const { return mode == QLatin1String("view"); }
    const Kind& kind() const { return kind_; }

    // --- Fields.
    QDate _voucherDate;
    QString _voucherNoController;
    QString _narrationController;
    bool _saving = false;
    bool _cancelling = false;
    bool _loadingVoucher = false;
    bool _viewReadDone = false;  // view mode: the read of the saved voucher has ended
    bool _loaded = false;        // a saved voucher was read (view mode)
    std::vector<DcLine> _gridLines;

    // --- What the screen gives the state.
    std::function<void()> onChanged;                                     // redraw
    std::function<void(bool)> onClose;                                   // leave with a result
    std::function<void(const std::vector<DcLine>&)> onReplaceGridLines;  // refill the grid
    std::function<void()> onFocusRefusedAmount;  // a refused save: the grid's refused amount cell

    // Opening: the accounts, then the saved voucher in view mode, else the proposed number.
    void start();
    // The accounts the grid offers, read again.
    virtual void loadAccounts() = 0;
    virtual const std::vector<QVariantMap>& gridAccounts() const = 0;
    // The proposed number: the counter, or one past the highest number of the series in the
    // books when that is more.
    void _loadVoucherNumber();
    void _loadVoucherForView();
    // The highest number of the series in `db`. RAISES DataError.
    std::optional<qint64> highestInBooks(SqliteDatabase& db) const;

    // "<programPrefix>" and at least three digits when the program numbers (as it does unless
    // told otherwise), else the stored prefix (`ownPrefix` when none) and the plain number;
    // 1001 when no number is stored.
    static QString proposedNumber(const Kind& kind, std::optional<bool> appGenerated,
                                  std::optional<QString> prefix, std::optional<qint64> next);
    // The text before the number: `programPrefix`, else the stored prefix or `ownPrefix`.
    static QString numberPrefix(const Kind& kind, std::optional<bool> appGenerated,
                                std::optional<QString> prefix);

    virtual void _onGridChanged(const std::vector<DcLine>& lines) = 0;
    void setVoucherDate(const QDate& date);
    QString _dateIso() const;
    // Whether F2 and the save button save now.
    virtual bool offersSave() const { return !_isViewMode() && !_saving; }

    // --- Actions.
    virtual QCoro::Task<> _save() = 0;
    QCoro::Task<> _cancelVoucherAction();
    VoucherCopy _copyVoucher() const;
    void _pasteVoucher(const VoucherCopy& copy);

    void _showSnackBar(const QString& message, bool success = false);
    VoucherDialogs& dialogs() { return *dialogs_; }
    // What the state was handed, for the masters it opens.
    const ItemBillSources& sources() const { return sources_; }

  protected:
    // The save once its checks have passed: the rows stored in the company's database, the
    // number advanced, the notice and the close; a failure shown, the screen redrawn.
    QCoro::Task<> storeAndClose();
    // The date the year question asks about.
    virtual QString saveDate() const { return _dateIso(); }
    // Stores the checked voucher through its store on `db`, the company file of the save.
    // RAISES DataError.
    virtual void storeRows(const std::shared_ptr<SqliteDatabase>& db) = 0;
    // After the store, stored or not, before the screen hears of it.
    virtual void saveEnded() {}
    // Fills the fields from the stored voucher `voucherId`; false when there is none.
    // RAISES DataError.
    virtual bool showStored(SqliteDatabase& db) = 0;
    // After a change of the date.
    virtual void dateChanged() {}

    bool shown() const;
    void changed();
    // The number advances after a save; a failure only reaches the debug output.
    void advanceNumber();
    // The text of `key` under this voucher's name ("save_button" → "journal_save_button").
    QString ownKey(const char* key) const;
    // What the state was handed, asked on every call.
    CompanyBooks& books() const { return *sources_.books; }
    PreferenceStore& prefs() const { return sources_.prefs(); }
    DriveSyncService& drive() const { return sources_.drive(); }

  private:
    // The year question, then the rows in one transaction. True when stored. RAISES DataError.
    QCoro::Task<bool> _storeInCompany(BooksUnit& unit);
    QString prefKey(const char* key) const;

    ItemBillSources sources_;
    Kind kind_;
    std::shared_ptr<VoucherDialogs> dialogs_;
    // The highest number of the series in the books after the last save.
    std::optional<qint64> highestAfterSave_;
};

}  // namespace orvanta
