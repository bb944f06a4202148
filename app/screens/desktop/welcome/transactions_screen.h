#pragma once
// The transactions dashboard: full screen (the "/transaction" route: app bar, the tile card and
// the Recent & Insights card over the maker's footer) or embedded in the welcome root of the
// desktop home shell (the Recent & Insights card alone). The widget draws its state
// (TransactionsState) section by section as the loads arrive.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "screens/desktop/welcome/transactions_state.h"

class QLabel;
class QVBoxLayout;

namespace orvanta {

class CompanyBooks;
struct MakerContact;
struct TxnTypeTile;
class VoucherListScreen;
class AppBar;

class TransactionsScreen final : public QWidget {
    Q_OBJECT
  public:
    // Starts the six loads over `sources`.
    TransactionsScreen(const DesktopSources& sources, QString companyId, bool embedded,
                       QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    bool embedded() const { return embedded_; }
    TransactionsState& state() { return *state_; }
    AppBar* appBar() const { return bar_; }
    // The Recent & Insights card.
    QWidget* card() const { return card_; }
    // The TDS panel while it shows, else null.
    QWidget* tdsPanel() const;

    // The one builder of a type's voucher list: the list of `tile`'s type for `companyId`,
    // whose open action pushes the tile's route read-only ("view") with the voucher's id on the
    // list's navigator, not waited for, read from `books`. The caller pushes the list as a page
    // of its own.
    static VoucherListScreen* voucherListScreen(CompanyBooks& books, const MakerContact& maker,
                                                const QString& companyId, const TxnTypeTile& tile);

    // Pushes "/tds_report" for the company and refreshes on its return (what a tap on the TDS
    // panel does).
    void openTdsReport();

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildCard();
    void rebuild(TransactionsState::Section section);
    void fill(TransactionsState::Section section);
    void rebuildAll();
    void fillNotices();
    void fillRecent();
    void fillWeek();
    void fillGst();
    void fillTds();
    static QCoro::Task<> pushAndRefresh(QPointer<TransactionsScreen> self, QString route,
                                        QVariant argument);

    QString companyId_;
    bool embedded_;
    TransactionsState* state_;
    AppBar* bar_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* recentHeading_ = nullptr;
    QLabel* weekHeading_ = nullptr;
    QWidget* notices_ = nullptr;
    QWidget* recent_ = nullptr;
    QWidget* week_ = nullptr;
    QWidget* gst_ = nullptr;
    QWidget* tds_ = nullptr;
    QWidget* tdsPanel_ = nullptr;
};

}  // namespace orvanta
