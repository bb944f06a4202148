#pragma once
// What the bill-series list and its form decide, apart from their widgets: the list and the
// company's name, a new series' pre-filled values, the names a series must not take, the
// checks of a save, and whether a series may be deleted. Both read and keep the series in the
// preferences they are handed; the form asks the books it is handed whether a bill uses one.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

#include "services/vouchers/bills/bill_series.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class SqliteDatabase;

class BillSeriesListState {
  public:
    // `sources` the company's preferences (its books and drive are not used).
    BillSeriesListState(ItemBillSources sources, QString companyId)
        : sources_(std::move(sources)), companyId_(std::move(companyId)) {}

    void load();
    bool loading() const { return loading_; }
    const QString& companyId() const { return companyId_; }
    const QString& companyName() const { return companyName_; }
    const std::vector<BillSeries>& series() const { return list_; }

    // A new series with the next free id and the company's letterhead.
    BillSeries newSeries() const;
    // The company's name and every other series' name (those whose id differs from `seriesId`).
    QStringList reservedNamesFor(const QString& seriesId) const;

    const ItemBillSources& sources() const { return sources_; }

  private:
    ItemBillSources sources_;
    QString companyId_;
    QString companyName_;
    std::vector<BillSeries> list_;
    bool loading_ = true;
};

class BillSeriesFormState {
  public:
    struct Result {
        bool ok = false;
        QString errorKey;
        QString detail;  // the failing write's message
    };
    // Whether a bill of the company names the series; may raise.
    using UsedCheck = std::function<bool(const QString& companyId, const QString& seriesId)>;

    // `sources` the company's preferences and books (its drive is not used).
    BillSeriesFormState(ItemBillSources sources, QString companyId, BillSeries series, bool isNew,
                        QStringList reservedNames);

    // The fields by key ("name", "street", ... "prefix", "nextNumber").
    static const QStringList& fieldKeys();
    QString field(const QString& key) const { return fields_.value(key); }
    void setField(const QString& key, const QString& text);
    bool jobWorker() const { return jobWorker_; }
    bool ownNumbering() const { return ownNumbering_; }
    const QString& logoPath() const { return logoPath_; }
    void setJobWorker(bool on) { jobWorker_ = on; }
    void setOwnNumbering(bool on) { ownNumbering_ = on; }
    // A picked image; an empty path (the chooser cancelled) changes nothing.
    void pickLogo(const QString& path);

    // Reads the company's legal name, GSTIN and state, and for a saved series whether bills
    // use it. A check that fails counts as used: no delete is offered for it.
    void loadCompany(const UsedCheck& isUsed);
    // The same, asking the books it was handed.
    void loadCompany();
    // The check on the company's database.
    static UsedCheck usedIn(SqliteDatabase& db);

    bool isNew() const { return isNew_; }
    bool used() const { return used_; }
    bool canDelete() const { return !isNew_ && !used_; }
    const QString& legalName() const { return legalName_; }
    const QString& gstin() const { return gstin_; }
    const QString& state() const { return state_; }
    const BillSeries& series() const { return s_; }

    // Checks, copies the logo into the company folder and stores the series; on a refusal or a
    // failing write the stored list is as it was.
    Result save();
    // Removes the series (only one that may be deleted).
    Result remove();

  private:
    ItemBillSources sources_;
    QString companyId_;
    BillSeries s_;
    bool isNew_;
    QStringList reserved_;
    QMap<QString, QString> fields_;
    bool jobWorker_;
    bool ownNumbering_;
    QString logoPath_;
    QString legalName_;
    QString gstin_;
    QString state_;
    bool used_ = false;
};

}  // namespace orvanta
