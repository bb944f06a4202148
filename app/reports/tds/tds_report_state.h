#pragma once
// What the TDS report screen decides, apart from its widgets: the company's TDS accounts, the
// ledger tab's account and period, the quarterly tab's quarter and its sections, and the two
// exports. Loads and exports are units of work on the company; an answer that arrives after
// the state is gone is dropped, and of overlapping quarter loads only the latest is shown.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "reports/report_sources.h"
#include "services/tax/tds/tds_report_helper.h"
#include "utils/files/document_saver.h"

namespace orvanta {

class TdsReportScreenState : public QObject {
    Q_OBJECT

  public:
    struct Account {
        QString code;
        QString name;  // name_en, "" when none
    };
    struct Notice {
        QString text;
        bool error = false;
    };
    // Builds a quarter's sections; the screen's own runs TdsReportHelper::build as a unit of
    // work on the books it is handed. RAISES what the build raises.
    using QuarterBuilder =
        std::function<QCoro::Task<std::vector<TdsReportSection>>(QString companyId, TdsQuarter)>;

    // Reads the books and the company's name `sources` hands it.
    TdsReportScreenState(ReportSources sources, QString companyId, QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }

    // The company id of a route argument: a text, or a map's "companyId"; "" for anything else.
    static QString companyIdFrom(const QVariant& argument);
    // 1 for April to June ... 4 for January to March.
    static int quarterOf(const QDate& date);
    // The start year of the financial year a date falls in.
    static int fyStartOf(const QDate& date);

    // Reads the active year (else today's), the TDS accounts and the company name, picks the
    // quarter, period and account, then loads the quarter. A failure ends loading with the
    // error in notice().
    QCoro::Task<> open();
    // Makes `quarter` the chosen one and loads it (again).
    QCoro::Task<> chooseQuarter(int quarter);
    // The two files, each asking first when a file of its name is in the downloads folder.
    QCoro::Task<> exportQuarter();
    QCoro::Task<> exportLedger();

    void selectAccount(const QString& code);
    void setFrom(const QDate& date);
    void setTo(const QDate& date);
    void setQuarterBuilder(QuarterBuilder builder) { builder_ = std::move(builder); }
    // The question asked before an export replaces a file of the same name in the downloads
    // folder; never set, such a file is kept and nothing is saved.
    void setReplaceQuestion(DocumentSaver::ReplaceQuestion ask) { ask_ = std::move(ask); }

    const QString& companyId() const { return companyId_; }
    std::optional<int> fyStartYear() const { return fyStartYear_; }
    const QString& companyName() const { return companyName_; }
    const std::vector<Account>& accounts() const { return accounts_; }
    const std::optional<QString>& selectedAccount() const { return selected_; }
    // The name of the selected account in the list, "" when none.
    QString selectedAccountName() const;
    const QDate& from() const { return from_; }
    const QDate& to() const { return to_; }
    int quarter() const { return quarter_; }
    const std::vector<TdsReportSection>& sections() const { return sections_; }
    bool loading() const { return loading_; }
    bool exporting() const { return exporting_; }
    const std::optional<Notice>& notice() const { return notice_; }
    // The last saved file's path.
    const std::optional<QString>& savedPath() const { return savedPath_; }

    bool canViewLedger() const { return selected_.has_value(); }
    bool canExportLedger() const { return selected_.has_value() && !exporting_; }
    bool canExportQuarter() const { return !loading_ && !sections_.empty() && !exporting_; }
    // "FY 2025-26" in the language now; "" before the year is known.
    QString yearHeading() const;
    // "TDS: ₹650 · Interest: ₹3 · Deposited (challans): ₹353" of a section.
    static QString sectionSummary(const TdsReportSection& section);
    // The date boxes' text: 01-04-2025.
    static QString display(const QDate& date);
    // A whole-rupee amount for the cards: "₹150".
    static QString rupees(double amount);

  Q_SIGNALS:
    void changed();
    // A new notice to show (after changed()).
    void noticed(const QString& text, bool error);

  private:
    QCoro::Task<> loadQuarter();
    // Asks before `fileName` is replaced, then runs `work`, which saves it.
    QCoro::Task<> runExport(QString fileName,
                            std::function<QCoro::Task<std::optional<QString>>()> work);
    void finishExport(const std::optional<QString>& path);
    void setNotice(QString text, bool error);

    ReportSources sources_;
    QString companyId_;
    std::optional<int> fyStartYear_;
    QString companyName_;
    std::vector<Account> accounts_;
    std::optional<QString> selected_;
    QDate from_;
    QDate to_;
    int quarter_ = 1;
    std::vector<TdsReportSection> sections_;
    bool loading_ = true;
    bool exporting_ = false;
    std::optional<Notice> notice_;
    std::optional<QString> savedPath_;
    int loadSerial_ = 0;
    QuarterBuilder builder_;
    DocumentSaver::ReplaceQuestion ask_;
};

}  // namespace orvanta
