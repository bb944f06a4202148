#pragma once
// Buying a fixed asset: the asset (or a new one through the account master), the purchase
// date, the amount before GST, the GST kind and rate with its tax line, the round-off, who
// pays (bank or cash, or a supplier on credit), the narration and the grand total. F2 saves,
// Esc leaves; a save closes the page with true.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include "screens/assets/buy_asset_state.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
namespace voucher_form {
class ActionButton;
}

class BuyAssetScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit BuyAssetScreen(QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    BuyAssetState& state() { return state_; }
    QComboBox* assetBox() const { return asset_; }
    QComboBox* creditBox() const { return credit_; }
    QLineEdit* amountField() const { return amount_; }
    QLineEdit* rateField() const { return rate_; }
    QLineEdit* roundOffField() const { return roundOff_; }
    QPushButton* dateButton() const { return date_; }
    QRadioButton* gstChoice(BuyAssetState::GstType type) const;
    QRadioButton* sideChoice(BuyAssetState::CreditSide side) const;
    QLabel* taxLineLabel() const { return taxLine_; }
    QLabel* grandTotalLabel() const { return total_; }
    QPushButton* saveButton() const;

    // What Save does: validates (the first wrong field takes the focus and its message shows),
    // saves, and closes the page with true once saved.
    QCoro::Task<> save();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    void retranslate();
    void fillCombo(QComboBox* box, const std::vector<QVariantMap>& rows, int selected);
    QCoro::Task<> pickDate();
    QCoro::Task<> addAccount();

    QString companyId_;
    BuyAssetState state_;
    AppBar* bar_;
    CircularProgressIndicator* progress_;
    QWidget* form_;
    QLabel* assetLabel_;
    QComboBox* asset_;
    QPushButton* newAsset_;
    QLabel* dateLabel_;
    QPushButton* date_;
    QLabel* amountLabel_;
    QLineEdit* amount_;
    QButtonGroup* gstGroup_;
    QRadioButton* gstNone_;
    QRadioButton* gstIntra_;
    QRadioButton* gstInter_;
    QLabel* rateLabel_;
    QLineEdit* rate_;
    QLabel* taxLine_;
    QLabel* roundOffLabel_;
    QLineEdit* roundOff_;
    QLabel* paidFrom_;
    QRadioButton* sideBank_;
    QRadioButton* sideParty_;
    QLabel* creditLabel_;
    QComboBox* credit_;
    QPushButton* newParty_;
    QLabel* narrationLabel_;
    QPlainTextEdit* narration_;
    QLabel* total_;
    voucher_form::ActionButton* saveButton_;
    int shownNotice_ = 0;
    bool filling_ = false;
};

}  // namespace orvanta
