/*
 * Builds the sale form and ties each input to SellAssetState, which keeps the choices and the
 * typed value. Input goes from widget to state, and drawFields() carries the state back into the
 * widgets. Texts are set apart from the building, in translateFields(), and firstWrongField()
 * turns the state's validation error into the widget it concerns.
 */
#include "screens/assets/sell_asset_screen.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"

namespace orvanta {

SellAssetScreen::SellAssetScreen(CompanyBooks& books, QString companyId, QWidget* parent)
    : AssetVoucherForm(std::make_unique<SellAssetState>(books, std::move(companyId)), parent) {
    empty_ = addPageNote("sellNoAssets");
    QWidget* body = formBody();
    QVBoxLayout* column = this->column();

    assetLabel_ = addCaption();
    asset_ = makeChoice("sellAsset", [this](int i) { state().selectAsset(i); });
    column->addWidget(asset_);
    setOpeningFocus(asset_);
    bookValue_ = new QLabel(body);
    bookValue_->setObjectName(QStringLiteral("sellBookValue"));
    column->addWidget(bookValue_);
    addDate();
    valueLabel_ = addCaption();
    value_ = makeFigure("sellValue");
    column->addWidget(value_);
    accountLabel_ = addCaption();
    account_ = makeChoice("sellAccount", [this](int i) { state().selectAccount(i); });
    column->addWidget(account_);
    addNarration();
    note_ = new QLabel(body);
    note_->setWordWrap(true);
    note_->setStyleSheet(
        QStringLiteral("background: #FFF8E1; border: 1px solid #FFE082; border-radius: 6px; "
                       "padding: 10px;"));
    column->addWidget(note_);
    addSave();

    // textEdited fires for typing but not for setText(), so a value set by code would not reach
    // the state this way.
    connect(value_, &QLineEdit::textEdited, this, [this](const QString& t) { state().setSaleValueText(t); });
    // Comes last because translateFields() and drawFields() use the widget pointers, which hold no
    // valid value until the lines above have set them.
    start();
}

void SellAssetScreen::translateFields() {
    empty_->setText(uiText("sellasset_no_active_assets"));
    assetLabel_->setText(uiText("sellasset_select_asset_label"));
    valueLabel_->setText(uiText("sellasset_sale_value_label"));
    accountLabel_->setText(uiText("sellasset_received_in_label"));
    note_->setText(uiText("sellasset_no_depreciation_note"));
}

void SellAssetScreen::drawFields() {
    const SellAssetState& st = state();
    const bool loading = st.loading();
    const bool hasAssets = !st.assets().empty();
    // While loading, both the note and the form are hidden; afterwards exactly one of them shows,
    // depending on whether there are assets.
    empty_->setVisible(!loading && !hasAssets);
    formArea()->setVisible(!loading && hasAssets);
    showChoices(asset_, st.assets(), st.selectedAsset());
    showChoices(account_, st.bankCash(), st.selectedAccount());
    bookValue_->setText(st.bookValueLine());
    bookValue_->setVisible(st.selectedAsset() >= 0);
}

// validate() checks asset, sale value and account in the order they stand on the page, so the
// topmost wrong field is the one returned. The last branch stands for Field::account, the one
// value left.
std::optional<AssetVoucherForm::WrongField> SellAssetScreen::firstWrongField() const {
    const auto error = state().validate();
    if (!error) return std::nullopt;
    QWidget* field = error->field == SellAssetState::Field::asset       ? static_cast<QWidget*>(asset_)
                     : error->field == SellAssetState::Field::saleValue ? static_cast<QWidget*>(value_)
                                                                        : static_cast<QWidget*>(account_);
    return WrongField{field, error->message};
}

}  // namespace orvanta
