#pragma once
// Selling or disposing of a fixed asset: the asset still held with its book value, the
// disposal date, the sale value, the bank or cash ledger that received it, the narration of
// the sale journal and the note on the year's depreciation. F2 saves, Esc leaves; a save
// closes the page with true.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include "screens/assets/sell_asset_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
namespace voucher_form {
class ActionButton;
}

class SellAssetScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit SellAssetScreen(QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    SellAssetState& state() { return state_; }
    QComboBox* assetBox() const { return asset_; }
    QComboBox* accountBox() const { return account_; }
    QLineEdit* saleValueField() const { return value_; }
    QPushButton* dateButton() const { return date_; }
    QLabel* bookValueLabel() const { return bookValue_; }
    QLabel* emptyLabel() const { return empty_; }
    QPushButton* saveButton() const;

    // Validates (the first wrong field takes the focus), disposes of the asset and closes the
    // page with true once saved.
    QCoro::Task<> save();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    void retranslate();
    QCoro::Task<> pickDate();

    QString companyId_;
    SellAssetState state_;
    AppBar* bar_;
    CircularProgressIndicator* progress_;
    QLabel* empty_;
    QWidget* form_;
    QLabel* assetLabel_;
    QComboBox* asset_;
    QLabel* bookValue_;
    QLabel* dateLabel_;
    QPushButton* date_;
    QLabel* valueLabel_;
    QLineEdit* value_;
    QLabel* accountLabel_;
    QComboBox* account_;
    QLabel* narrationLabel_;
    QPlainTextEdit* narration_;
    QLabel* note_;
    voucher_form::ActionButton* saveButton_;
    int shownNotice_ = 0;
    bool filling_ = false;
};

}  // namespace orvanta
