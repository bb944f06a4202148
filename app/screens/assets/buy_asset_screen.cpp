#include "screens/assets/buy_asset_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/masters/add_account_screen.h"
#include "navigation/navigator_stack.h"
#include "utils/clock.h"
#include "utils/figure_limits.h"
#include "vouchers/common/voucher_form_parts.h"
#include "navigation/app_bar.h"
#include "widgets/circular_progress_indicator.h"
#include "widgets/figure_guard.h"
#include "widgets/notice_bar.h"
#include "widgets/page_background.h"

namespace orvanta {

namespace {

QLabel* baCaption(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

QComboBox* baCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumHeight(34);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

QLineEdit* baField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumHeight(42);
    field->setMaxLength(figure_limits::kMaxLength);
    return field;
}

// A caption that gives way to the refusal of its field's figure, in red.
void baCaptionText(QLabel* caption, const QString& text, const QString& refusal) {
    caption->setText(refusal.isEmpty() ? text : refusal);
    caption->setStyleSheet(refusal.isEmpty() ? QStringLiteral("font-weight: 600;")
                                             : QStringLiteral("font-weight: 600; color: #B91C1C;"));
}

}  // namespace

BuyAssetScreen::BuyAssetScreen(QString companyId, QWidget* parent)
    : QWidget(parent), companyId_(companyId), state_(std::move(companyId)) {
    setObjectName(QStringLiteral("buyAssetScreen"));
    setFocusPolicy(Qt::StrongFocus);
    fillWithPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("buyasset_title"), AppScreen::welcome,
                      AppBar::Leading::backArrow, this);
    outer->addWidget(bar_);
    progress_ = new CircularProgressIndicator(36, this);
    outer->addWidget(progress_, 0, Qt::AlignCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    form_ = new QWidget(scroll);
    fillWithPageBackground(form_);
    scroll->setWidget(form_);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(32, 20, 32, 20);
    column->setSpacing(8);

    assetLabel_ = baCaption(form_);
    column->addWidget(assetLabel_);
    auto* assetRow = new QHBoxLayout();
    asset_ = baCombo(form_, "buyAsset");
    assetRow->addWidget(asset_, 1);
    newAsset_ = new QPushButton(QStringLiteral("+"), form_);
    newAsset_->setObjectName(QStringLiteral("buyNewAsset"));
    assetRow->addWidget(newAsset_);
    column->addLayout(assetRow);

    dateLabel_ = baCaption(form_);
    column->addWidget(dateLabel_);
    date_ = new QPushButton(form_);
    date_->setObjectName(QStringLiteral("buyDate"));
    date_->setMinimumHeight(34);
    date_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    date_->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
    column->addWidget(date_);

    amountLabel_ = baCaption(form_);
    column->addWidget(amountLabel_);
    amount_ = baField(form_, "buyAmount");
    column->addWidget(amount_);

    column->addWidget(new QLabel(QStringLiteral("GST"), form_));
    auto* gstRow = new QHBoxLayout();
    gstGroup_ = new QButtonGroup(this);
    gstNone_ = new QRadioButton(form_);
    gstIntra_ = new QRadioButton(QStringLiteral("CGST+SGST"), form_);
    gstInter_ = new QRadioButton(QStringLiteral("IGST"), form_);
    int g = 0;
    for (QRadioButton* b : {gstNone_, gstIntra_, gstInter_}) {
        b->setObjectName(QStringLiteral("buyGst%1").arg(g));
        gstGroup_->addButton(b, g++);
        gstRow->addWidget(b);
    }
    gstRow->addStretch(1);
    column->addLayout(gstRow);
    rateLabel_ = baCaption(form_);
    column->addWidget(rateLabel_);
    rate_ = baField(form_, "buyGstRate");
    column->addWidget(rate_);
    taxLine_ = new QLabel(form_);
    taxLine_->setObjectName(QStringLiteral("buyTaxLine"));
    column->addWidget(taxLine_);

    roundOffLabel_ = baCaption(form_);
    column->addWidget(roundOffLabel_);
    roundOff_ = baField(form_, "buyRoundOff");
    column->addWidget(roundOff_);

    paidFrom_ = baCaption(form_);
    column->addWidget(paidFrom_);
    auto* sideRow = new QHBoxLayout();
    auto* sides = new QButtonGroup(this);
    sideBank_ = new QRadioButton(QStringLiteral("Bank/Cash"), form_);
    sideBank_->setObjectName(QStringLiteral("buySideBank"));
    sideParty_ = new QRadioButton(form_);
    sideParty_->setObjectName(QStringLiteral("buySideParty"));
    sides->addButton(sideBank_, 0);
    sides->addButton(sideParty_, 1);
    sideRow->addWidget(sideBank_);
    sideRow->addWidget(sideParty_);
    sideRow->addStretch(1);
    column->addLayout(sideRow);
    creditLabel_ = baCaption(form_);
    column->addWidget(creditLabel_);
    auto* creditRow = new QHBoxLayout();
    credit_ = baCombo(form_, "buyCredit");
    creditRow->addWidget(credit_, 1);
    newParty_ = new QPushButton(QStringLiteral("+"), form_);
    newParty_->setObjectName(QStringLiteral("buyNewParty"));
    creditRow->addWidget(newParty_);
    column->addLayout(creditRow);

    narrationLabel_ = baCaption(form_);
    column->addWidget(narrationLabel_);
    narration_ = new QPlainTextEdit(form_);
    narration_->setObjectName(QStringLiteral("buyNarration"));
    narration_->setTabChangesFocus(true);
    narration_->setFixedHeight(56);
    column->addWidget(narration_);

    total_ = new QLabel(form_);
    total_->setObjectName(QStringLiteral("buyGrandTotal"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setStyleSheet(QStringLiteral("background: #E8F5E9; border-radius: 6px; padding: 10px; "
                                         "font-weight: 700; font-size: 15px;"));
    column->addWidget(total_);
    saveButton_ = new voucher_form::ActionButton(form_);
    column->addWidget(saveButton_);
    column->addStretch(1);

    connect(asset_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) state_.selectAsset(i);
    });
    connect(credit_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) state_.selectCredit(i);
    });
    // A figure the state fails on shows its message; the screen stays.
    const auto typed = [this](void (BuyAssetState::*set)(const QString&)) {
        return [this, set](const QString& t) {
            runGuarded("Buy asset", [&] { (state_.*set)(t); }, [this](const QString& message) {
                if (NoticeBar* bar = NoticeBar::of(this)) bar->post(message, NoticeBar::Tone::error);
            });
        };
    };
    connect(amount_, &QLineEdit::textEdited, this, typed(&BuyAssetState::setAmountText));
    connect(rate_, &QLineEdit::textEdited, this, typed(&BuyAssetState::setGstRateText));
    connect(roundOff_, &QLineEdit::textEdited, this, typed(&BuyAssetState::setRoundOffText));
    connect(narration_, &QPlainTextEdit::textChanged, this,
            [this] { state_.setNarration(narration_->toPlainText()); });
    connect(gstGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        state_.setGstType(static_cast<BuyAssetState::GstType>(id));
    });
    connect(sides, &QButtonGroup::idClicked, this, [this](int id) {
        state_.setCreditSide(static_cast<BuyAssetState::CreditSide>(id));
    });
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(newAsset_, &QPushButton::clicked, this, [this] { addAccount(); });
    connect(newParty_, &QPushButton::clicked, this, [this] { addAccount(); });
    connect(saveButton_->button(), &QPushButton::clicked, this, [this] { save(); });
    connect(&state_, &BuyAssetState::changed, this, &BuyAssetScreen::redraw);
    retranslate();
    state_.load();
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
    return gstInter_;
}

