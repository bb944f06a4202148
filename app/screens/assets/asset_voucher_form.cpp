/*
 * Lays out the page both asset vouchers share and moves data between its widgets and the
 * AssetVoucherState it owns. A kind's constructor adds its fields through the helpers here and
 * ends with start(), which needs addSave() to have run because _redraw draws the Save button
 * without a null check. From then on edits go into the state, and its changed signal leads back to
 * _redraw, which draws the widgets from the state. Saving and date picking are coroutines, so each
 * checks that the page still exists after its wait.
 */
#include "screens/assets/asset_voucher_form.h"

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
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "utils/clock.h"
#include "utils/figure_limits.h"
#include "vouchers/common/voucher_form_parts.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

namespace {

// What tells the two pages apart: their object names and texts.
struct FormTexts {
    // page, date and narration are object names used as they stand; dateLabel, narrationLabel and
    // save are keys that uiText looks up at each drawing, so they follow the language.
    const char* page;
    const char* title;
    const char* date;
    const char* dateLabel;
    const char* narration;
    const char* narrationLabel;
    const char* save;
};

FormTexts formTexts(AssetVoucherKind kind) {
    if (kind == AssetVoucherKind::buy)
        return {"buyAssetScreen", "buyasset_title",     "buyDate",
                "buyasset_purchase_date_label", "buyNarration", "buyasset_narration_label",
                "buyasset_save_button"};
    return {"sellAssetScreen", "sellasset_title",     "sellDate",
            "sellasset_disposal_date_label", "sellNarration", "sellasset_narration_label",
            "sellasset_save_button"};
}

}  // namespace

// state_ is filled before the body runs, which kind() relies on. The kind's own fields don't exist
// yet, so no virtual method may be called here; start() does that later.
AssetVoucherForm::AssetVoucherForm(std::unique_ptr<AssetVoucherState> state, QWidget* parent)
    : QWidget(parent), state_(std::move(state)) {
    const FormTexts texts = formTexts(kind());
    setObjectName(QString::fromLatin1(texts.page));
    // The page keeps the keys it is given but is no Tab stop: it draws no focus of its own.
    setFocusPolicy(Qt::ClickFocus);
    fillWithPageBackground(this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    bar_ = new AppBar(QString::fromLatin1(texts.title), AppScreen::welcome,
                      AppBar::Leading::backArrow, this);
    outer_->addWidget(bar_);
    progress_ = new CircularProgressIndicator(36, this);
    outer_->addWidget(progress_, 0, Qt::AlignCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer_->addWidget(scroll, 1);
    scroll_ = scroll;
    body_ = new QWidget(scroll);
    fillWithPageBackground(body_);
    scroll->setWidget(body_);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(32, 20, 32, 20);
    column_->setSpacing(8);
}

AssetVoucherForm::~AssetVoucherForm() = default;

QWidget* AssetVoucherForm::formArea() const { return scroll_; }

QPushButton* AssetVoucherForm::saveButton() const { return saveButton_->button(); }

QLabel* AssetVoucherForm::addPageNote(const char* name) {
    auto* note = new QLabel(this);
    note->setObjectName(QString::fromLatin1(name));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    // Inserting at the scroll area's index puts the note just above it, and a second note lands
    // below the first. The stretch of 1 equals the scroll area's.
    outer_->insertWidget(outer_->indexOf(scroll_), note, 1);
    return note;
}

QLabel* AssetVoucherForm::addCaption() {
    auto* label = new QLabel(body_);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column_->addWidget(label);
    return label;
}

// The box is returned without being placed, so the caller can put it in a row beside a button.
QComboBox* AssetVoucherForm::makeChoice(const char* name, std::function<void(int)> chosen) {
    auto* box = new QComboBox(body_);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumHeight(34);
    // The width comes from 24 characters, not from the longest name, so a long account name can't
    // widen the form.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    connect(box, &QComboBox::currentIndexChanged, this, [this, chosen = std::move(chosen)](int i) {
        // The signal also fires when code changes the index; filling_ keeps showChoices from being
        // reported as the user's choice.
        if (!filling_) chosen(i);
    });
    return box;
}

QLineEdit* AssetVoucherForm::makeFigure(const char* name) {
    auto* field = new QLineEdit(body_);
    field->setObjectName(QString::fromLatin1(name));
    field->setMinimumHeight(42);
    field->setMaxLength(figure_limits::kMaxLength);
    return field;
}

void AssetVoucherForm::addDate() {
    dateLabel_ = addCaption();
    date_ = new QPushButton(body_);
    date_->setObjectName(QString::fromLatin1(formTexts(kind()).date));
    date_->setMinimumHeight(34);
    date_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    date_->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
    column_->addWidget(date_);
    connect(date_, &QPushButton::clicked, this, [this] { _pickDate(); });
}

void AssetVoucherForm::addNarration() {
    narrationLabel_ = addCaption();
    narration_ = new QPlainTextEdit(body_);
    narration_->setObjectName(QString::fromLatin1(formTexts(kind()).narration));
    // Tab moves on to the next field instead of typing a tab character.
    narration_->setTabChangesFocus(true);
    narration_->setFixedHeight(56);
    column_->addWidget(narration_);
    // Narration flows one way, from the box to the state. setNarration emits nothing, so typing
    // here causes no redraw.
    connect(narration_, &QPlainTextEdit::textChanged, this,
            [this] { state_->setNarration(narration_->toPlainText()); });
}

