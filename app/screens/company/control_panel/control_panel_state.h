#pragma once
// Everything the control panel knows and decides apart from its widgets: the company rows, the
// active company, the year choices, opening a company in a year, editing, deleting a company or
// one of its years, closing a year left open, and the drive backup card. What it asks of the
// user or of the desktop shell goes through ControlPanelHost, which the screen implements and
// tests fake. Every flow runs on the interface thread; every tool on a company holds the
// company's window lock while it works.
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "screens/company/control_panel/control_panel_sources.h"
#include "services/cloud/drive_sync_status.h"
#include "services/fy/fy_delete_result.h"
#include "services/fy/rules/fy_closing_result.h"

namespace orvanta {

class SqliteDatabase;

// One listed company: "id", "name", "gstin", "fy", "fyStartYear", "existingFYs" (start years,
// newest first, joined by ","), "unclosedPastYears" (older than the active year and never
// closed, newest first).
using CompanyRow = QMap<QString, QString>;

enum class PanelTone { success, error, warning };
enum class DeleteKind { single, complete };

// The desktop's year choice for one company.
struct OpenFyChoice {
    int newest = 0;                // "Current year"
    std::optional<int> next;       // offered from 15 March of newest + 1
    std::vector<int> older;        // the other years, newest first
    std::vector<int> neverClosed;  // in stored order
    // Nothing to choose: the newest year opens without a dialog.
    bool opensAtOnce() const { return older.empty() && !next && neverClosed.empty(); }
};

// What the desktop year choice answered.
struct FyAnswer {
    enum class Kind { open, closeNow } kind = Kind::open;
    int year = 0;
};

// One card of the card layout's Select Company dialog.
struct CompanyCard {
    QString id;
    QString name;
    QString badge;    // the identifier without "OVCOMP"
    QString gstLine;  // "GST: " + GSTIN
    bool active = false;
    int year = 0;                  // the chip's year: the row's active year
    std::vector<int> otherYears;   // ascending, for the older-years menu
    std::optional<int> switchTo;   // the ending-soon offer (active card only)
    std::vector<int> neverClosed;  // in stored order
};

// The texts of the single-year deletion question.
struct SingleYearQuestion {
    QString lastOption;
    QString firstOption;
    QString lastWarning;
    QString firstWarning;
};

// The backup card's status line, ready to draw.
struct BackupCardView {
    QString driveText;
    QString syncText;
    bool driveGreen = false;            // else grey
    std::optional<PanelTone> syncTone;  // success green, warning orange, none grey
    bool showLinkButton = false;
    bool linking = false;
    // Why the saves are not going up, with what to do; empty while nothing stops them.
    QString holdText;
    // The backup is written from another computer: the user may write it from this one.
    bool showTakeOverButton = false;
    bool takingOver = false;  // the button does not react meanwhile
};

// The desktop shell around the panel, as far as the panel reaches it. Kept by a flow across its
// awaits: it outlives the panel page, which the shell may close meanwhile.
class PanelShellLink {
  public:
    virtual ~PanelShellLink() = default;
    // Whether the shell is still there.
    virtual bool alive() const = 0;
    // The identifier of the shell's open company; empty when none.
    virtual QString openCompanyId() const = 0;
    virtual QCoro::Task<> companyOpened() = 0;
    virtual QCoro::Task<> companyDeleted(QString companyId) = 0;
    virtual QCoro::Task<> restoreOpenCompanyPrefs() = 0;
};

class ControlPanelHost {
  public:
    virtual ~ControlPanelHost() = default;

    // Whether the control panel is still shown.
    virtual bool isMounted() const = 0;
    // A notice bar message.
    virtual void notice(const QString& text, PanelTone tone) = 0;
    // Redraw the screen and an open backup sheet.
    virtual void changed() = 0;

    // The company's user check with the reason line (a company without a user sets one up).
    virtual QCoro::Task<bool> confirmUser(QString companyId, QString reason) = 0;
    // The changes made in closed years before `startYear`, one dialog per year.
    virtual QCoro::Task<> showChangeReport(std::shared_ptr<SqliteDatabase> db, QString companyId,
                                           int startYear) = 0;
    // The closing summary of a year (nothing for a year that was already closed).
    virtual QCoro::Task<> showClosingSummary(FyClosingResult result) = 0;
    // The desktop year choice; nothing when closed without a choice.
    virtual QCoro::Task<std::optional<FyAnswer>> chooseOpenYear(QString name,
                                                                OpenFyChoice choice) = 0;

