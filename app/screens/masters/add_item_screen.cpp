/*
 * Builds the form on which an item is added or edited, and keeps it in step with a state object
 * that holds the values. What the user types goes from a field to state_; the state answers with
 * its changed signal, and refresh() copies its values back into the widgets. The HSN and GST rate
 * widgets are built only when the state says GST applies. Arrow, Enter and Escape keys in the HSN
 * and unit fields are caught by eventFilter(), which drives the suggestion lists below them. A
 * long press on the page lists the existing items, from which one can be edited or deleted.
 */
#include "screens/masters/add_item_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "services/tax/gst/gst_rates.h"
#include "theme/control_styles.h"
#include "utils/text/typed_figure.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/duplicate_name_guard.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

namespace {

QLabel* caption(const char* key, QWidget* parent) {
    auto* l = new QLabel(uiText(key), parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Starts hidden, so that the layout gives it no room until there is a message to show.
QLabel* errorLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #B91C1C; font-size: 11px;"));
    l->hide();
    return l;
}

// Takes the key of a message, not the message itself. Without a key the label is hidden and its
// old text stays in it unseen.
void showError(QLabel* label, const std::optional<QString>& key) {
    label->setVisible(key.has_value());
    if (key) label->setText(AppStrings::of(*key));
}

// Digits (the Devanagari and Gurmukhi ones too) with at most one decimal point, no sign.
QValidator* priceValidator(QObject* parent) {
    // The pattern lets through "12", "12.", ".5" and also an empty field or a lone point, so text
    // that passes is not yet sure to be a number. For "1.2.3" or "-5" no match is possible, and
    // the field refuses the key that would make it so.
    const QString digits = QLatin1Char('[') + typedDigitRange() + QLatin1Char(']');
    return new QRegularExpressionValidator(
        QRegularExpression(QLatin1Char('^') + digits + QStringLiteral("*\\.?") + digits +
                           QStringLiteral("*$")),
        parent);
}

QLineEdit* priceField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(QStringLiteral("0.00"));
    // A line edit does not own its validator; having the field as parent makes the validator go
    // away with it.
    e->setValidator(priceValidator(e));
    return e;
}

constexpr int kOptionListHeight = 240;

QListWidget* optionList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    // A list that took the focus on a click would send FocusOut to its field, and eventFilter()
    // would hide the list before the click had chosen a row.
    list->setFocusPolicy(Qt::NoFocus);
    list->setMaximumHeight(kOptionListHeight);
    // A long description is cut with an ellipsis at the list's edge, not scrolled sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    list->hide();
    return list;
}

// Makes the list as tall as its rows, up to 240 pixels: in the scrolling form a list is given
// only its minimum height, which the toolkit makes a sliver.
void fitOptionRows(QListWidget* list) {
    // Style sheets and fonts must be applied before the frame and rows are measured, or the height
    // would be worked out from the wrong sizes.
    list->ensurePolished();
    // Counts the top and bottom frame, then adds rows until the limit is reached, so a long list
    // is not measured to its end. With a frame of 1 and rows of 20, three rows give 62; with fifty
    // rows the loop stops after twelve at 242, which is cut to 240.
    int height = 2 * list->frameWidth();
    for (int row = 0; row < list->count() && height < kOptionListHeight; ++row)
        height += list->sizeHintForRow(row);
    list->setFixedHeight(std::min(height, kOptionListHeight));
}

// Moves the highlight of `list` by `step`, within its rows.
void moveHighlight(QListWidget* list, int step) {
    if (list->count() == 0) return;
    // With nothing highlighted currentRow() is -1, so a step down gives 0 and a step up gives -2,
    // which is raised to 0: either key starts at the first row. At the ends the highlight stays
    // put and does not wrap round.
    const int row = qBound(0, list->currentRow() + step, list->count() - 1);
    list->setCurrentRow(row);
    list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtCenter);
}

// How long the mouse button must be held before the list of existing items opens.
constexpr int kLongPressMs = 600;

}  // namespace

