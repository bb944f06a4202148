#pragma once
// What the spreadsheet import of masters decides, apart from its widgets: the file chosen and
// read, the plan on show with the user's ticks and targets, the filters, every text and tone of
// a row, the template, and the import. Dialogs reach it through a seam; after every await the
// state checks it is still alive before it changes anything.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "screens/imports/import_item_row.h"
#include "screens/imports/import_preview_filter.h"
#include "screens/imports/import_target_option.h"
#include "services/master_import/master_import_plan.h"
#include "utils/files/sheet_file.h"
#include "utils/lifeline.h"

namespace orvanta {

class MasterImportDialogs {
  public:
    using Option = ImportTargetOption;
    virtual ~MasterImportDialogs() = default;
    // A chosen path; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFileToOpen() = 0;
    virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QString proposedName) = 0;
    virtual QCoro::Task<> showMessage(QString text, bool error) = 0;
    // The chosen option's code, "" for "Create new" (offered when `withCreateNew`); nothing
    // when closed unchanged.
    virtual QCoro::Task<std::optional<QString>> pick(QString title, std::vector<Option> options,
                                                     bool withCreateNew) = 0;
};

class MasterImportScreenState : public QObject {
    Q_OBJECT

  public:
    enum class Tone { plain, grey, orange, red, green };

    struct AccountRow {
        bool tickOn = false;
        bool tickEnabled = false;
        QString name;
        QString group;  // the group box's label, or the file's group for an existing ledger
        bool groupIsBox = false;    // a new row's group is a box to pick from
        bool groupMissing = false;  // red: no group chosen
        bool clickable = false;     // the boxes open their pickers (not for a duplicate)
        QString opening;
        QString target;  // "Create new" or the ledger's English name
        bool targetNew = false;
        QString remark;
        Tone remarkTone = Tone::grey;
    };
    struct ItemRow : ImportItemRow {
        QString remark;
        Tone remarkTone = Tone::grey;
    };

    MasterImportScreenState(QString companyId, std::unique_ptr<MasterImportDialogs> dialogs,
                            QObject* parent = nullptr);
    ~MasterImportScreenState() override;

    QCoro::Task<> chooseFile();
    QCoro::Task<> saveTemplate();
    QCoro::Task<> runImport();
    // Drops the plan: back to the start page.
    void chooseAnotherFile();

    void setSearch(const QString& text);
    void setOnlyNew(bool on);
    void setAccountTick(int row, bool on);
    void setItemTick(int row, bool on);
    // The pickers of an account row's group and target boxes.
    QCoro::Task<> pickGroup(int row);
    QCoro::Task<> pickTarget(int row);

    const QString& companyId() const { return companyId_; }
    bool busy() const { return busy_; }
    bool hasPlan() const { return plan_.has_value(); }
    const std::optional<MasterImportPlan>& plan() const { return plan_; }
    const QString& fileName() const { return fileName_; }
    const QString& search() const { return filter_.search(); }
    bool onlyNew() const { return filter_.onlyNew(); }
    // GST applies to the open company, read each time.
    static bool gst();

    // Plan rows listed under the filters, in plan order.
    const std::vector<int>& shownAccounts() const { return filter_.shown(ImportPreviewFilter::List::accounts); }
    const std::vector<int>& shownItems() const { return filter_.shown(ImportPreviewFilter::List::items); }
    AccountRow accountRow(int row) const;
    ItemRow itemRow(int row) const;
    QString accountsTabText() const;
    QString itemsTabText() const;
    QString summaryText() const;
    int toSave() const;
    QString importText() const;
    bool canImport() const { return !busy_ && toSave() > 0; }
    // While a chosen file is read: "Reading the file… 40%", the share read so far; else "".
    QString busyText() const;
    // The piece of a file read between two turns of the window.
    static constexpr qint64 kReadPiece = 1024 * 1024;

    // "18", "12.50", "0.25"; "" for 0. Prices alike.
    static QString rateText(double value);
    // The template's three sheets for the company's group names (in name order).
    static std::vector<SheetTable> templateSheets(const QStringList& groupNames);
    static QString problemText(MasterProblem problem);

  Q_SIGNALS:
    // Anything shown changed; busy() turning on is told before any slow step starts.
    void changed();

  private:
    void refilter();
    bool alive(const Lifeline::Watch& token) const { return !token.expired(); }

    QString companyId_;
    std::unique_ptr<MasterImportDialogs> dialogs_;
    Lifeline alive_;
    std::optional<MasterImportPlan> plan_;
    QString fileName_;
    bool busy_ = false;
    int readPercent_ = -1;  // the share of the chosen file read; -1 while none is read
    ImportPreviewFilter filter_;
};

}  // namespace orvanta
