#pragma once
// What the import of the other program's books decides, apart from its widgets: the plan built
// when the screen opens (or the error that stops it), the filters and the search, every text of
// a row, the ticks and targets the user changes, the import, the numbering it leaves behind and
// the cloud snapshot after it. It reads and imports into the books it is handed, keeps the year,
// the GSTIN and the numbering in the preferences it is handed and takes the snapshot on the drive
// it is handed. Dialogs reach it through a seam; after every await the state checks it is still
// alive before it changes or shows anything.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "screens/imports/import_item_row.h"
#include "screens/imports/import_preview_filter.h"
#include "screens/imports/import_target_option.h"
#include "services/busy_import/busy_import_plan.h"
#include "services/busy_import/busy_import_result.h"
#include "utils/lifeline.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class PreferenceStore;

// What the result dialog shows, top to bottom.
struct BusyImportReport {
    std::vector<std::pair<QString, int>> counts;  // label, number
    QStringList lines;     // numbering, then the two lists, each under its heading
    QString failedNumbering;  // red: the next numbers could not be stored; empty when they were
};

class BusyImportDialogs {
  public:
    using Option = ImportTargetOption;
    virtual ~BusyImportDialogs() = default;
    // The chosen option's code, "" for "Create new" (offered when `withCreateNew`); nothing
    // when closed unchanged.
    virtual QCoro::Task<std::optional<QString>> pick(QString title, std::vector<Option> options,
                                                     bool withCreateNew) = 0;
    // "Import failed" with the text; finishes when closed.
    virtual QCoro::Task<> showFailure(QString text) = 0;
    // "Import complete"; finishes when closed.
    virtual QCoro::Task<> showResult(BusyImportReport report) = 0;
};

class BusyImportScreenState : public QObject {
    Q_OBJECT

  public:
    struct AccountRow {
        bool tickOn = false;
        bool tickEnabled = false;
        QString name;
        QString group;
        QString opening;
        QString target;  // the ledger's name, or "Create new"
        bool targetNew = true;
    };
    struct GroupRow {
        QString name;
        QString under;  // the parent's name, "—" for a top-level group
        QString target;
        bool targetNew = true;
    };
    using ItemRow = ImportItemRow;

    BusyImportScreenState(const ItemBillSources& sources, QString companyId, BusyData data,
                          std::unique_ptr<BusyImportDialogs> dialogs, QObject* parent = nullptr);
    ~BusyImportScreenState() override;

    // Seeds the chart, refuses a company with vouchers, builds the plan and the year warning.
    // One unit of work on the company; nothing else runs meanwhile.
    QCoro::Task<> load();
    // Runs the import; on success stores the next numbers, asks for a cloud snapshot and shows
    // the result, then tells finished(true). A failure shows why and keeps every choice.
    QCoro::Task<> runImport();

    void setSearch(const QString& text);
    void setOnlyNew(bool on);
    void setShowEmpty(bool on);
    void setShowUnused(bool on);
    void setAccountTick(int row, bool on);
    void setItemTick(int row, bool on);
    // The items header: every listed item the company lacks.
    void setShownItemsTicked(bool on);
    QCoro::Task<> pickAccountTarget(int row);
    QCoro::Task<> pickGroupTarget(int row);

    const QString& companyId() const { return companyId_; }
    bool hasPlan() const { return plan_.has_value(); }
    const std::optional<BusyImportPlan>& plan() const { return plan_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const std::optional<QString>& yearWarning() const { return yearWarning_; }
    bool loading() const { return !plan_ && !loadError_; }
    bool importing() const { return importing_; }
    // The import has committed and the cloud snapshot is awaited: leaving changes nothing.
    bool waitingForSnapshot() const { return waitingForSnapshot_; }
    bool canImport() const { return plan_ && !importing_; }
    const QString& search() const { return filter_.search(); }
    bool onlyNew() const { return filter_.onlyNew(); }
    bool showEmpty() const { return showEmpty_; }
    bool showUnused() const { return showUnused_; }

    const std::vector<int>& shownAccounts() const { return filter_.shown(ImportPreviewFilter::List::accounts); }
    const std::vector<int>& shownItems() const { return filter_.shown(ImportPreviewFilter::List::items); }
    int groupCount() const { return plan_ ? int(plan_->groups.size()) : 0; }
    AccountRow accountRow(int row) const;
    GroupRow groupRow(int row) const;
    ItemRow itemRow(int row) const;
    // Ticked when every listed item is selected or already there (also when none is listed).
    bool itemsHeaderTicked() const;

    QString accountsTabText() const;
    QString groupsTabText() const;
    QString itemsTabText() const;
    QString summaryText() const;
    QString showEmptyText() const;
    QString showUnusedText() const;
    // The body's progress line: reading or importing.
    QString progressText() const;

    // "5000.00 Dr", "1500.00 Cr"; "" below half a paisa.
    static QString money_(double amount);
    // "18", "12.50", "0.25"; "" for 0. Sale prices with two decimals, "" for 0.
    static QString rateText(double rate);
    static QString priceText(double price);
    static BusyImportReport report(const BusyImportResult& result,
                                   const std::optional<QString>& numberingError);
    // Stores the next voucher numbers of the result in `prefs` as the numbering screens read them.
    // RAISES DataError when the preferences cannot be written.
    static void storeNextNumbers(PreferenceStore& prefs, const QString& companyId,
                                 const BusyImportResult& result);
    // The preference that marks a company whose next sync owes a full snapshot.
    static QString snapshotOwedKey(const QString& companyId);

  Q_SIGNALS:
    // Anything shown changed; importing() turning on is told before the run starts.
    void changed();
    // The import is done and its result was closed: the screen closes with true.
    void finished(bool imported);

  private:
    void refilter();

    ItemBillSources sources_;
    QString companyId_;
    BusyData data_;
    std::unique_ptr<BusyImportDialogs> dialogs_;
    Lifeline alive_;
    std::optional<BusyImportPlan> plan_;
    std::optional<QString> loadError_;
    std::optional<QString> yearWarning_;
    bool importing_ = false;
    bool waitingForSnapshot_ = false;
    bool showEmpty_ = false;
    bool showUnused_ = false;
    ImportPreviewFilter filter_;
};

}  // namespace orvanta
