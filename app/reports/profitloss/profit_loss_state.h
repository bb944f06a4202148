#pragma once
// What the profit and loss screen shows and every rule it applies: the period with its
// presets, the closing-stock field kept in step with the books and its lock, the view that
// books the typed closing stock and computes the account, the two blocks of the last result as
// rows, the notice of a failure, and the print of the result shown. The widget
// (ProfitLossScreen) only draws this and forwards keys and clicks.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

#include "reports/profitloss/profit_loss_pdf.h"
#include "reports/report_sources.h"
#include "services/reports/profit_loss_helper.h"

namespace orvanta {

enum class ProfitLossPreset { currentFy, previousFy, currentMonth, previousMonth, custom };

// The six headings of a result.
enum class PlHeadingKey { purchase, directExpenses, sales, directIncome, indirectExpenses, indirectIncome };

// The meaningful tints of the screen's lines.
enum class PlTint { none, green, red, amber, blueGrey };

struct PlScreenRow {
    QString label;
    double amount = 0.0;
    bool bold = false;
    PlTint tint = PlTint::none;
    std::optional<PlHeadingKey> opens;  // a heading line that opens its drill-down
};

// One account as the screen lays it out: the debit lines, the credit lines, then the closing
// rows ("Diff in Books" when the sides differ by more than 0.005, always "Total").
struct PlScreenBlock {
    std::vector<PlScreenRow> debit;
    std::vector<PlScreenRow> credit;
    double debitTotal = 0.0;
    double creditTotal = 0.0;
    std::optional<PlScreenRow> difference;
    PlScreenRow total;
};

// What opens a drill-down: the heading of the shown result and the result's own period.
struct PlDrillDownRequest {
    QString companyId;
    PLHeading heading;
    QString fromDate;  // yyyy-mm-dd
    QString toDate;
};

class ProfitLossScreenState final : public QObject {
    Q_OBJECT
  public:
    static QDate firstPickableDate() { return QDate(2015, 1, 1); }
    static QDate lastPickableDate() { return QDate(2035, 1, 1); }

    // Reads the active financial year, sets the current financial year and follows the year
    // while open. Reads nothing from the books until start(). Reads and posts in the books and
    // reads the letterhead `sources` hands it.
    ProfitLossScreenState(ReportSources sources, QString companyId, QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }

    // The first fill of the closing-stock field and its lock.
    QCoro::Task<> start() { return refreshStockFields(); }

    const QString& companyId() const { return companyId_; }
    QDate fromDate() const { return from_; }
    QDate toDate() const { return to_; }
    ProfitLossPreset preset() const { return preset_; }
    const QString& stockText() const { return stockText_; }
    bool stockLocked() const { return locked_; }
    bool loading() const { return loading_; }
    const std::optional<ProfitLossResult>& result() const { return result_; }
    // Counts the results stored so far (a new one replaces the shown blocks).
    int resultSerial() const { return resultSerial_; }
    // The red notice of the last step that failed; empty after one that succeeded.
    const QString& notice() const { return notice_; }

    // From and To of a preset by Clock::today() and the active year as last seen; `custom`
    // gives the dates as they are.
    std::pair<QDate, QDate> rangeOf(ProfitLossPreset preset) const;

    // Selects the preset, sets both dates by it and refreshes the stock field (also for the
    // preset already chosen).
    void choosePreset(ProfitLossPreset preset);
    // A date picked in its box: sets it, selects `custom` and refreshes the stock field.
    void setFromDate(const QDate& date);
    void setToDate(const QDate& date);
    // The closing-stock field as typed (ignored while the stock is locked).
    void setStockText(const QString& text);

    // The stock ledger's balance at the end of To into the field (two decimals, no grouping)
    // and the lock of To, in a unit of work on the company; what was typed is overwritten. A
    // failure sets the notice and leaves the field. A state destroyed meanwhile stores nothing.
    QCoro::Task<> refreshStockFields();

    // The closing stock as typed: blanks, "₹" and grouping commas dropped; empty is 0;
    // anything but a finite number is nothing.
    static std::optional<double> readClosingStock(const QString& text);
    // What the closing-stock field shows beside it: the text of a figure the amount limit
    // refuses (twenty nines), or empty.
    QString stockNote() const;

    // The view: a closing stock with a stockNote does nothing but ask for the field's focus
    // (stockRefused); one that is no number sets the notice pl_closing_stock_invalid and does
    // nothing more. Otherwise, in one unit of work on the company: unless locked, the
    // closing-stock journal for To; the opening stock of From; the account of From..To. Success
    // stores the result; a failure keeps the last one and sets the notice; loading ends either
    // way. While it runs a second call does nothing.
    QCoro::Task<> view();

    // The two blocks of the result shown (empty blocks without one).
    PlScreenBlock tradingBlock() const;
    PlScreenBlock profitLossBlock() const;
    static PlScreenBlock tradingBlockOf(const ProfitLossResult& result);
    static PlScreenBlock profitLossBlockOf(const ProfitLossResult& result);
    // The heading of the shown result. REQUIRES: a result.
    const PLHeading& heading(PlHeadingKey key) const;
    // The drill-down of a heading for the result's period; nothing without a result.
    std::optional<PlDrillDownRequest> drillDown(PlHeadingKey key) const;

    // The print routine: the shown result with its own period end and the company's letterhead,
    // handed to the document in the output the running report button chose. Nothing without a
    // result; a failure sets the notice.
    QCoro::Task<> print();
    // What print() hands to the document. RAISES DataError when the profile cannot be read.
    ProfitLossPdfInput printInput() const;

  Q_SIGNALS:
    // Anything shown changed.
    void changed();
    // The view refused the closing stock beside its field: the field takes the focus.
    void stockRefused();

  private:
    void activeYearChanged();

    ReportSources sources_;
    QString companyId_;
    QDate from_;
    QDate to_;
    ProfitLossPreset preset_ = ProfitLossPreset::currentFy;
    QString stockText_;
    bool locked_ = false;
    bool loading_ = false;
    std::optional<ProfitLossResult> result_;
    int resultSerial_ = 0;
    std::optional<int> activeStartYear_;
    QString notice_;
};

}  // namespace orvanta
