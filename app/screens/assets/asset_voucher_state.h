#pragma once
// What the buy and sell fixed-asset screens share: the voucher's kind, its day, narration and
// notice, and the one way each reads its lists and saves in a unit of work on the books it is
// handed. A kind's own state (BuyAssetState, SellAssetState) holds its fields and rules.
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>

#include "utils/lifeline.h"

namespace orvanta {

class CompanyBooks;
class SqliteDatabase;

enum class AssetVoucherKind { buy, sell };

class AssetVoucherState : public QObject {
    Q_OBJECT
  public:
    ~AssetVoucherState() override;

    AssetVoucherKind kind() const { return kind_; }
    const QString& companyId() const { return companyId_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    // The purchase or disposal day, at midnight once picked (now until then).
    const QDateTime& voucherDate() const { return voucherDate_; }
    const QString& narration() const { return narration_; }
    void setNarration(const QString& text) { narration_ = text; }
    // Midnight of the picked day.
    void setVoucherDay(const QDate& day);

    // Reads the lists in a unit of work; a failure leaves them as they were.
    virtual QCoro::Task<> load() = 0;
    // Validates, then saves the voucher. True when saved; the notice tells the outcome.
    virtual QCoro::Task<bool> save() = 0;
    const QString& notice() const { return notice_; }
    bool noticeIsError() const { return noticeIsError_; }
    int noticeSerial() const { return noticeSerial_; }

  Q_SIGNALS:
    void changed();

  protected:
    // `books` must outlive the state.
    AssetVoucherState(AssetVoucherKind kind, CompanyBooks& books, QString companyId,
                      QObject* parent);

    CompanyBooks& books() const { return books_; }
    // Marks the state loading, runs `read` on the company's database in a unit of work and
    // marks it loaded. True when `read` ran through; a failure is logged. Nothing of the state
    // is touched after the state is gone (the caller checks its own watch too).
    QCoro::Task<bool> readInUnit(std::function<void(SqliteDatabase&)> read);
    // Marks the state saving, awaits `work` and posts the kind's saved or failed notice. True
    // when `work` ran through.
    QCoro::Task<bool> saveWith(std::function<QCoro::Task<>()> work);
    void post(const QString& text, bool error);

    Lifeline alive_;

  private:
    AssetVoucherKind kind_;
    CompanyBooks& books_;
    QString companyId_;
    QString narration_;
    bool loading_ = true;
    bool saving_ = false;
    QDateTime voucherDate_;
    QString notice_;
    bool noticeIsError_ = false;
    int noticeSerial_ = 0;
};

}  // namespace orvanta
