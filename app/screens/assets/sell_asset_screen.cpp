#include "screens/assets/sell_asset_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "utils/clock.h"
#include "vouchers/common/voucher_form_parts.h"
#include "navigation/app_bar.h"
#include "widgets/circular_progress_indicator.h"
#include "widgets/notice_bar.h"
#include "widgets/page_background.h"

namespace orvanta {

namespace {

QLabel* saCaption(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

QComboBox* saCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumHeight(34);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

void saFill(QComboBox* box, const std::vector<QVariantMap>& rows, int selected) {
    box->clear();
    for (const QVariantMap& r : rows) box->addItem(r.value(QStringLiteral("name_en")).toString());
    box->setCurrentIndex(selected);
}

}  // namespace

SellAssetScreen::SellAssetScreen(QString companyId, QWidget* parent)
    : QWidget(parent), companyId_(companyId), state_(std::move(companyId)) {
    setObjectName(QStringLiteral("sellAssetScreen"));
    setFocusPolicy(Qt::StrongFocus);
    fillWithPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("sellasset_title"), AppScreen::welcome,
                      AppBar::Leading::backArrow, this);
    outer->addWidget(bar_);
    progress_ = new CircularProgressIndicator(36, this);
    outer->addWidget(progress_, 0, Qt::AlignCenter);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("sellNoAssets"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    outer->addWidget(empty_, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    form_ = scroll;
    auto* body = new QWidget(scroll);
    fillWithPageBackground(body);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 20, 32, 20);
    column->setSpacing(8);

    assetLabel_ = saCaption(body);
    column->addWidget(assetLabel_);
    asset_ = saCombo(body, "sellAsset");
    column->addWidget(asset_);
    bookValue_ = new QLabel(body);
    bookValue_->setObjectName(QStringLiteral("sellBookValue"));
    column->addWidget(bookValue_);
    dateLabel_ = saCaption(body);
    column->addWidget(dateLabel_);
    date_ = new QPushButton(body);
    date_->setObjectName(QStringLiteral("sellDate"));
    date_->setMinimumHeight(34);
    date_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    date_->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
    column->addWidget(date_);
    valueLabel_ = saCaption(body);
    column->addWidget(valueLabel_);
    value_ = new QLineEdit(body);
    value_->setObjectName(QStringLiteral("sellValue"));
    value_->setMinimumHeight(42);
    column->addWidget(value_);
    accountLabel_ = saCaption(body);
    column->addWidget(accountLabel_);
    account_ = saCombo(body, "sellAccount");
    column->addWidget(account_);
    narrationLabel_ = saCaption(body);
    column->addWidget(narrationLabel_);
    narration_ = new QPlainTextEdit(body);
    narration_->setObjectName(QStringLiteral("sellNarration"));
    narration_->setTabChangesFocus(true);
    narration_->setFixedHeight(56);
    column->addWidget(narration_);
    note_ = new QLabel(body);
    note_->setWordWrap(true);
    note_->setStyleSheet(
        QStringLiteral("background: #FFF8E1; border: 1px solid #FFE082; border-radius: 6px; "
                       "padding: 10px;"));
    column->addWidget(note_);
    saveButton_ = new voucher_form::ActionButton(body);
    column->addWidget(saveButton_);
    column->addStretch(1);

    connect(asset_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) state_.selectAsset(i);
    });
    connect(account_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) state_.selectAccount(i);
    });
    connect(value_, &QLineEdit::textEdited, this, [this](const QString& t) { state_.setSaleValueText(t); });
    connect(narration_, &QPlainTextEdit::textChanged, this,
            [this] { state_.setNarration(narration_->toPlainText()); });
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(saveButton_->button(), &QPushButton::clicked, this, [this] { save(); });
    connect(&state_, &SellAssetState::changed, this, &SellAssetScreen::redraw);
    retranslate();
    state_.load();
}

QPushButton* SellAssetScreen::saveButton() const { return saveButton_->button(); }

void SellAssetScreen::retranslate() {
    empty_->setText(uiText("sellasset_no_active_assets"));
    assetLabel_->setText(uiText("sellasset_select_asset_label"));
    dateLabel_->setText(uiText("sellasset_disposal_date_label"));
    valueLabel_->setText(uiText("sellasset_sale_value_label"));
    accountLabel_->setText(uiText("sellasset_received_in_label"));
    narrationLabel_->setText(uiText("sellasset_narration_label"));
    note_->setText(uiText("sellasset_no_depreciation_note"));
    redraw();
}

void SellAssetScreen::redraw() {
    const bool loading = state_.loading();
    const bool hasAssets = !state_.assets().empty();
    progress_->setVisible(loading);
    empty_->setVisible(!loading && !hasAssets);
    form_->setVisible(!loading && hasAssets);
    filling_ = true;
    if (asset_->count() != static_cast<int>(state_.assets().size()))
        saFill(asset_, state_.assets(), state_.selectedAsset());
    if (account_->count() != static_cast<int>(state_.bankCash().size()))
        saFill(account_, state_.bankCash(), state_.selectedAccount());
    asset_->setCurrentIndex(state_.selectedAsset());
    account_->setCurrentIndex(state_.selectedAccount());
    filling_ = false;
    bookValue_->setText(state_.bookValueLine());
    bookValue_->setVisible(state_.selectedAsset() >= 0);
    date_->setText(voucher_form::shownDate(state_.disposalDate().date()));
    saveButton_->present(uiText("sellasset_save_button"), false, !state_.saving(), state_.saving());
    if (state_.noticeSerial() != shownNotice_) {
        shownNotice_ = state_.noticeSerial();
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(state_.notice(),
                      state_.noticeIsError() ? NoticeBar::Tone::error : NoticeBar::Tone::success);
    }
}

QCoro::Task<> SellAssetScreen::save() {
    if (state_.saving()) co_return;
    if (const auto error = state_.validate()) {
        QWidget* field = error->field == SellAssetState::Field::asset       ? static_cast<QWidget*>(asset_)
                         : error->field == SellAssetState::Field::saleValue ? static_cast<QWidget*>(value_)
                                                                            : static_cast<QWidget*>(account_);
        field->setFocus(Qt::OtherFocusReason);
        if (NoticeBar* bar = NoticeBar::of(this)) bar->post(error->message, NoticeBar::Tone::error);
        co_return;
    }
    QPointer<SellAssetScreen> self(this);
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

QCoro::Task<> SellAssetScreen::pickDate() {
    QPointer<SellAssetScreen> self(this);
    QCoro::Task<std::optional<QDate>> picking = voucher_form::pickDate(
        this, state_.disposalDate().date(), uiText("sellasset_disposal_date_label"),
        QDate(2000, 1, 1), Clock::today());
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!self) co_return;
    if (chosen) state_.setDisposalDay(*chosen);
    date_->setFocus(Qt::OtherFocusReason);
}

void SellAssetScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void SellAssetScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SellAssetScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (qobject_cast<NavigatorStack*>(parentWidget()) && !focusWidget()) asset_->setFocus();
}

}  // namespace orvanta