AddItemScreen::AddItemScreen(ItemBillSources sources, QString companyId, QString initialName,
                             OnSaved onSaved, std::optional<QString> item, QWidget* parent)
    : QWidget(parent),
      companyId_(std::move(companyId)),
      initialName_(std::move(initialName)),
      item_(std::move(item)) {
    setObjectName(QStringLiteral("addItemScreen"));
    fillWithPageBackground(this);
    // The members are passed here, not the parameters of like name, which were moved from in the
    // initialiser list. The state comes before the widgets because it decides which of them are
    // built.
    state_ = new AddItemScreenState(std::move(sources), companyId_, initialName_,
                                    std::move(onSaved), item_, this);
    // Asked once, while building. Without GST the HSN and rate widgets are never made, which is
    // why refresh() and eventFilter() test those pointers before using them.
    const bool gst = state_->gstApplies();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("additem_title"), AppScreen::welcome,
                               AppBar::Leading::backArrow, this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("addItemBody"));
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    root->addWidget(scroll, 1);

    column->addWidget(caption("additem_name_label", body));
    name_ = new CustomRequiredField(uiText("additem_name_hint"), uiText("additem_name_error"), {},
                                    std::nullopt, body);
    name_->lineEdit()->setObjectName(QStringLiteral("itemName"));
    name_->setText(initialName_);
    column->addWidget(name_);
    // textEdited is sent for the user's own typing and not for setText(), so the setText() below,
    // and those in refresh(), do not call this handler again.
    connect(name_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // What the user types is title-cased, the cursor kept where it was.
        const QString cased = AddItemScreenState::titleCase(text);
        if (cased != text) {
            const int cursor = name_->lineEdit()->cursorPosition();
            name_->lineEdit()->setText(cased);
            name_->lineEdit()->setCursorPosition(cursor);
        }
        // The state must get the cased text too; otherwise the next refresh() would find a
        // difference and put the older name back in the field.
        state_->name = cased;
    });
    nameGuard_ = new DuplicateNameGuard(
        name_->lineEdit(),
        [this]() -> QCoro::Task<QStringList> {
            // Gathers the names to compare against, leaving out the item being edited, whose own
            // name would otherwise count as a duplicate. If the items can't be read the list stays
            // empty.
            QStringList names;
            const auto rows = co_await state_->existingItems();
            if (rows)
                for (const auto& row : *rows)
                    if (!state_->editedId() ||
                        row.value(QStringLiteral("id")).toString() != *state_->editedId())
                        names.append(row.value(QStringLiteral("item_name")).toString());
            co_return names;
        },
        [this]() {
            name_->setErrorText(nameGuard_->duplicate()
                                    ? std::optional<QString>(uiText("additem_duplicate_name"))
                                    : std::nullopt);
        },
        this);
    // The callback above reads nameGuard_, so the guard is attached only after that pointer has
    // been set.
    nameGuard_->attach();

    if (gst) {
        column->addWidget(caption("additem_hsn_label", body));
        auto* hsnRow = new QHBoxLayout();
        hsn_ = new QLineEdit(body);
        hsn_->setObjectName(QStringLiteral("itemHsn"));
        hsn_->setPlaceholderText(uiText("additem_hsn_search_hint"));
        // Lets eventFilter() see the keys and focus changes of this field before the field handles
        // them.
        hsn_->installEventFilter(this);
        hsnRow->addWidget(hsn_, 1);
        hsnCheck_ = new QLabel(QStringLiteral("✓"), body);
        hsnCheck_->setStyleSheet(QStringLiteral("color: #0D9488; font-weight: bold;"));
        hsnRow->addWidget(hsnCheck_);
        column->addLayout(hsnRow);
        hsnList_ = optionList(body, "itemHsnOptions");
        column->addWidget(hsnList_);
        hsnError_ = errorLabel(body);
        column->addWidget(hsnError_);
        auto* hint = new QLabel(uiText("additem_hsn_smart_search_hint"), body);
        hint->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 11px;")));
        column->addWidget(hint);
        // The state hears of the new text first, then the lookup starts. The lookup is not
        // awaited: it goes on by itself and fills the list when its answer comes.
        connect(hsn_, &QLineEdit::textEdited, this, [this](const QString& text) {
            state_->hsnTextChanged(text);
            updateHsnOptions(text);
        });
        connect(hsnList_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { pickHsn(hsnList_->row(item)); });
    }

    column->addWidget(caption("additem_unit_label", body));
    unit_ = new QLineEdit(body);
    unit_->setObjectName(QStringLiteral("itemUnit"));
    unit_->setPlaceholderText(uiText("additem_select_unit_hint"));
    unit_->installEventFilter(this);
    column->addWidget(unit_);
    unitList_ = optionList(body, "itemUnitOptions");
    unitList_->setMaximumWidth(260);
    column->addWidget(unitList_);
    unitError_ = errorLabel(body);
    column->addWidget(unitError_);
    connect(unit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Read before the text is replaced, because setText() puts the cursor at the end and
        // typing in the middle of a unit would then jump.
        const int cursor = unit_->cursorPosition();
        state_->unitTyped(text);
        // Shows the state's form of the unit, which need not be the text exactly as typed.
        unit_->setText(state_->unitText);
        unit_->setCursorPosition(cursor);
        updateUnitOptions();
    });
    connect(unitList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pickUnit(unitList_->row(item)); });

    auto* prices = new QHBoxLayout();
    prices->setSpacing(12);
    // The first pass builds the purchase price and the second the selling price. The conditional
    // assignments at the end of the loop choose which pair of members receives the new field and
    // its note.
    for (int i = 0; i < 2; ++i) {
        auto* box = new QVBoxLayout();
        box->addWidget(
            caption(i == 0 ? "additem_purchase_price_label" : "additem_selling_price_label", body));
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(QStringLiteral("₹  "), body));
        QLineEdit* field = priceField(body, i == 0 ? "itemPurchasePrice" : "itemSellingPrice");
        row->addWidget(field, 1);
        box->addLayout(row);
        QLabel* note = errorLabel(body);
        note->setObjectName(
            QString::fromLatin1(i == 0 ? "itemPurchasePriceNote" : "itemSellingPriceNote"));
        box->addWidget(note);
        prices->addLayout(box, 1);
        (i == 0 ? purchase_ : selling_) = field;
        (i == 0 ? purchaseNote_ : sellingNote_) = note;
    }
    column->addLayout(prices);
    // The purchase price is written straight into the state, with no method that could signal a
    // change, so refresh() is called by hand to bring the note under the field up to date.
    connect(purchase_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_->purchasePrice = text;
        refresh();
    });
    connect(selling_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_->sellingPriceChanged(text);
        refresh();
    });

    if (gst) {
        auto* rateCaption = new QHBoxLayout();
        rateCaption->addWidget(caption("additem_gst_rate_label", body));
        autoBadge_ = new QLabel(QStringLiteral("✓ ") + uiText("additem_auto_badge"), body);
        autoBadge_->setObjectName(QStringLiteral("itemAutoBadge"));
        autoBadge_->setStyleSheet(QStringLiteral(
            "background: #CCFBF1; color: #0F766E; border-radius: 6px; padding: 1px 6px;"
            " font-size: 11px;"));
        rateCaption->addWidget(autoBadge_);
        rateCaption->addStretch(1);
        column->addLayout(rateCaption);
        gstRate_ = new QLineEdit(body);
        gstRate_->setObjectName(QStringLiteral("itemGstRate"));
        gstRate_->setFixedWidth(160);
        gstRate_->setPlaceholderText(QStringLiteral("GST %"));
        // Shares the price rule: digits with at most one decimal point. It sets no upper limit on
        // the rate.
        gstRate_->setValidator(priceValidator(gstRate_));
        column->addWidget(gstRate_);
        gstError_ = errorLabel(body);
        column->addWidget(gstError_);
        auto* rates = new QLabel(uiText("additem_gst_standard_rates_hint"), body);
        rates->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 11px;")));
        column->addWidget(rates);
        connect(gstRate_, &QLineEdit::textEdited, this,
                [this](const QString& text) { state_->gstRateEdited(text); });
    }
    column->addStretch(1);

    auto* bottom = new QVBoxLayout();
    bottom->setContentsMargins(16, 8, 16, 8);
    save_ = new QPushButton(uiText("additem_save_button"), this);
    save_->setObjectName(QStringLiteral("itemSave"));
    save_->setMinimumHeight(44);
    save_->setStyleSheet(QStringLiteral(
        "#itemSave { background: #2563EB; color: white; font-weight: bold; border-radius: 8px; }"));
    bottom->addWidget(save_);
    auto* footer = new QLabel(QStringLiteral("Prepared by Orvanta, Powered By Tavinor"), this);
    footer->setAlignment(Qt::AlignCenter);
    footer->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 11px;")));
    bottom->addWidget(footer);
    root->addLayout(bottom);
    connect(save_, &QPushButton::clicked, this, &AddItemScreen::runSave);

    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this]() { showExistingItems(); });
    // Presses on the scrolling part of the form are watched through the body; mousePressEvent()
    // covers those that reach the screen itself. Either way a release before the timer runs out
    // cancels the long press.
    body->installEventFilter(this);

    connect(state_, &AddItemScreenState::changed, this, &AddItemScreen::refresh);
    connect(state_, &AddItemScreenState::notice, this,
            [this](const QString& text, AddItemScreenState::Tone tone) {
                // Without a notice bar to be found, the message is dropped.
                if (NoticeBar* bar = NoticeBar::of(this))
                    bar->post(text, tone == AddItemScreenState::Tone::error ? NoticeBar::Tone::error
                                    : tone == AddItemScreenState::Tone::success
                                        ? NoticeBar::Tone::success
                                        : NoticeBar::Tone::plain);
            });
    connect(state_, &AddItemScreenState::focusName, this,
            [this]() { name_->lineEdit()->setFocus(); });
    connect(state_, &AddItemScreenState::focusPrice, this,
            [this](bool selling) { (selling ? selling_ : purchase_)->setFocus(); });
    // The state decides when the screen is done, and its result is handed to the navigator as the
    // screen is popped. With no navigator around, nothing closes.
    connect(state_, &AddItemScreenState::closeWith, this, [this](bool result) {
        if (auto* nav = NavigatorStack::of(this)) nav->pop(result);
    });
    // Fills the widgets from the state as it stands. openForEdit() comes last, when the widgets
    // and connections exist, so that whatever it signals reaches this screen.
    refresh();
    state_->openForEdit();
}

