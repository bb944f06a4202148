#pragma once
// The rules of the e-services screen apart from its widgets: which cards show, which portal
// logins are stored, and what the income-tax computation of the company is opened with.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "models/e_service_credential.h"
#include "models/e_service_type.h"
#include "screens/incometax/itr_computation_state.h"
#include "utils/lifeline.h"

namespace orvanta {

class CompanyBooks;

// The stored portal logins, as the e-services use them. Failures of the store are raised as
// DataError whose message is the store's code.
struct EServiceLoginStore {
    std::function<QCoro::Task<bool>(QString companyId, EServiceType type)> exists;
    std::function<QCoro::Task<std::optional<EServiceCredential>>(QString companyId,
                                                                 EServiceType type)>
        get;
    std::function<QCoro::Task<void>(EServiceCredential credential)> save;

    // The process-wide credential repository.
    static EServiceLoginStore repository();
};

// The company an e-service works for: an empty identifier stands for "default" everywhere.
QString eServiceCompanyId(const QString& companyId);

struct EServiceCardConfig {
    EServiceType type;
    bool needsGst;
    bool needsTds;
};
// The six cards in their fixed order.
const std::vector<EServiceCardConfig>& eServiceCards();

class EServicesState final : public QObject {
    Q_OBJECT
  public:
    EServicesState(QString companyId, EServiceLoginStore store, QObject* parent = nullptr);
    ~EServicesState() override;

    // The effective identifier ("default" for an empty one).
    const QString& companyId() const { return companyId_; }
    const EServiceLoginStore& store() const { return store_; }

    // The cards to show now: GST cards follow GST applicability, TDS cards TDS applicability,
    // the rest always show.
    static std::vector<EServiceType> visibleCards(bool gstApplies, bool tdsApplies);
    std::vector<EServiceType> visibleCards() const;

    // Whether a pencil shows on the card: a login is stored (never for the computation card).
    bool showsPencil(EServiceType type) const;

    // Asks the store for each portal kind in order; a failure stops the loop, keeps the flags
    // read so far and writes "Error in _refreshSavedStatus: " + the error to the debug output.
    QCoro::Task<> refreshSavedStatus();

    void close() { closed_.end(); }

  Q_SIGNALS:
    void changed();

  private:
    QString companyId_;
    EServiceLoginStore store_;
    std::map<EServiceType, bool> saved_;
    Lifeline closed_;
};

// What the income-tax computation of a company is opened with.
struct EServiceComputationArgs {
    QString companyId;    // effective
    QString companyName;  // "<id>_name", "Unknown Name" when absent
    QString pan;          // "<id>_pan", "XXXXX0000X" when absent
    QString financialYear;
    QString fromDate;  // yyyy-mm-dd
    QString toDate;

    // The year is the active one when there is one, else the stored label "<id>_financial_year"
    // read as "YYYY-YY"; the days run from 1 April of the label's start year. No readable label:
    // "2025-26". `pref` gives a preference's text (nothing when absent).
    static EServiceComputationArgs of(
        const QString& companyId, std::optional<int> activeStartYear,
        const std::function<std::optional<QString>(const QString& key)>& pref);
};

// The five loaders over `books`. The three of the profit and loss account share one
// computation per opening: the first call starts it, the others await its result (or its error).
// Every read runs inside a unit of work on the company. `books` must outlive the loaders.
class EServiceComputationLoaders {
  public:
    EServiceComputationLoaders(CompanyBooks& books, EServiceComputationArgs args);
    ItrLoaders loaders() const;

    // The period balance (debits less credits, summed in paise) of an account in `books`.
    static QCoro::Task<double> periodBalance(CompanyBooks& books, QString companyId,
                                             QString accountCode, QString fromDate, QString toDate);
    // How many profit and loss computations ran (tests).
    int computations() const;

    struct Shared;  // the computation of one opening

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace orvanta