QRadioButton* BuyAssetScreen::sideChoice(BuyAssetState::CreditSide side) const {
    return side == BuyAssetState::CreditSide::bankCash ? sideBank_ : sideParty_;
}

QPushButton* BuyAssetScreen::saveButton() const { return saveButton_->button(); }

void BuyAssetScreen::retranslate() {
    assetLabel_->setText(uiText("buyasset_select_asset_label"));
    newAsset_->setToolTip(uiText("buyasset_new_asset"));
    dateLabel_->setText(uiText("buyasset_purchase_date_label"));

    gstNone_->setText(uiText("buyasset_gst_none"));
    paidFrom_->setText(uiText("buyasset_paid_from"));
    sideParty_->setText(uiText("buyasset_party_on_credit"));
    newParty_->setToolTip(uiText("buyasset_new_party"));
    narrationLabel_->setText(uiText("buyasset_narration_label"));
    redraw();
}

void BuyAssetScreen::fillCombo(QComboBox* box, const std::vector<QVariantMap>& rows, int selected) {
    filling_ = true;
    box->clear();
    for (const QVariantMap& r : rows) box->addItem(r.value(QStringLiteral("name_en")).toString());
    box->setCurrentIndex(selected);
    filling_ = false;
}

void BuyAssetScreen::redraw() {
    progress_->setVisible(state_.loading());
    if (asset_->count() != static_cast<int>(state_.assets().size()) ||
        asset_->currentIndex() != state_.selectedAsset())
        fillCombo(asset_, state_.assets(), state_.selectedAsset());
    const auto& credits = state_.creditAccounts();
    bool same = credit_->count() == static_cast<int>(credits.size());
    for (int i = 0; same && i < credit_->count(); ++i)
        same = credit_->itemText(i) == credits[static_cast<size_t>(i)].value(QStringLiteral("name_en")).toString();
    if (!same || credit_->currentIndex() != state_.selectedCredit())
        fillCombo(credit_, credits, state_.selectedCredit());
    date_->setText(voucher_form::shownDate(state_.purchaseDate().date()));
    if (amount_->text() != state_.amountText()) amount_->setText(state_.amountText());
    if (rate_->text() != state_.gstRateText()) rate_->setText(state_.gstRateText());
    if (roundOff_->text() != state_.roundOffText()) roundOff_->setText(state_.roundOffText());
    using F = BuyAssetState::Field;
    baCaptionText(amountLabel_, uiText("buyasset_amount_excl_gst_label"), state_.fieldNote(F::amount));
    baCaptionText(rateLabel_, uiText("buyasset_gst_rate_label") + QStringLiteral(" %"),
                  state_.fieldNote(F::gstRate));
    baCaptionText(roundOffLabel_, uiText("buyasset_round_off_label"), state_.fieldNote(F::roundOff));
    gstChoice(state_.gstType())->setChecked(true);
    const bool withGst = state_.gstType() != BuyAssetState::GstType::none;
    rateLabel_->setVisible(withGst);
    rate_->setVisible(withGst);
    taxLine_->setText(state_.taxLine());
    taxLine_->setVisible(withGst);
    sideChoice(state_.creditSide())->setChecked(true);
    const bool party = state_.creditSide() == BuyAssetState::CreditSide::party;
    creditLabel_->setText(uiText(party ? "buyasset_select_party" : "buyasset_select_bankcash"));
    newParty_->setVisible(party);
    total_->setText(state_.grandTotalText());
    saveButton_->present(uiText("buyasset_save_button"), false, !state_.saving(), state_.saving());
    if (state_.noticeSerial() != shownNotice_) {
        shownNotice_ = state_.noticeSerial();
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(state_.notice(),
                      state_.noticeIsError() ? NoticeBar::Tone::error : NoticeBar::Tone::success);
    }
}

