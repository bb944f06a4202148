#pragma once
// The list of a type's saved vouchers of a company, newest first, under month headings; for
// sale bills and credit notes of a company with bill series, chips above it filter by series.
// It loads once, just after it is built; a click (or Enter) on a voucher runs the open action
// and does not wait for it.
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <functional>

#include "vouchers/common/list/voucher_list_state.h"

class QButtonGroup;
class QLabel;
class QListView;
class QStackedWidget;
class QHBoxLayout;

namespace orvanta {

class CompanyBooks;
struct MakerContact;
class VoucherListModel;
struct TxnTypeTile;

class VoucherListScreen final : public QWidget {
    Q_OBJECT
  public:
    // Opens the voucher `voucherId`; `context` is the list itself, so that the action finds the
    // list's navigator.
    using OpenAction = std::function<void(QWidget* context, int voucherId)>;

    // `books` the company's books the list is read from; must outlive the list. The footer shows
    // the contacts of `maker`.
    VoucherListScreen(CompanyBooks& books, const MakerContact& maker, QString companyId,
                      QString voucherType, QString titleKey, QRgb accentColor,
                      OpenAction openAction, QWidget* parent = nullptr);
    ~VoucherListScreen() override;

    // The list of `tile`'s type for `companyId`, whose open action pushes the tile's route
    // read-only ("view") with the voucher's id on the list's navigator, not waited for (what
    // TransactionsScreen::voucherListScreen gives). The caller pushes the list as a page.
    static VoucherListScreen* ofTile(CompanyBooks& books, const MakerContact& maker,
                                     const QString& companyId, const TxnTypeTile& tile);

    const QString& companyId() const { return companyId_; }
    const QString& voucherType() const { return voucherType_; }
    const QString& titleKey() const { return titleKey_; }
    QRgb accentColor() const { return accentColor_; }
    const VoucherListState& state() const { return state_; }
    // "{label} — List" with the label's line breaks as blanks.
    QString title() const;

    // A click on the voucher `voucherId`: the open action, not waited for.
    void open(int voucherId);
    // Selects the chip at `index` (0: All); selecting the selected one changes nothing.
    void selectChip(int index);

    QListView* listView() const { return list_; }
    VoucherListModel* model() const { return model_; }
    QLabel* emptyLabel() const { return empty_; }
    QWidget* chipRow() const { return chips_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void load();
    void showState();
    void rebuildChips();
    void retranslate();

    CompanyBooks& books_;
    QString companyId_;
    QString voucherType_;
    QString titleKey_;
    QRgb accentColor_;
    OpenAction openAction_;
    VoucherListState state_;

    QLabel* title_;
    QStackedWidget* body_;
    QLabel* empty_;
    QWidget* chips_;
    QHBoxLayout* chipLayout_;
    QButtonGroup* chipGroup_;
    QListView* list_;
    VoucherListModel* model_;
};

}  // namespace orvanta
