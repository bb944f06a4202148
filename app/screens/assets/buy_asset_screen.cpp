/*
 * Builds the purchase voucher's fields into the shared form and ties them to a BuyAssetState. User
 * edits call the state's setters, and drawFields writes the state back into the widgets when the
 * form redraws. The connections listen only to signals that user actions raise, or are guarded by
 * the form, so drawing doesn't feed back into the state. Validation stays in the state; the screen
 * only maps its verdict to a widget. The plus buttons open the account master and reload the lists
 * when it reports a save.
 */
#include "screens/assets/buy_asset_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/pages/figure_guard.h"

namespace orvanta {

namespace {

// A caption that gives way to the refusal of its field's figure, in red.
void baCaptionText(QLabel* caption, const QString& text, const QString& refusal) {
    caption->setText(refusal.isEmpty() ? text : refusal);
    // Text and style are both set on each call, so the red goes away as soon as the refusal is
    // empty.
    caption->setStyleSheet(refusal.isEmpty() ? QStringLiteral("font-weight: 600;")
                                             : QStringLiteral("font-weight: 600; color: #B91C1C;"));
}

}  // namespace

// Widgets are created in the order they stand on the page, as Qt's default Tab order follows
// creation. start() must stay last, since it draws through the pointers set here.
BuyAssetScreen::BuyAssetScreen(CompanyBooks& books, QString companyId, QWidget* parent)
    : AssetVoucherForm(std::make_unique<BuyAssetState>(books, std::move(companyId)), parent) {
    QWidget* form = formBody();
    QVBoxLayout* column = this->column();

    assetLabel_ = addCaption();
    auto* assetRow = new QHBoxLayout();
    asset_ = makeChoice("buyAsset", [this](int i) { state().selectAsset(i); });
    assetRow->addWidget(asset_, 1);
    newAsset_ = new QPushButton(QStringLiteral("+"), form);
    newAsset_->setObjectName(QStringLiteral("buyNewAsset"));
    assetRow->addWidget(newAsset_);
    column->addLayout(assetRow);
    // The asset box takes the focus when the page first opens.
    setOpeningFocus(asset_);

    addDate();

    amountLabel_ = addCaption();
    amount_ = makeFigure("buyAmount");
    column->addWidget(amount_);

    column->addWidget(new QLabel(QStringLiteral("GST"), form));
    auto* gstRow = new QHBoxLayout();
    gstGroup_ = new QButtonGroup(this);
    gstNone_ = new QRadioButton(form);
    gstIntra_ = new QRadioButton(QStringLiteral("CGST+SGST"), form);
    gstInter_ = new QRadioButton(QStringLiteral("IGST"), form);
    int g = 0;
    // The buttons get ids 0, 1 and 2 and the names buyGst0 to buyGst2. The click handler casts the
    // id straight to GstType, so this order must match that enum's values.
    for (QRadioButton* b : {gstNone_, gstIntra_, gstInter_}) {
        b->setObjectName(QStringLiteral("buyGst%1").arg(g));
        gstGroup_->addButton(b, g++);
        gstRow->addWidget(b);
    }
    gstRow->addStretch(1);
    column->addLayout(gstRow);
    rateLabel_ = addCaption();
    rate_ = makeFigure("buyGstRate");
    column->addWidget(rate_);
    taxLine_ = new QLabel(form);
    taxLine_->setObjectName(QStringLiteral("buyTaxLine"));
    column->addWidget(taxLine_);

    roundOffLabel_ = addCaption();
    roundOff_ = makeFigure("buyRoundOff");
    column->addWidget(roundOff_);

    paidFrom_ = addCaption();
    auto* sideRow = new QHBoxLayout();
    // Radio buttons under one parent exclude each other by default; separate groups keep the
    // choice of side from clearing the GST choice. The ids 0 and 1 are cast to CreditSide, so they
    // must match its values.
    auto* sides = new QButtonGroup(this);
    sideBank_ = new QRadioButton(QStringLiteral("Bank/Cash"), form);
    sideBank_->setObjectName(QStringLiteral("buySideBank"));
    sideParty_ = new QRadioButton(form);
    sideParty_->setObjectName(QStringLiteral("buySideParty"));
    sides->addButton(sideBank_, 0);
    sides->addButton(sideParty_, 1);
    sideRow->addWidget(sideBank_);
    sideRow->addWidget(sideParty_);
    sideRow->addStretch(1);
    column->addLayout(sideRow);
    creditLabel_ = addCaption();
    auto* creditRow = new QHBoxLayout();
    credit_ = makeChoice("buyCredit", [this](int i) { state().selectCredit(i); });
    creditRow->addWidget(credit_, 1);
    newParty_ = new QPushButton(QStringLiteral("+"), form);
    newParty_->setObjectName(QStringLiteral("buyNewParty"));
    creditRow->addWidget(newParty_);
    column->addLayout(creditRow);

    addNarration();

    total_ = new QLabel(form);
    total_->setObjectName(QStringLiteral("buyGrandTotal"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setStyleSheet(QStringLiteral("background: #E8F5E9; border-radius: 6px; padding: 10px; "
                                         "font-weight: 700; font-size: 15px;"));
    column->addWidget(total_);
    addSave();

    // A figure the state fails on shows its message; the screen stays.
    const auto typed = [this](void (BuyAssetState::*set)(const QString&)) {
        // The setter is captured by value because the returned handler outlives the call that made
        // it.
        return [this, set](const QString& t) {
            runGuarded("Buy asset", [&] { (state().*set)(t); }, [this](const QString& message) {
                if (NoticeBar* bar = NoticeBar::of(this)) bar->post(message, NoticeBar::Tone::error);
            });
        };
    };
    // textEdited fires for the user's typing but not for setText, so drawFields can write to these
    // fields without calling the setters again.
    connect(amount_, &QLineEdit::textEdited, this, typed(&BuyAssetState::setAmountText));
    connect(rate_, &QLineEdit::textEdited, this, typed(&BuyAssetState::setGstRateText));
    connect(roundOff_, &QLineEdit::textEdited, this, typed(&BuyAssetState::setRoundOffText));
    // idClicked likewise ignores the setChecked calls in drawFields.
    connect(gstGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        state().setGstType(static_cast<BuyAssetState::GstType>(id));
    });
    connect(sides, &QButtonGroup::idClicked, this, [this](int id) {
        state().setCreditSide(static_cast<BuyAssetState::CreditSide>(id));
    });
    // Both plus buttons open the same account master; only their tooltips and places differ.
    connect(newAsset_, &QPushButton::clicked, this, [this] { addAccount(); });
    connect(newParty_, &QPushButton::clicked, this, [this] { addAccount(); });
    start();
}

QRadioButton* BuyAssetScreen::gstChoice(BuyAssetState::GstType type) const {
    switch (type) {
        case BuyAssetState::GstType::none:
            return gstNone_;
        case BuyAssetState::GstType::intraState:
            return gstIntra_;
        case BuyAssetState::GstType::interState:
            break;
    }
    // interState leaves the switch and ends here, so the function returns a button for any value.
    return gstInter_;
}

QRadioButton* BuyAssetScreen::sideChoice(BuyAssetState::CreditSide side) const {
    return side == BuyAssetState::CreditSide::bankCash ? sideBank_ : sideParty_;
}

// Holds only the texts that depend on nothing but the language. Captions that also depend on the
// state are set in drawFields, which _retranslate reaches right after this.
void BuyAssetScreen::translateFields() {
    assetLabel_->setText(uiText("buyasset_select_asset_label"));
    newAsset_->setToolTip(uiText("buyasset_new_asset"));
    gstNone_->setText(uiText("buyasset_gst_none"));
    paidFrom_->setText(uiText("buyasset_paid_from"));
    sideParty_->setText(uiText("buyasset_party_on_credit"));
    newParty_->setToolTip(uiText("buyasset_new_party"));
}

void BuyAssetScreen::drawFields() {
    const BuyAssetState& st = state();
    // The lists come before the rest, and showChoices keeps their index changes from reaching
    // selectAsset and selectCredit.
    showChoices(asset_, st.assets(), st.selectedAsset());
    showChoices(credit_, st.creditAccounts(), st.selectedCredit());
    // setText moves the cursor to the end, so it is skipped when the text already agrees;
    // otherwise typing in the middle of a figure would lose its place at each redraw.
    if (amount_->text() != st.amountText()) amount_->setText(st.amountText());
    if (rate_->text() != st.gstRateText()) rate_->setText(st.gstRateText());
    if (roundOff_->text() != st.roundOffText()) roundOff_->setText(st.roundOffText());
    using F = BuyAssetState::Field;
    baCaptionText(amountLabel_, uiText("buyasset_amount_excl_gst_label"), st.fieldNote(F::amount));
    baCaptionText(rateLabel_, uiText("buyasset_gst_rate_label") + QStringLiteral(" %"),
                  st.fieldNote(F::gstRate));
    baCaptionText(roundOffLabel_, uiText("buyasset_round_off_label"), st.fieldNote(F::roundOff));
    // Checking one button makes its group uncheck the others.
    gstChoice(st.gstType())->setChecked(true);
    // With no GST the rate's caption, its field and the tax line are all hidden; the rate text
    // itself stays in the state.
    const bool withGst = st.gstType() != BuyAssetState::GstType::none;
    rateLabel_->setVisible(withGst);
    rate_->setVisible(withGst);
    taxLine_->setText(st.taxLine());
    taxLine_->setVisible(withGst);
    sideChoice(st.creditSide())->setChecked(true);
    // One box serves both sides: for a party it is captioned as the party choice and the plus
    // button shows, for bank or cash the caption changes and the button hides.
    const bool party = st.creditSide() == BuyAssetState::CreditSide::party;
    creditLabel_->setText(uiText(party ? "buyasset_select_party" : "buyasset_select_bankcash"));
    newParty_->setVisible(party);
    total_->setText(st.grandTotalText());
}

std::optional<AssetVoucherForm::WrongField> BuyAssetScreen::firstWrongField() const {
    const auto error = state().validate();
    // No error means no wrong field, which lets the form's save() go on to the state.
    if (!error) return std::nullopt;
    // The credit box is the starting value, so the creditAccount case has only to break. An amount
    // error, for example, replaces it with amount_, and save() then puts the focus there.
    QWidget* field = credit_;
    switch (error->field) {
        case BuyAssetState::Field::asset:
            field = asset_;
            break;
        case BuyAssetState::Field::amount:
            field = amount_;
            break;
        case BuyAssetState::Field::gstRate:
            field = rate_;
            break;
        case BuyAssetState::Field::roundOff:
            field = roundOff_;
            break;
        case BuyAssetState::Field::creditAccount:
            break;
    }
    return WrongField{field, error->message};
}

QCoro::Task<> BuyAssetScreen::addAccount() {
    NavigatorStack* nav = NavigatorStack::of(this);
    // Without a navigator around the screen there is nowhere to open the account master, so the
    // click does nothing.
    if (!nav) co_return;
    QPointer<BuyAssetScreen> self(this);
    // The route table hands the account master the program's books.
    QCoro::Task<QVariant> adding =
        nav->pushNamedAndWait(QStringLiteral("/add_account"), companyId());
    const QVariant result = co_await adding;
    // The screen may have been destroyed while the account master was open, so this check comes
    // before state() is used.
    if (!self) co_return;
    // An empty QVariant reads as false, so closing the account master without a result skips the
    // reload.
    if (result.toBool()) {
        // Reads the lists again so that a new account can appear in them. Nothing of the screen is
        // used after this wait, so no second check of `self` is needed.
        QCoro::Task<> reading = state().load();
        co_await reading;
    }
}

}  // namespace orvanta