    // The desktop shell around the panel; null outside one.
    virtual std::shared_ptr<PanelShellLink> shell() = 0;
    // Outside the shell, after an open: the welcome route.
    virtual void pushWelcome() = 0;
    // The company set-up page for `companyId`, awaited until it closes.
    virtual QCoro::Task<> openSetup(QString companyId) = 0;

    // "Do you want to delete": nothing for Close.
    virtual QCoro::Task<std::optional<DeleteKind>> askDeleteKind(QString name) = 0;
    // The final confirmation; its Delete runs ControlPanelState::runDeletion while it stays up
    // and it closes when that answers true. Completes when it is gone.
    virtual QCoro::Task<> showConfirmDelete(QString companyId, QString name) = 0;
    // The drive question: true only for "Delete from this computer".
    virtual QCoro::Task<bool> askDeleteFromThisComputer(bool shared) = 0;
    // Which year to delete: 1 the last (preset), 0 the first; nothing for Close.
    virtual QCoro::Task<std::optional<int>> askSingleYear(SingleYearQuestion question) = 0;
    // A dialog with a selectable text and OK, titled "Single F.Y.".
    virtual QCoro::Task<> showMessage(QString text) = 0;
    // The failed-sign-in dialog with its reason.
    virtual QCoro::Task<> showLinkFailed(QString reason) = 0;
};

// Held in a shared pointer: a flow keeps its state alive across its awaits, and the screen
// detaches itself when it goes, after which the flows finish their data steps and skip the
// screen work.
class ControlPanelState : public std::enable_shared_from_this<ControlPanelState> {
  public:
    // The data steps a test may break.
    struct Steps {
        std::function<std::optional<FyClosingResult>(SqliteDatabase&, const QString&, int)>
            setActiveFY;
        // Runs as a reload begins; an error it raises fails the reload.
        std::function<void()> beforeLoad;
        static Steps defaults();
    };

    // The companies, their books, the preferences and the drive come from `sources`.
    ControlPanelState(ControlPanelHost* host, ControlPanelSources sources,
                      Steps steps = Steps::defaults());
    ~ControlPanelState();
    // The screen is going: no host call is made any more.
    void detach() { host_ = nullptr; }

    // ---- what the screen shows ---------------------------------------------------------------
    const std::vector<CompanyRow>& rows() const { return rows_; }
    bool loaded() const { return loaded_; }
    const QString& headerText() const { return headerText_; }
    const QString& activeCompanyId() const { return activeCompanyId_; }
    const QString& activeYearLabel() const { return activeYearLabel_; }
    int companyCount() const { return companyCount_; }
    // The banner line under "ACTIVE COMPANY:".
    QString bannerText() const;
    // What a running year deletion is doing ("Deleting the financial year...", then "Preparing
    // the books..." while an open builds the ledger indexes); empty when none runs.
    const QString& progressLine() const { return progressLine_; }
    std::optional<CompanyRow> row(const QString& companyId) const;

    // ---- years of a row (pure) ---------------------------------------------------------------
    // "2025-26".
    static QString fyLabel(int startYear);
    // "fyStartYear", or the calendar year of now when it is no number.
    static int activeFYOf(const CompanyRow& row);
    // "existingFYs" and the active year, once each, ascending.
    static std::vector<int> existingFYsOf(const CompanyRow& row);
    // "unclosedPastYears" in stored order.
    static std::vector<int> unclosedFYsOf(const CompanyRow& row);
    // "2023-2026 (3 Yr)".
    static QString fySpanLabel(const CompanyRow& row);
    // The desktop year choice of a row at `now` (Clock).
    static OpenFyChoice openFyChoice(const CompanyRow& row);
    // The cards of the Select Company dialog.
    std::vector<CompanyCard> cards() const;
    // The texts of the single-year question for a row of two or more years.
    static SingleYearQuestion singleYearQuestion(const CompanyRow& row);
    // The result dialog's text of a year deletion: the year, the vouchers and the backup copy,
    // then the codes given a ledger row and the bills settled early, when there are any.
    static QString yearDeletedText(const FyDeleteResult& result);