AddItemScreen::~AddItemScreen() {
    // This runs before the base class deletes the child widgets, so the guard is shut down while
    // the name field it was given still exists.
    nameGuard_->dispose();
}

// Copies state to widgets, never the other way. Each text is compared first, since setting the
// same text again would throw the cursor to the end while the user is typing.
void AddItemScreen::refresh() {
    if (name_->text() != state_->name) name_->setText(state_->name);
    if (hsn_ && hsn_->text() != state_->hsnText) hsn_->setText(state_->hsnText);
    if (hsnCheck_) hsnCheck_->setVisible(state_->selectedHsn().has_value());
    if (unit_->text() != state_->unitText) unit_->setText(state_->unitText);
    if (purchase_->text() != state_->purchasePrice) purchase_->setText(state_->purchasePrice);
    if (selling_->text() != state_->sellingPrice) selling_->setText(state_->sellingPrice);
    if (gstRate_ && gstRate_->text() != state_->gstRate) gstRate_->setText(state_->gstRate);
    if (autoBadge_) autoBadge_->setVisible(state_->rateAutoFilled());
    // A price too large says so under its field as soon as it is typed.
    for (const auto& [note, text] : {std::pair{purchaseNote_, state_->purchasePrice},
                                     std::pair{sellingNote_, state_->sellingPrice}}) {
        const QString shown = AddItemScreenState::priceNote(text);
        note->setText(shown);
        note->setVisible(!shown.isEmpty());
    }
    // Until the first Save the form shows no complaints about fields not yet reached. From then on
    // these messages are worked out afresh at each refresh, so they go away as the fields are put
    // right.
    if (validated_) {
        if (hsnError_) showError(hsnError_, state_->hsnMessage());
        showError(unitError_, state_->unitMessage());
        if (gstError_) showError(gstError_, state_->gstRateMessage());
    }
}

