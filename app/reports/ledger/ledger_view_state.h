#pragma once
// What the ledger statement shows and every rule it applies: the account's lines of the period
// (a TDS payable account's deductions grouped per party and month), the opening balance, the
// hidden lines and the keyboard selection, the running balances, totals and closing balance of
// the lines left visible, what activating a line opens, and the print of the visible lines.
// The widget (LedgerViewScreen) only draws this and forwards keys and clicks.
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

#include "reports/ledger/ledger_pdf.h"
#include "reports/report_sources.h"
#include "services/reports/ledger_row.h"
#include "services/tax/tds/tds_report_helper.h"

namespace orvanta {

class LedgerViewState final : public QObject {
    Q_OBJECT
  public:
    // What activating a line does: open a voucher screen by its route, or show the deductions
    // behind a grouped TDS line.
    struct Activation {
        enum class Kind { nothing, voucher, tdsDetails };
        Kind kind = Kind::nothing;
        QString route;     // voucher: the route of its type ("/reports" for an unknown type)
        QVariantMap args;  // voucher: companyId, mode "view", voucherId
        size_t line = 0;
    };

    // Fixed for the state's life: the account and the period (yyyy-mm-dd, both included);
    // `skipOpening` starts the statement at zero without an opening balance. Loads nothing.
    // Reads the books and the letterhead `sources` hands it.
    LedgerViewState(ReportSources sources, QString companyId, QString accountCode,
                    QString accountName, QString fromIso, QString toIso, bool skipOpening,
                    QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }
    const QString& companyId() const { return companyId_; }
    const QString& accountCode() const { return accountCode_; }
    const QString& accountName() const { return accountName_; }
    const QString& fromIso() const { return fromIso_; }
    const QString& toIso() const { return toIso_; }
    bool skipOpening() const { return skipOpening_; }

    // True from construction until the first load ends, and while any load runs.
    bool loading() const { return loading_; }
    // Whether the lines are the whole statement: false while the first load of a long
    // statement shows its first lines (at least kFirstScreenful, with their running balances)
    // and reads the rest; the totals and the closing balance are then not yet the statement's.
    bool whole() const { return whole_; }
    // The red notice of the last load or print that failed; empty after one that succeeded.
    const QString& notice() const { return notice_; }
    const std::vector<LedgerRow>& lines() const { return lines_; }
    double openingBalance() const { return opening_; }
    const std::map<QString, std::vector<TdsDeduction>>& tdsGroups() const { return groups_; }
    const QSet<QString>& hiddenKeys() const { return hidden_; }
    int hiddenCount() const { return static_cast<int>(hidden_.size()); }
    int selection() const { return selection_; }

    // Whether the line's hide key is hidden; its running balance (none when hidden). REQUIRES:
    // line < lines().size().
    bool isHidden(size_t line) const { return hiddenLine_[line] != 0; }
    std::optional<double> runningBalance(size_t line) const;
    // Of the visible lines: the sums of their debits and credits, and the balance after the
    // last (the opening balance when none is visible).
    double totalDebit() const { return totalDebit_; }
    double totalCredit() const { return totalCredit_; }
    double closingBalance() const { return closing_; }

    // "From dd-mm-yyyy to dd-mm-yyyy".
    QString periodText() const;
    // "Opening Bal. = Skipped" or "Opening Bal. = Rs. 5,000.00 Dr"; "Closing Bal. = Rs. ...".
    QString openingText() const;
    QString closingText() const;
    // A balance as its magnitude and its side, the side read at the paisa: "1,500.00 Cr",
    // "0.00 Dr" (also for -0.001).
    static QString balanceText(double balance);