    // ---- flows ------------------------------------------------------------------------------
    // The rows, then the drive status of the active company.
    QCoro::Task<> start();
    // Reloads the rows and the active-company fields.
    QCoro::Task<> loadCompanyData();
    // Opens a company in a year. `contextAlive` tells whether the calling dialog or page is
    // still shown (none: the panel itself); `closeDialog` closes the calling dialog.
    QCoro::Task<> openCompany(QString companyId, QString name, int startYear,
                              std::function<bool()> contextAlive = {},
                              std::function<void()> closeDialog = {});
    // The desktop's year choice for a listed row, then the open (or a Close Now).
    QCoro::Task<> showOpenFYDialog(CompanyRow row);
    // The refusal of a company another window holds, and a reload.
    void sayOpenElsewhere();

    // The card layout's Add Company: a new identifier, locked, set up.
    QCoro::Task<> onAddCompany();
    // The edit of a listed company from the desktop list or the card layout.
    QCoro::Task<> editFromList(QString companyId);
    // After a set-up page closed.
    QCoro::Task<> afterCompanySetup();

    // The desktop delete list's selection.
    QCoro::Task<> deleteFromList(CompanyRow row);
    // The card layout's Delete: the confirmation at once.
    QCoro::Task<> confirmDeleteOf(CompanyRow row);
    // The confirmation's Delete: the check, the drive, the folder, the preferences, the
    // logins. True when the company is gone (the confirmation then closes).
    // `confirmationAlive` tells whether the confirmation is still up; `dismiss` closes it
    // before the shell hears of the deletion.
    QCoro::Task<bool> runDeletion(QString companyId, QString name,
                                  std::function<bool()> confirmationAlive = {},
                                  std::function<void()> dismiss = {});

    // Deletes the first or last year of a company after asking which.
    QCoro::Task<> deleteSingleFY(CompanyRow row);
    // Closes a year left open and shows its summary.
    QCoro::Task<> closeFYNow(QString companyId, int startYear);

    // ---- the backup card ---------------------------------------------------------------------
    bool driveLinked() const { return driveLinked_; }
    int pendingCount() const { return pending_; }
    bool driveChecking() const { return driveChecking_; }
    bool linking() const { return linking_; }
    BackupCardView backupCard() const;
    QCoro::Task<> refreshDriveSyncStatus();
    QCoro::Task<> linkDriveAccount();
    // The card's choice to write the backup from this computer (DriveSyncService::
    // takeOverBackup), then the status again; a failure shows in the notice bar.
    QCoro::Task<> takeOverDriveBackup();
    DriveSyncStop driveStop() const { return driveStop_; }

  private:
    bool mounted() const;
    // Sets the progress line and redraws.
    void showProgress(const QString& line);
    // Takes the company's lock for a tool; false (after the refusal) when another window has it.
    bool lockForTool(const QString& companyId, bool& heldBefore);
    // Gives the tool's lock back unless this window held it before, or it is now the open one.
    void releaseAfterTool(const QString& companyId, bool heldBefore);
    QCoro::Task<> startDelete(CompanyRow row);
    // A reload started and not awaited; its failure is a debug line.
    void reloadInBackground();
    QCoro::Task<> _reloadQuietly();
    QString nameOf(const QString& companyId) const;
    QCoro::Task<std::optional<CompanyRow>> _loadRow(QString companyId);

    PreferenceStore& prefs() const { return sources_.prefs(); }
    DriveSyncService& drive() const { return sources_.drive(); }
    CompanyRegister& companies() const { return *sources_.companies; }
    CompanyBooks& books() const { return *sources_.books; }

    ControlPanelHost* host_;
    ControlPanelSources sources_;
    Steps steps_;
    QString progressLine_;

    std::vector<CompanyRow> rows_;
    bool loaded_ = false;
    QString headerText_;
    QString activeCompanyId_;
    QString activeYearLabel_;
    int companyCount_ = 0;

    bool driveLinked_ = false;
    int pending_ = 0;
    bool driveChecking_ = true;
    bool linking_ = false;
    DriveSyncStop driveStop_ = DriveSyncStop::none;
    bool takingOver_ = false;
};

}  // namespace orvanta