// The text is taken by value because the function is suspended while it waits, and a reference to
// the signal's argument would no longer be valid afterwards.
QCoro::Task<> AddItemScreen::updateHsnOptions(QString text) {
    QPointer<AddItemScreen> self(this);
    auto options = co_await state_->hsnOptions(text);
    // The screen may be gone by now, so self is tested before any member is touched. An answer to
    // older text is dropped: if "84" was looked up and the field now reads "847", showing its
    // options would be wrong, even if it came in last.
    if (!self || hsn_->text() != text) co_return;
    // Kept in the same order as the rows added below, because pickHsn() uses the row number as an
    // index into it.
    hsnOptions_ = std::move(options);
    hsnList_->clear();
    for (const auto& o : hsnOptions_) {
        QString line = o.description + QStringLiteral("\nHSN: ") + o.code;
        if (o.gstRate)
            line += QStringLiteral(" · GST ") + GstRates::text(*o.gstRate) + QStringLiteral("%");
        hsnList_->addItem(line);
    }
    fitOptionRows(hsnList_);
    // Suggestions that arrive after the focus left the field stay hidden. The window's focus
    // child is asked, not hasFocus: a window not yet active keeps its field's focus all the same.
    hsnList_->setVisible(!hsnOptions_.empty() && hsn_->window()->focusWidget() == hsn_);
}