    // Reads the lines, groups a TDS payable account's deductions and, unless skipped, the
    // opening balance, in a unit of work on the company. While one runs a second call does
    // nothing. Success replaces the lines and keeps the hidden keys and the selection (kept
    // within the lines); failure keeps the last lines and sets the notice. A state destroyed
    // meanwhile stores nothing.
    // The first load, with no lines yet, of an account that groups nothing shows the first
    // lines of a long statement as soon as they are read (whole() false, changed() emitted)
    // and lets the view draw them before it reads the rest; books written meanwhile are read
    // again from the start.
    QCoro::Task<> load();

    // The lines the first load of a long statement shows before the rest: more than the
    // tallest screen holds.
    static constexpr size_t kFirstScreenful = 60;

    // For a view that draws the lines: it says so through linesDrawn() each time it draws
    // them, and the first load of a long statement then reads the rest once its first lines
    // are drawn (or after kDrawWaitMs, for a view that is not on screen) rather than after one
    // turn of the event loop, which comes before a window paints.
    void setDrawnByView() { drawnByView_ = true; }
    bool drawnByView() const { return drawnByView_; }
    void linesDrawn() { firstLinesDrawn_ = true; }
    // Whether the view drew the lines since the first lines were shown.
    bool firstLinesDrawn() const { return firstLinesDrawn_; }
    static constexpr int kDrawWaitMs = 100;

    // Hides every line of the line's hide key, or shows them again. Nothing beyond the lines.
    void toggleHide(size_t line);
    // toggleHide of the selected line, when it lies within the lines.
    void toggleHideSelected();
    void showAll();
    // The selection moved by `step`, kept within the lines; false (nothing moves) without lines
    // or at the end it would leave.
    bool moveSelection(int step);
    // Selects the line. Nothing beyond the lines.
    void select(size_t line);

    // What activating the line does; `nothing` beyond the lines.
    Activation activationOf(size_t line) const;
    Activation activationOfSelected() const;
    // The route arguments that open a voucher for viewing.
    static QVariantMap voucherArgs(const QString& companyId, qint64 voucherId);

    // The grouped line's heading and sub-heading in the deductions panel: its voucher number,
    // and the party, " · Cr " and the amount.
    static QString tdsSubheading(const LedgerRow& line);
    // A deduction's sub-title: its date (dd-mm-yyyy), "Bill " + the bill number when there is
    // one, "Amt " + the base amount when it is known, joined by " · ".
    static QString tdsRowSubtitle(const TdsDeduction& deduction);

    // The visible lines as printed: date, type label, number, label, amounts, the running
    // balance's magnitude and side.
    std::vector<LedgerPdfRow> printedLines() const;
    // What the print hands to the document: the letterhead from the company profile and the
    // statement as shown. RAISES DataError when the profile cannot be read.
    LedgerPdfInput printInput() const;
    // The print routine of the output buttons: the document of printInput() in the output the
    // running button chose. A failure of the print or save sets the notice. A state destroyed
    // meanwhile does nothing more.
    QCoro::Task<> exportPdf();

  Q_SIGNALS:
    // Anything shown changed.
    void changed();

  private:
    // Hidden flags, running balances, totals and closing afresh from the lines, the opening
    // and the hidden set: once per load and per change of the hidden set.
    void recompute();
    // The first lines of the first load shown, with the opening balance, while it reads on.
    void showFirstLines(const std::vector<LedgerRow>& lines, double opening);

    ReportSources sources_;
    QString companyId_;
    QString accountCode_;
    QString accountName_;
    QString fromIso_;
    QString toIso_;
    bool skipOpening_;

    bool loading_ = true;
    bool running_ = false;
    bool whole_ = true;
    bool drawnByView_ = false;
    bool firstLinesDrawn_ = false;
    QString notice_;
    std::vector<LedgerRow> lines_;
    double opening_ = 0;
    std::map<QString, std::vector<TdsDeduction>> groups_;
    QSet<QString> hidden_;
    int selection_ = 0;

    std::vector<char> hiddenLine_;
    std::vector<double> balances_;
    double totalDebit_ = 0;
    double totalCredit_ = 0;
    double closing_ = 0;
};

}  // namespace orvanta
