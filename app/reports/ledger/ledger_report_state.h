#pragma once
// What the ledger report screen holds and every rule it applies: the account chosen in the
// picker, the From and To dates (From the start of the financial year holding today, To
// today), the skip-opening switch, and whether "View Ledger" may open the statement; and the
// account picker's search over the company's ledgers. The widgets only draw these.
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "language/app_language.h"
#include "reports/report_sources.h"

namespace orvanta {

// The name of a ledgers row as the interface language shows it: name_hi in Hindi, name_en in
// English and Punjabi (a missing name reads as empty).
QString ledgerNameIn(const QVariantMap& ledger, AppLanguage language);

// The account picker's list and search. The rows keep the order they came in (by name_en).
class AccountPickerState {
  public:
    AccountPickerState(std::vector<QVariantMap> ledgers, AppLanguage language);

    const std::vector<QVariantMap>& ledgers() const { return ledgers_; }
    const QString& search() const { return search_; }
    // Filters again: the rows whose shown name holds the text, both in lower case, blanks kept.
    void setSearch(const QString& text);
    // Indices into ledgers() of the rows shown, in order.
    const std::vector<size_t>& shown() const { return shown_; }
    QString nameOf(size_t row) const;
    QString groupOf(size_t row) const;

  private:
    std::vector<QVariantMap> ledgers_;
    std::vector<QString> lowered_;
    AppLanguage language_;
    QString search_;
    std::vector<size_t> shown_;
};

class LedgerReportState final : public QObject {
    Q_OBJECT
  public:
    // The date boxes' picker bounds.
    static QDate firstPickableDate() { return QDate(2015, 1, 1); }
    static QDate lastPickableDate() { return QDate(2035, 1, 1); }

    // The statement "View Ledger" opens, or the refusal's string key.
    struct ViewChoice {
        QString refusalKey;  // empty when the statement may open
        QString accountCode;
        QString accountName;
        QString fromIso;
        QString toIso;
        bool skipOpening = false;
    };

    // From and To by Clock::today(); no account; skip-opening off. Loads nothing. Reads the
    // books `sources` hands it.
    LedgerReportState(ReportSources sources, QString companyId, QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }
    const QString& companyId() const { return companyId_; }
    const std::optional<QVariantMap>& account() const { return account_; }
    QDate fromDate() const { return from_; }
    QDate toDate() const { return to_; }
    bool skipOpening() const { return skipOpening_; }
    // The red notice of the last ledger list that failed to load; empty after one that loaded.
    const QString& notice() const { return notice_; }
    // The chosen account's name in the current language, or empty.
    QString accountName() const;

    // The company's ledgers for the picker, in a unit of work on the company; nothing (and the
    // notice set) when they cannot be read.
    QCoro::Task<std::optional<std::vector<QVariantMap>>> loadLedgers();
    // A row chosen in the picker becomes the account; none keeps the previous one.
    void choose(std::optional<QVariantMap> ledger);
    // A picked date replaces the date; no check runs here.
    void setFromDate(const QDate& date);
    void setToDate(const QDate& date);
    void setSkipOpening(bool skip);

    // What "View Ledger" does now: `ledger_select_account_first` without an account,
    // `ledger_from_before_to` when From lies after To (the same day is allowed), else the
    // statement's arguments (the name in the current language).
    ViewChoice viewChoice() const;

  Q_SIGNALS:
    void changed();

  private:
    ReportSources sources_;
    QString companyId_;
    std::optional<QVariantMap> account_;
    QDate from_;
    QDate to_;
    bool skipOpening_ = false;
    QString notice_;
};

}  // namespace orvanta