// Unlike the HSN lookup this needs no waiting, so the list is up to date on return. Clearing it
// also drops the highlight, and the next arrow key starts at the first row.
void AddItemScreen::updateUnitOptions() {
    unitList_->clear();
    unitList_->addItems(state_->unitOptions(unit_->text()));
    fitOptionRows(unitList_);
    unitList_->setVisible(unit_->hasFocus() && unitList_->count() > 0);
}

void AddItemScreen::pickHsn(int row) {
    // Guards against -1, which the list gives when it has no such row, and against a row beyond
    // the stored options.
    if (row < 0 || row >= static_cast<int>(hsnOptions_.size())) return;
    state_->selectHsn(hsnOptions_[std::size_t(row)]);
    hsnList_->hide();
}

void AddItemScreen::pickUnit(int row) {
    if (row < 0 || row >= unitList_->count()) return;
    state_->chooseUnit(unitList_->item(row)->text());
    unitList_->hide();
}

// Returning true keeps the event from the field. Keys are taken only when they mean something to
// the list; the rest go on to the field as usual.
bool AddItemScreen::eventFilter(QObject* watched, QEvent* event) {
    const bool isHsn = hsn_ && watched == hsn_;
    const bool isUnit = watched == unit_;
    if ((isHsn || isUnit) && event->type() == QEvent::KeyPress) {
        QListWidget* list = isHsn ? hsnList_ : unitList_;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Down or Up on a closed unit list fills it first. The HSN list can't be refilled at
            // once, so it opens again with its last results, or stays hidden if it has none.
            if (isUnit && !list->isVisible()) updateUnitOptions();
            list->setVisible(list->count() > 0);
            moveHighlight(list, key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // Enter picks a row only when the list is open and one is highlighted; otherwise the key
        // goes on to the field.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list->isVisible() &&
            list->currentRow() >= 0) {
            isHsn ? pickHsn(list->currentRow()) : pickUnit(list->currentRow());
            return true;
        }
        // The first Escape closes just the list. With the list already closed the key is passed
        // on.
        if (key == Qt::Key_Escape && list->isVisible()) {
            list->hide();
            return true;
        }
    }
    // The focus has already moved when FocusIn arrives, so the hasFocus() test in
    // updateUnitOptions() holds and the list opens before anything is typed.
    if (isUnit && event->type() == QEvent::FocusIn) updateUnitOptions();
    if (isUnit && event->type() == QEvent::FocusOut) unitList_->hide();
    if (isHsn && event->type() == QEvent::FocusOut) hsnList_->hide();
    // The body is known by its object name because no member points to it; changing the name in
    // the constructor alone would stop the long press there.
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == u"addItemBody")
        longPress_->start();
    if (event->type() == QEvent::MouseButtonRelease) longPress_->stop();
    return QWidget::eventFilter(watched, event);
}

void AddItemScreen::mousePressEvent(QMouseEvent* event) {
    longPress_->start();
    QWidget::mousePressEvent(event);
}

void AddItemScreen::mouseReleaseEvent(QMouseEvent* event) {
    longPress_->stop();
    QWidget::mouseReleaseEvent(event);
}

