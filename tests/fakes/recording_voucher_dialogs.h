/*
 * Each question puts its key into `asked`, may then close the scripted screen, and only after that
 * hands back the matching answer field. No override awaits anything, so none of them needs an
 * event loop to finish. Notices go into a list of their own, so the order between a notice and a
 * question is not kept.
 */
#pragma once
// A voucher screen's dialogs as a test scripts them: answers set beforehand, every question and
// notice recorded in order.
#include <QtCore/QStringList>

#include <optional>

#include "services/vouchers/voucher_dialogs.h"

namespace orvanta::test {

class RecordingVoucherDialogs : public VoucherDialogs {
  public:
    bool shown = true;
    bool switchYear = false;
    bool ewayCancelled = false;
    bool unlockInvoice = false;
    bool userConfirmed = false;
    // Closes the screen when the named question is asked ("eway", "user", "fy").
    QString closeOnAsk;

    QStringList asked;     // "fy:2025-26/2024-25", "changes:2025", "summary:<title>", "eway",
                           // "unlock", "user:<reason>"
    QStringList messages;  // "green:<text>" / "red:<text>"
    // The last view passed to showClosingSummary, empty until one is shown. A later summary
    // replaces it, while `asked` keeps the title of each.
    std::optional<ClosingSummaryView> summary;

    bool isShown() const override { return shown; }
    void showMessage(const QString& text, bool success) override {
        messages << (success ? QStringLiteral("green:") : QStringLiteral("red:")) + text;
    }
    QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) override {
        asked << QStringLiteral("fy:") + dateFy + QLatin1Char('/') + activeFy;
        closeIf(QStringLiteral("fy"));
        co_return switchYear;
    }
    QCoro::Task<void> showClosedYearChanges(std::shared_ptr<SqliteDatabase>, QString,
                                            int startYear) override {
        asked << QStringLiteral("changes:") + QString::number(startYear);
        co_return;
    }
    QCoro::Task<void> showClosingSummary(ClosingSummaryView view) override {
        asked << QStringLiteral("summary:") + view.title;
        summary = view;
        co_return;
    }
    QCoro::Task<bool> askEwayBillCancelled() override {
        asked << QStringLiteral("eway");
        closeIf(QStringLiteral("eway"));
        co_return ewayCancelled;
    }
    QCoro::Task<bool> askUnlockInvoice() override {
        asked << QStringLiteral("unlock");
        closeIf(QStringLiteral("unlock"));
        co_return unlockInvoice;
    }
    QCoro::Task<bool> confirmCompanyUser(QString, QString reason) override {
        asked << QStringLiteral("user:") + reason;
        closeIf(QStringLiteral("user"));
        co_return userConfirmed;
    }

  private:
    // The prepared answer is still returned after the screen closes, so a caller finds the closing
    // only by asking isShown() again. Nothing here sets `shown` back to true. The changes and
    // summary steps do not come through here and cannot close the screen.
    void closeIf(const QString& step) {
        if (closeOnAsk == step) shown = false;
    }
};

}  // namespace orvanta::test