void AssetVoucherForm::addSave() {
    saveButton_ = new voucher_form::ActionButton(body_);
    column_->addWidget(saveButton_);
    column_->addStretch(1);
    connect(saveButton_->button(), &QPushButton::clicked, this, [this] { save(); });
}

// Runs on every redraw, so the list is rebuilt only when the count or a name differs: a box
// holding A, B given rows A, B just gets its index set. Row i of the box is always row i of
// `rows`, which is what lets makeChoice pass on a bare index.
void AssetVoucherForm::showChoices(QComboBox* box, const std::vector<QVariantMap>& rows, int selected) {
    filling_ = true;
    bool same = box->count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i) == rows[static_cast<size_t>(i)].value(QStringLiteral("name_en")).toString();
    if (!same) {
        box->clear();
        for (const QVariantMap& r : rows) box->addItem(r.value(QStringLiteral("name_en")).toString());
    }
    // Needed after a rebuild too, as the first item added to an empty box becomes current by
    // itself; -1 leaves nothing selected.
    box->setCurrentIndex(selected);
    filling_ = false;
}

// Connects before loading because readInUnit emits changed at once, before it waits for anything.
// It reaches the kind's virtual methods, so all of the kind's widgets must exist by now.
void AssetVoucherForm::start() {
    connect(state_.get(), &AssetVoucherState::changed, this, &AssetVoucherForm::_redraw);
    _retranslate();
    state_->load();
}

void AssetVoucherForm::_retranslate() {
    const FormTexts texts = formTexts(kind());
    if (dateLabel_) dateLabel_->setText(uiText(texts.dateLabel));
    if (narrationLabel_) narrationLabel_->setText(uiText(texts.narrationLabel));
    translateFields();
    // Texts that depend on the state, such as the Save button's, are set only in the redraw.
    _redraw();
}

void AssetVoucherForm::_redraw() {
    progress_->setVisible(state_->loading());
    drawFields();
    if (date_) date_->setText(voucher_form::shownDate(state_->voucherDate().date()));
    saveButton_->present(uiText(formTexts(kind()).save), false, !state_->saving(), state_->saving());
    // The serial, not the text, tells a new notice: after the first post 1 differs from 0 and the
    // bar shows it, while later redraws find 1 equal to 1 and stay quiet. The same message posted
    // twice therefore shows twice.
    if (state_->noticeSerial() != shownNotice_) {
        shownNotice_ = state_->noticeSerial();
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(state_->notice(),
                      state_->noticeIsError() ? NoticeBar::Tone::error : NoticeBar::Tone::success);
    }
}

QCoro::Task<> AssetVoucherForm::save() {
    // F2 gets here even while the button is disabled, so a second save is stopped here.
    if (state_->saving()) co_return;
    if (const std::optional<WrongField> wrong = firstWrongField()) {
        wrong->field->setFocus(Qt::OtherFocusReason);
        if (NoticeBar* bar = NoticeBar::of(this)) bar->post(wrong->message, NoticeBar::Tone::error);
        co_return;
    }
    // The page can be destroyed during the wait, and the state with it; `self` then turns null and
    // no member may be touched.
    QPointer<AssetVoucherForm> self(this);
    // The button is disabled while saving: the page keeps the focus meanwhile.
    setFocus(Qt::OtherFocusReason);
    QCoro::Task<bool> saving = state_->save();
    const bool saved = co_await saving;
    if (!self) co_return;
    if (saved) {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop(true);
    } else {
        // The button can take the focus again because saveWith clears saving and emits changed
        // before it returns.
        saveButton_->button()->setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<> AssetVoucherForm::_pickDate() {
    QPointer<AssetVoucherForm> self(this);
    // Days from 1 January 2000 up to today are offered, so a voucher can't be picked into the
    // future.
    QCoro::Task<std::optional<QDate>> picking =
        voucher_form::pickDate(this, state_->voucherDate().date(),
                               uiText(formTexts(kind()).dateLabel), QDate(2000, 1, 1), Clock::today());
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!self) co_return;
    // A cancelled picker gives no value and leaves the date alone. Otherwise setVoucherDay emits
    // changed, which redraws the button's text.
    if (chosen) state_->setVoucherDay(*chosen);
    date_->setFocus(Qt::OtherFocusReason);
}

void AssetVoucherForm::keyPressEvent(QKeyEvent* event) {
    // Only a bare F2 saves; with Shift, Ctrl or Alt held it passes on like other keys.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void AssetVoucherForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

void AssetVoucherForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // focusWidget() remembers the field last focused inside the page, so the opening field is used
    // on the first showing and a return to the page keeps the user's place.
    if (qobject_cast<NavigatorStack*>(parentWidget()) && !focusWidget() && openingFocus_)
        openingFocus_->setFocus();
}

}  // namespace orvanta
