#pragma once
// What the depreciation schedule screen shows and decides: the year (the current financial
// year), its schedule rows sorted by name, their totals, the income-tax blocks of the year,
// the run of the engine and the print of the rows. The widget only draws this.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "documents/depreciation_schedule_pdf.h"
#include "reports/report_sources.h"
#include "utils/lifeline.h"

namespace orvanta {

class SqliteDatabase;

class DepreciationScheduleState final : public QObject {
    Q_OBJECT
  public:
    // Takes the current financial year. Reads nothing. The rows come from `sources`' books and
    // the print's letterhead from its preferences.
    DepreciationScheduleState(ReportSources sources, QString companyId, QObject* parent = nullptr);
    ~DepreciationScheduleState() override;

    const QString& companyId() const { return companyId_; }
    const QString& financialYear() const { return financialYear_; }
    bool loading() const { return loading_; }
    bool running() const { return running_; }
    const std::vector<DepreciationScheduleRow>& rows() const { return rows_; }
    std::array<double, 7> totals() const { return depreciationTotals(rows_); }
    // 01.04.2025 and 31.03.2026 for 2025-26.
    QString startText() const;
    QString endText() const;
    // "Income-tax depreciation (blocks): ₹45,750" and a line per block with a gain or loss;
    // empty without blocks.
    QStringList blockLines() const;
    // The last notice: its text and whether it reports a failure.
    const QString& notice() const { return notice_; }
    bool noticeIsError() const { return noticeIsError_; }
    int noticeSerial() const { return noticeSerial_; }

    // The year's rows, sorted by name in character-code order (upper case before lower case);
    // a row without its ledger is named by its code. RAISES DataError.
    static std::vector<DepreciationScheduleRow> readRows(SqliteDatabase& db,
                                                         const QString& companyId,
                                                         const QString& financialYear);

    // An amount on screen: "-" for 0 (to the paisa), else whole rupees with Indian grouping.
    static QString screenAmount(double amount);

    // Reads the year's rows (sorted by name, byte order) and blocks in a unit of work on the
    // company; a failure keeps what was shown.
    QCoro::Task<> load();
    // Runs the engine for the year, then reads again; the notice tells the outcome. A second
    // call while one runs does nothing.
    QCoro::Task<> run();
    // The print routine of the output bar; nothing without rows.
    QCoro::Task<> print();
    // What print() hands to the document (the letterhead from the company profile).
    DepreciationSchedulePdfInput printInput() const;

  Q_SIGNALS:
    void changed();

  private:
    void _post(const QString& text, bool error);

    ReportSources sources_;
    QString companyId_;
    QString financialYear_;
    bool loading_ = true;
    bool running_ = false;
    std::vector<DepreciationScheduleRow> rows_;
    struct Block {
        QString id;
        double depreciation = 0;
        double gainOrLoss = 0;
    };
    std::vector<Block> blocks_;
    QString notice_;
    bool noticeIsError_ = false;
    int noticeSerial_ = 0;
    Lifeline alive_;
};

}  // namespace orvanta
