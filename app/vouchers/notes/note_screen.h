#pragma once
// The credit note (sale return) and debit note (purchase return) screen: date, party, the
// original bill, the reason, the returned items in the grid, the tax summary and on the debit
// note its e-way bill, saved with F2; or a saved note read-only, to be reprinted, cancelled or
// copied. The rules live in NoteScreenState; this widget draws it and turns keys and clicks into
// its calls.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "vouchers/common/item_bill_screen_parts.h"
#include "vouchers/notes/note_state.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta {

class CircularProgressIndicator;
class DesktopItemGrid;
class ItemBillTaxSummary;
class QtVoucherDialogs;
class SaleBillEwayNumberSection;
class SaleBillEwaySection;
class SaleBillLockBanner;
class VoucherHotkeys;

class NoteScreen : public QWidget, public ItemBillScreenParts<NoteScreenState> {
    Q_OBJECT
  public:
    ~NoteScreen() override;

    QWidget* formArea() const { return form_; }
    QLabel* headerNumber() const { return headerNo_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* dateButton() const { return date_; }
    QLineEdit* partyField() const { return partyName_; }
    QListWidget* partyList() const { return partyList_; }
    QWidget* partyMissingRow() const { return partyMissing_; }
    QPushButton* partyAddButton() const { return partyAdd_; }
    QLabel* partyGstinLabel() const { return partyGstin_; }
    QWidget* linkPrompt() const { return linkPrompt_; }
    QLineEdit* billSearchField() const { return billSearch_; }
    QListWidget* billList() const { return billList_; }
    QLabel* noBillsLabel() const { return noBills_; }
    QWidget* linkedPanel() const { return linked_; }
    QPlainTextEdit* reasonField() const { return reason_; }
    QLabel* noItemsLabel() const { return noItems_; }
    QLabel* taxableLabel() const;
    QPushButton* printButton() const { return print_; }
    QPushButton* mainButton() const { return main_; }
    QWidget* viewBanner() const { return viewBanner_; }
    SaleBillLockBanner* lockBanner() const { return lockBanner_; }
    SaleBillEwaySection* ewaySection() const { return eway_; }
    SaleBillEwayNumberSection* ewayNumberSection() const { return ewayNumber_; }
    // Redraws from the state at once (the state asks for it after every change).
    void refresh();
    // The first and last date the date picker offers on `today`.
    static std::pair<QDate, QDate> datePickerRange(const QDate& today);

  protected:
    // `sources` the company's books, preferences and drive, handed to the state; `mode` "add"
    // or "view" ("view" shows the saved note `voucherId` read-only).
    NoteScreen(ItemBillSources sources, NoteKind kind, QString companyId, QString mode,
               std::optional<int> voucherId, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab on a page with no control to go to (a viewed credit note) keeps the keys on the page.
    bool focusNextPrevChild(bool next) override;

  private:
    QWidget* buildForm();
    QWidget* buildTitleBar();
    QWidget* buildPartySection();
    QWidget* buildLinkSection();
    QWidget* buildBottomBar();
    void rebuildGrid();
    void refreshParty();
    void refreshLink();
    void refreshSummary();
    void rebind();
    void retranslate();
    void pickDate();
    QCoro::Task<bool> askReplaceItems();
    void start(QCoro::Task<void> task);

    std::shared_ptr<SaleBillMasters> masters_;

    QWidget* viewBanner_ = nullptr;
    QLabel* viewBannerText_ = nullptr;
    SaleBillLockBanner* lockBanner_ = nullptr;
    QWidget* form_ = nullptr;
    QPushButton* date_ = nullptr;
    QLineEdit* partyName_ = nullptr;
    QListWidget* partyList_ = nullptr;
    QWidget* partyMissing_ = nullptr;
    QPushButton* partyAdd_ = nullptr;
    QLabel* partyGstin_ = nullptr;
    QWidget* linkPrompt_ = nullptr;
    QWidget* linkSearch_ = nullptr;
    QLineEdit* billSearch_ = nullptr;
    QListWidget* billList_ = nullptr;
    QLabel* noBills_ = nullptr;
    QWidget* linked_ = nullptr;
    QLabel* linkedText_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    SaleBillEwaySection* eway_ = nullptr;
    SaleBillEwayNumberSection* ewayNumber_ = nullptr;
    QPushButton* print_ = nullptr;
    CircularProgressIndicator* printRing_ = nullptr;
    QPushButton* main_ = nullptr;
};

}  // namespace orvanta