QCoro::Task<> BuyAssetScreen::save() {
    if (state_.saving()) co_return;
    if (const auto error = state_.validate()) {
        QWidget* field = static_cast<QWidget*>(credit_);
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
        field->setFocus(Qt::OtherFocusReason);
        if (NoticeBar* bar = NoticeBar::of(this)) bar->post(error->message, NoticeBar::Tone::error);
        co_return;
    }
    QPointer<BuyAssetScreen> self(this);
    // The button is disabled while saving: the page keeps the focus meanwhile.
    setFocus(Qt::OtherFocusReason);
    QCoro::Task<bool> saving = state_.save();
    const bool saved = co_await saving;
    if (!self) co_return;
    if (saved) {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(true);
    } else {
        saveButton_->button()->setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<> BuyAssetScreen::pickDate() {
    QPointer<BuyAssetScreen> self(this);
    QCoro::Task<std::optional<QDate>> picking =
        voucher_form::pickDate(this, state_.purchaseDate().date(), uiText("buyasset_purchase_date_label"),
                               QDate(2000, 1, 1), Clock::today());
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!self) co_return;
    if (chosen) state_.setPurchaseDay(*chosen);
    date_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> BuyAssetScreen::addAccount() {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    QPointer<BuyAssetScreen> self(this);
    QCoro::Task<QVariant> adding = nav->pushAndWait(new AddAccountScreen(companyId_));
    const QVariant result = co_await adding;
    if (!self) co_return;
    if (result.toBool()) {
        QCoro::Task<> reading = state_.load();
        co_await reading;
    }
}

void BuyAssetScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void BuyAssetScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void BuyAssetScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (qobject_cast<NavigatorStack*>(parentWidget()) && !focusWidget()) asset_->setFocus();
}

}  // namespace orvanta