void AddItemScreen::runSave() {
    // Must be set before refresh(), which shows the HSN, unit and rate messages only once this is
    // true. The checks here do not hold back save(), which is called whatever they find.
    validated_ = true;
    name_->validate();
    refresh();
    state_->save();
}

QCoro::Task<> AddItemScreen::showExistingItems() {
    QPointer<AddItemScreen> self(this);
    const auto rows = co_await state_->existingItems();
    // A failed read opens nothing, while a successful read with no items still opens the sheet,
    // with a line saying so.
    if (!self || !rows) co_return;
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("itemListSheet"));
    sheet->setWindowTitle(uiText("additem_item_list_title"));
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(caption("additem_item_list_title", sheet));
    auto* list = new QListWidget(sheet);
    list->setObjectName(QStringLiteral("itemList"));
    if (rows->empty()) column->addWidget(new QLabel(uiText("additem_no_items"), sheet));
    const bool gst = state_->gstApplies();
    for (const QVariantMap& row : *rows) {
        QString line = row.value(QStringLiteral("item_name")).toString() + QStringLiteral("    ₹") +
                       AddItemScreenState::storedText(row.value(QStringLiteral("selling_price")),
                                                      QStringLiteral("0.0"));
        if (gst)
            line += QStringLiteral("\nHSN: ") + row.value(QStringLiteral("hsn_code")).toString() +
                    QStringLiteral(" | GST: ") +
                    AddItemScreenState::storedText(row.value(QStringLiteral("gst_rate")),
                                                   QStringLiteral("0")) +
                    QStringLiteral("%");
        list->addItem(line);
    }
    if (!rows->empty()) column->addWidget(list);
    // The rows belong to this coroutine, which ends as soon as the sheet is open, so the click
    // handler needs its own copy. It has the order of the list, and a row number finds its item.
    const std::vector<QVariantMap> items = *rows;
    connect(list, &QListWidget::itemClicked, sheet,
            [this, sheet, list, items](QListWidgetItem* it) {
                const int row = list->row(it);
                // Closing the sheet only schedules its deletion, so the handler and its copy of
                // the items are still there for the call to itemActions() below.
                sheet->accept();
                if (row >= 0 && row < static_cast<int>(items.size()))
                    itemActions(items[std::size_t(row)]);
            });
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // Returns at once instead of waiting for the sheet to close; the rest happens in the click
    // handler.
    sheet->open();
}

// The dialogs are followed through their signals, not awaited: a screen closed while one is
// open takes it along, and nothing is left waiting for it.
void AddItemScreen::itemActions(const QVariantMap& row) {
    auto* box = new QMessageBox(this);
    box->setText(row.value(QStringLiteral("item_name")).toString());
    QPushButton* edit = box->addButton(uiText("additem_edit_item"), QMessageBox::AcceptRole);
    QPushButton* remove = box->addButton(uiText("additem_delete_item"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    // The row is captured by value because the caller's copy is gone by the time the user answers.
    connect(box, &QDialog::finished, this, [this, box, edit, remove, row](int) {
        QAbstractButton* chosen = box->clickedButton();
        // Deletion waits for the event loop, so the button pointers can still be compared below.
        box->deleteLater();
        if (chosen == edit) {
            state_->startEdit(row);
            return;
        }
        // Cancel, or closing the box in another way, ends here with nothing changed.
        if (chosen != remove) return;
        // The parent is the screen and not the first box, which is about to be deleted and would
        // take this one with it.
        auto* confirm = new QMessageBox(this);
        confirm->setWindowTitle(uiText("additem_confirm_delete_title"));
        confirm->setText(uiText("additem_confirm_delete_body"));
        confirm->addButton(uiText("no"), QMessageBox::RejectRole);
        QPushButton* yes = confirm->addButton(uiText("yes"), QMessageBox::DestructiveRole);
        yes->setStyleSheet(QStringLiteral("color: #B91C1C;"));
        connect(confirm, &QDialog::finished, this, [this, confirm, yes, row](int) {
            // Only the yes button deletes; any other way of closing the question leaves the item
            // alone.
            const bool sure = confirm->clickedButton() == yes;
            confirm->deleteLater();
            if (sure) state_->deleteItem(row.value(QStringLiteral("id")).toString());
        });
        confirm->open();
    });
    box->open();
}

}  // namespace orvanta
