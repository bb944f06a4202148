#pragma once
// The page both fixed-asset vouchers stand on, by their kind (buy, sell): the app bar, the
// loading ring, the scrolling column of fields, the voucher's date and narration, the Save
// button and the notices. F2 saves, Esc leaves; a save closes the page with true. BuyAssetScreen
// and SellAssetScreen build their own fields into the column and say which field is wrong.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "screens/assets/asset_voucher_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
namespace voucher_form {
class ActionButton;
}

class AssetVoucherForm : public QWidget {
    Q_OBJECT
  public:
    ~AssetVoucherForm() override;

    AssetVoucherKind kind() const { return state_->kind(); }
    const QString& companyId() const { return state_->companyId(); }
    QPushButton* dateButton() const { return date_; }
    QPushButton* saveButton() const;

    // What Save does: validates (the first wrong field takes the focus and its message shows),
    // saves, and closes the page with true once saved.
    QCoro::Task<> save();

  protected:
    // The field that is wrong and why.
    struct WrongField {
        QWidget* field;
        QString message;
    };

    // Owns `state`, whose kind names the page.
    AssetVoucherForm(std::unique_ptr<AssetVoucherState> state, QWidget* parent);

    AssetVoucherState& voucherState() const { return *state_; }
    // The column the kind builds its fields into, top to bottom, and the box that holds it.
    QWidget* formBody() const { return body_; }
    QVBoxLayout* column() const { return column_; }
    QWidget* formArea() const;
    // A note in place of the form (shown by the kind), between the loading ring and the form.
    QLabel* addPageNote(const char* name);
    // A bold caption.
    QLabel* addCaption();
    // A drop-down of the rows' English names; a choice the user makes calls `chosen`.
    QComboBox* makeChoice(const char* name, std::function<void(int)> chosen);
    // A figure field, bounded as every figure is.
    QLineEdit* makeFigure(const char* name);
    // The voucher's date caption and its picker button.
    void addDate();
    // The narration caption and its box.
    void addNarration();
    // The Save button and the space under it; the column ends here.
    void addSave();
    // The field the page opens on.
    void setOpeningFocus(QWidget* field) { openingFocus_ = field; }

    // Fills `box` with the rows' English names when they are not what it holds, and selects
    // `selected`, without taking it for the user's choice.
    void showChoices(QComboBox* box, const std::vector<QVariantMap>& rows, int selected);
    // Draws the texts and starts reading the lists; the kind's constructor calls it last.
    void start();

    // The kind's own fields, drawn from its state.
    virtual void drawFields() = 0;
    virtual void translateFields() = 0;
    // The first wrong field with its message, or nothing.
    virtual std::optional<WrongField> firstWrongField() const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void _redraw();
    void _retranslate();
    QCoro::Task<> _pickDate();

    std::unique_ptr<AssetVoucherState> state_;
    AppBar* bar_;
    CircularProgressIndicator* progress_;
    QWidget* scroll_;
    QWidget* body_;
    QVBoxLayout* outer_;
    QVBoxLayout* column_;
    QLabel* dateLabel_ = nullptr;
    QPushButton* date_ = nullptr;
    QLabel* narrationLabel_ = nullptr;
    QPlainTextEdit* narration_ = nullptr;
    voucher_form::ActionButton* saveButton_ = nullptr;
    QWidget* openingFocus_ = nullptr;
    int shownNotice_ = 0;
    bool filling_ = false;
};

}  // namespace orvanta
