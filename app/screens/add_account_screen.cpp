/*
 * Runs the page on which a ledger account is created or edited, with dialogs for picking an
 * existing account, managing groups and splitting an opening balance. User edits are written into
 * AddAccountState, and the state's onChanged callback runs refresh(), which copies the state back
 * into the widgets and decides which rows are shown. Longer work runs in QCoro coroutines that
 * open dialogs through runDialog() and test a ScreenRef after waiting, before they touch the
 * screen again. The form has to be built before the callback is set and loading starts.
 */
#include "add_account_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "models/app_notifiers.h"
#include "screens/navigator_stack.h"
#include "widgets/first_error_focus.h"
#include "widgets/text_field_key_pass.h"
#include "services/master_data/tds_master_service.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "widgets/app_bar.h"
#include "widgets/brand_footer.h"
#include "widgets/custom_required_field.h"
#include "widgets/duplicate_name_guard.h"
#include "widgets/notice_bar.h"

namespace orvanta {

namespace {

// A function-local static is created on first use and shared by every instance of the screen in
// the process. While it is empty, refresh() keeps the verify button hidden and _verifyGstin() ends
// without calling it.
AddAccountScreen::GstinVerifier& verifier() {
    static AddAccountScreen::GstinVerifier v;
    return v;
}

// Shows `dialog` without a nested event loop and gives its result code.
QCoro::Task<int> runDialog(QDialog* dialog) {
    // The dialog is usually a child of the screen or of another dialog, so it can be destroyed
    // during the wait. The guard is read again after the wait: a dialog that no longer exists
    // counts as Rejected, so callers don't act on a result whose input fields are gone.
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return guard ? result : int(QDialog::Rejected);
}

// Fixed notation with two decimals, so 1234.5 gives 1234.50 and a large sum does not switch to an
// exponent. No thousands separators are added.
QString money2(double v) {
    return QString::number(v, 'f', 2);
}

// Day first with leading zeros: 1 April 2024 becomes 01-04-2024. The date editors use the same
// pattern, so a date reads alike in the picker and in the rows.
QString dmy(const QDate& d) {
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

// The small grey style is only a starting value. Callers may replace the whole style sheet, as is
// done for the half-rate warning and the PAN note, and must then repeat the font size because
// setStyleSheet() does not merge.
QLabel* note(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-size: 12px; color: #616161;"));
    return l;
}

// Sets the text only when it differs, keeping the cursor where it was.
void sync(QLineEdit* edit, const QString& text) {
    // Returning early matters because refresh() can run in the middle of typing. Setting equal
    // text again would still reset the selection and the undo history.
    if (edit->text() == text) return;
    const int cursor = edit->cursorPosition();
    // setText() emits textChanged but not textEdited, and the form's handlers listen to
    // textEdited, so a correction made here does not call them again. setText() also moves the
    // cursor to the end, which is why it is put back and capped: cursor 5 with a new text of 3
    // characters ends at 3.
    edit->setText(text);
    edit->setCursorPosition(std::min<int>(cursor, int(text.size())));
}

// The dialog is kept alive after closing so that a coroutine can still read its fields once
// runDialog() returns. In exchange, whoever opens a sheet has to call deleteLater() on it.
QDialog* sheet(QWidget* parent, const char* name, const QString& title) {
    auto* d = new QDialog(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(title);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    return d;
}

}  // namespace

// The screen as a coroutine sees it after an await: deleted, or closing (its open dialogs are
// being ended so that their coroutines finish), counts as gone.
class AddAccountScreen::ScreenRef {
  public:
    explicit ScreenRef(AddAccountScreen* screen) : p_(screen) {}
    // The pointer is tested first, since closing_ can be read only while the object exists. The
    // flag covers the time inside the destructor, when the QPointer is not yet cleared but the
    // screen must no longer be used.
    explicit operator bool() const { return p_ && !p_->closing_; }
    bool operator!() const { return !bool(*this); }

  private:
    QPointer<AddAccountScreen> p_;
};

// Replacing the verifier does not redraw a screen that is already open. Its verify button follows
// at the next refresh().
void AddAccountScreen::setGstinVerifier(GstinVerifier v) {
    verifier() = std::move(v);
}

AddAccountScreen::AddAccountScreen(QString companyId, QString initialName, OnSaved onSaved,
                                   std::optional<QString> accountCode, QWidget* parent)
    : QWidget(parent), initialName_(initialName), onSaved_(onSaved) {
    setObjectName(QStringLiteral("addAccountScreen"));
    // The initializer list has already copied initialName and onSaved into members, so the
    // parameters can be moved from here. The order counts: a member initialised from a moved-from
    // parameter would lose its value. The screen's own copy of onSaved is later tested to choose
    // how a save ends.
    state_ = std::make_unique<AddAccountState>(std::move(companyId), std::move(initialName),
                                               std::move(onSaved), std::move(accountCode));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("acc_add_account_appbar"), AppScreen::welcome,
                      AppBar::Leading::logo, this);
    root->addWidget(bar_);
    pages_ = new QStackedWidget(this);
    // The busy bar must be added first: refresh() shows page 0 while loading and page 1
    // afterwards, and buildForm() adds the form as page 1. A range from 0 to 0 makes Qt show an
    // endless busy animation instead of a percentage.
    auto* progress = new QProgressBar(pages_);
    progress->setObjectName(QStringLiteral("loadingIndicator"));
    progress->setRange(0, 0);
    pages_->addWidget(progress);
    buildForm();
    root->addWidget(pages_, 1);
    root->addWidget(new BrandFooter(this));

    // Both long-press timers work the same way: eventFilter() starts one when the mouse goes down
    // and stops it on release, so it fires only if the press lasts the full 600 ms. Being
    // single-shot, one press opens at most one sheet.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(600);
    connect(longPress_, &QTimer::timeout, this, [this] { _showExistingAccountsSheet(); });
    groupLongPress_ = new QTimer(this);
    groupLongPress_->setSingleShot(true);
    groupLongPress_->setInterval(600);
    connect(groupLongPress_, &QTimer::timeout, this, [this] { _openManageGroupsSheet(); });

    // The callback is set only now because refresh() touches widgets made in buildForm().
    // _startUp() comes last; its task is not awaited, so the constructor returns as soon as
    // loading has to wait, and the rest runs later from the event loop.
    state_->onChanged = [this] { refresh(); };
    retranslate();
    refresh();
    _startUp();
}

// The callback is cut first, so a state change during teardown cannot run refresh() on a screen
// that is half destroyed.
AddAccountScreen::~AddAccountScreen() {
    state_->onChanged = nullptr;
    // A dialog deleted with the screen would never report its end, leaving the coroutine that
    // awaits it suspended for good: end them first, with the screen counting as gone.
    closing_ = true;
    // findChildren() searches all levels, so a dialog opened over another dialog, such as the bill
    // entry over the bill breakdown, is ended too. Hidden dialogs have already reported their end
    // and are skipped.
    for (auto* d : findChildren<QDialog*>())
        if (d->isVisible()) d->reject();
    if (guard_) guard_->dispose();
}

// Completes at once when loading is already over. The flag has to be tested first because
// _startUp() emits loadFinished a single time, and a wait begun after that would not end.
QCoro::Task<> AddAccountScreen::loaded() {
    const ScreenRef self(this);
    if (!loaded_) co_await qCoro(this, &AddAccountScreen::loadFinished);
}

QCoro::Task<> AddAccountScreen::_startUp() {
    const ScreenRef self(this);
    const auto result = co_await state_->_initAndLoadData();
    if (!self) co_return;
    // The flag is set before the signal, so a caller of loaded() that arrives from now on does not
    // wait for a signal that has passed. The signal is sent before the notice below, so those
    // waiting for the load are not held until the user closes a dialog.
    loaded_ = true;
    refresh();
    Q_EMIT loadFinished();
    // A bank account of this kind is not edited here: the user gets an explanation and the screen
    // then closes with false, meaning nothing was saved. The duplicate-name guard is not loaded on
    // this path.
    if (result == AddAccountState::OpenResult::bankAccount) {
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Information, uiText("acc_primary_bank_account_title"),
                            uiText("acc_primary_bank_account_body"), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("primaryBankNotice"));
        box->addButton(uiText("ok"), QMessageBox::AcceptRole);
        co_await runDialog(box);
        if (box) box->deleteLater();
        if (self) closeWith(false);
        co_return;
    }
    // The guard takes its names from the state, so it is reloaded only after the accounts have
    // been read.
    if (guard_) co_await guard_->reload();
}

// The bar is looked up from the widget on each call. When none is found the text is dropped
// silently, so nothing that matters to the flow may depend on the user having seen it.
void AddAccountScreen::notice(const QString& text, bool isError) {
    if (auto* bar = NoticeBar::of(this))
        bar->post(text, isError ? NoticeBar::Tone::error : NoticeBar::Tone::success);
}

// Gives the result to the navigator: true after a save, false when the screen leaves without one.
// Without a navigator around the widget nothing happens and the screen stays open, so callers
// return after this call.
void AddAccountScreen::closeWith(bool result) {
    if (auto* nav = NavigatorStack::of(this)) nav->pop(result);
}

// The parent given here is provisional, as the layout that receives the field reparents it. The
// labelKey property is what lets retranslate() find the field and set its placeholder in the
// current language. A length of zero or less keeps Qt's own limit.
QLineEdit* AddAccountScreen::addLine(const char* name, const char* labelKey, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setProperty("labelKey", QString::fromLatin1(labelKey));
    return edit;
}

// Wraps a field with a caption above and a hidden error line below, and files both under the given
// name. That name is a contract: refresh() uses it to show or hide the row, and showFieldErrors()
// and focusFirstError() match it against the keys of the error map.
QWidget* AddAccountScreen::fieldRow(QWidget* field, const char* name, const char* labelKey) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("row_") + QString::fromLatin1(name));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(2);
    // A null key leaves the caption out, as for the name row, whose widget is given its own hint
    // text. A caption is created before the error label, an order on which the later search for
    // the payment terms caption relies.
    if (labelKey) {
        auto* label = new QLabel(box);
        label->setProperty("labelKey", QString::fromLatin1(labelKey));
        label->setStyleSheet(QStringLiteral("font-size: 12px; color: #37474F;"));
        v->addWidget(label);
    }
    v->addWidget(field);
    auto* error = new QLabel(box);
    error->setObjectName(QStringLiteral("err_") + QString::fromLatin1(name));
    error->setStyleSheet(QStringLiteral("color: #C62828; font-size: 12px;"));
    error->hide();
    v->addWidget(error);
    rows_[QString::fromLatin1(name)] = {box, error};
    return box;
}

// Builds the form from top to bottom and connects each control to the state. Most text handlers
// use textEdited, which reports typing but not setText(), so values written by refresh() are not
// sent back as if the user had entered them.
void AddAccountScreen::buildForm() {
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QStringLiteral("accountForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(24, 12, 24, 12);
    form->setSpacing(6);
    scroll->setWidget(body);
    // The filter sits on both the viewport and the body, so a long press is noticed on the form's
    // own area as well as on space the body does not cover. eventFilter() treats the two alike.
    scroll->viewport()->installEventFilter(this);
    body->installEventFilter(this);
    pages_->addWidget(scroll);
    auto& st = *state_;

    banner_ = new QLabel(body);
    banner_->setObjectName(QStringLiteral("diffBanner"));
    banner_->setStyleSheet(
        QStringLiteral("background: #FFF3E0; color: #BF360C; padding: 6px; border-radius: 4px;"));
    form->addWidget(banner_);

    name_ =
        new CustomRequiredField(uiText("acc_name_hint"), uiText("acc_name_required"), {}, std::nullopt, body);
    name_->lineEdit()->setObjectName(QStringLiteral("nameField"));
    name_->setText(st._nameController);
    // The typed text is changed to word capitals and stored in that form, so field and state agree
    // and the next refresh() finds nothing to correct. sync() keeps the cursor in place when a
    // letter in the middle was changed.
    connect(name_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capital = AddAccountState::wordCapitals(text);
        sync(name_->lineEdit(), capital);
        state_->_nameController = capital;
    });
    guard_ = new DuplicateNameGuard(
        name_->lineEdit(), [this]() { return state_->_otherAccountNames(); },
        [this] {
            // guard_ receives its value only after the DuplicateNameGuard constructor has
            // returned, so the callback tests the pointer before asking it for a verdict. Passing
            // nullopt clears an earlier duplicate message.
            name_->setErrorText(guard_ && guard_->duplicate()
                                    ? std::optional<QString>(uiText("acc_duplicate_name"))
                                    : std::nullopt);
        },
        this);
    form->addWidget(fieldRow(name_, "name"));

    // The group field with its type-ahead list.
    auto* groupBox = new QWidget(body);
    auto* gh = new QHBoxLayout(groupBox);
    gh->setContentsMargins(0, 0, 0, 0);
    group_ = addLine("groupField", "acc_group_label");
    group_->installEventFilter(this);
    manage_ = new QToolButton(groupBox);
    manage_->setObjectName(QStringLiteral("manageGroupsButton"));
    manage_->setText(QStringLiteral("⚙"));
    gh->addWidget(group_, 1);
    gh->addWidget(manage_);
    auto* groupCol = new QWidget(body);
    auto* gv = new QVBoxLayout(groupCol);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->addWidget(groupBox);
    groupList_ = new QListWidget(groupCol);
    groupList_->setObjectName(QStringLiteral("groupList"));
    groupList_->setMaximumSize(460, 280);
    // Without focus of its own, the list can be clicked while the cursor stays in the group field.
    // Typing and the arrow keys go on working through eventFilter().
    groupList_->setFocusPolicy(Qt::NoFocus);
    groupList_->hide();
    gv->addWidget(groupList_);
    auto* groupHelp = note(groupCol, "groupHelper");
    groupHelp->setProperty("labelKey", QStringLiteral("acc_group_helper"));
    gv->addWidget(groupHelp);
    form->addWidget(fieldRow(groupCol, "group", "acc_group_label"));
    // The state gets the text before the list is rebuilt. The list is shown only if something
    // matches, so an unknown name does not leave an empty box open under the field.
    connect(group_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_->setGroupText(text);
        refreshGroupList();
        groupList_->setVisible(groupList_->count() > 0);
    });
    // A click makes the item current and then takes the same path as the Enter key, so both ways
    // of choosing a group have the same effect.
    connect(groupList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        groupList_->setCurrentItem(item);
        pickHighlightedGroup();
    });
    connect(manage_, &QToolButton::clicked, this, [this] { _openManageGroupsSheet(); });

    // GSTIN row.
    auto* gstBox = new QWidget(body);
    auto* gsh = new QHBoxLayout(gstBox);
    gsh->setContentsMargins(0, 0, 0, 0);
    gstin_ = addLine("gstinField", "acc_gstin_label", 15);
    verify_ = new QPushButton(gstBox);
    verify_->setObjectName(QStringLiteral("verifyGstinButton"));
    gsh->addWidget(gstin_, 1);
    gsh->addWidget(verify_);
    auto* gstCol = new QWidget(body);
    auto* gsv = new QVBoxLayout(gstCol);
    gsv->setContentsMargins(0, 0, 0, 0);
    gsv->addWidget(gstBox);
    gstinNote_ = note(gstCol, "gstinNote");
    gsv->addWidget(gstinNote_);
    form->addWidget(fieldRow(gstCol, "gstin", "acc_gstin_label"));
    // Field and state both get the upper-case text, so validation sees what the user sees. The
    // limit of 15 characters is the length of a complete GSTIN.
    connect(gstin_, &QLineEdit::textEdited, this, [this](const QString& text) {
        sync(gstin_, text.toUpper());
        state_->setGstin(text.toUpper());
    });
    connect(verify_, &QPushButton::clicked, this, [this] { _verifyGstin(); });

    // Fixed-asset fields.
    category_ = new QComboBox(body);
    category_->setObjectName(QStringLiteral("assetCategory"));
    form->addWidget(fieldRow(category_, "assetCategory", "acc_asset_category_label"));
    assetType_ = new QComboBox(body);
    assetType_->setObjectName(QStringLiteral("assetType"));
    auto* typeCol = new QWidget(body);
    auto* tv = new QVBoxLayout(typeCol);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->addWidget(assetType_);
    rateNote_ = note(typeCol, "itRateNote");
    tv->addWidget(rateNote_);
    form->addWidget(fieldRow(typeCol, "assetType", "acc_asset_type_label"));
    // The chosen rate belongs to the old category and is cleared with it; keeping it would pair a
    // rate with a category that does not contain it. refresh() then fills the type list for the
    // new category.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        state_->_selectedAssetCategory = category_->itemText(index);
        state_->_selectedAssetRate.reset();
        refresh();
    });
    // The index is used directly in the category's rate list, which works because refresh() adds
    // the types in that same order. Anyone who sorts or filters the combo box must change this
    // lookup too. The size check ignores an index the category does not have.
    connect(assetType_, &QComboBox::activated, this, [this](int index) {
        if (refreshing_ || index < 0 || !state_->_selectedAssetCategory) return;
        for (const auto& [cat, rates] : state_->_assetCategories)
            if (cat == *state_->_selectedAssetCategory && index < int(rates.size()))
                state_->_selectedAssetRate = rates[size_t(index)];
        refresh();
    });
    auto* dateCol = new QWidget(body);
    auto* dv = new QVBoxLayout(dateCol);
    dv->setContentsMargins(0, 0, 0, 0);
    purchaseDate_ = new QPushButton(dateCol);
    purchaseDate_->setObjectName(QStringLiteral("purchaseDate"));
    dv->addWidget(purchaseDate_);
    halfRate_ = note(dateCol, "halfRateWarning");
    halfRate_->setStyleSheet(QStringLiteral("font-size: 12px; color: #E65100;"));
    dv->addWidget(halfRate_);
    form->addWidget(fieldRow(dateCol, "purchaseDate", "acc_purchase_date_label"));
    // The picker needs no coroutine: accepting it passes the date to the state, and its end, by
    // either button, schedules its deletion. The date is thus read while the editor still exists,
    // and Cancel leaves the stored date alone.
    connect(purchaseDate_, &QPushButton::clicked, this, [this]() -> void {
        auto* d = sheet(this, "purchaseDatePicker", uiText("acc_purchase_date_label"));
        auto* v = new QVBoxLayout(d);
        auto* edit = new QDateEdit(d);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        // The range is set before the date because QDateEdit forces a value into its range. A
        // stored date after today, for instance, is shown as today.
        edit->setDateRange(QDate(2000, 1, 1), Clock::today());
        edit->setDate(state_->_purchaseDate ? state_->_purchaseDate->date() : Clock::today());
        v->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
        v->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
        connect(d, &QDialog::accepted, this,
                [this, edit] { state_->pickPurchaseDate(edit->date()); });
        connect(d, &QDialog::finished, d, &QObject::deleteLater);
        d->open();
    });

    jobWorkPaid_ = note(body, "jobWorkPaidNotice");
    form->addWidget(jobWorkPaid_);

    // Party block.
    mobile_ = addLine("mobileField", "acc_mobile_label", 10);
    // The pattern accepts digits only and also the empty text, so the field can be cleared.
    // Together with the limit of 10 it shapes the typing; whether the number is complete is not
    // checked here.
    mobile_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), mobile_));
    form->addWidget(fieldRow(mobile_, "mobile", "acc_mobile_label"));
    connect(mobile_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_phoneController = text; });
    email_ = addLine("emailField", "acc_email_label");
    form->addWidget(fieldRow(email_, "email", "acc_email_label"));
    connect(email_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_emailController = text; });
    auto* panCol = new QWidget(body);
    auto* pv = new QVBoxLayout(panCol);
    pv->setContentsMargins(0, 0, 0, 0);
    pan_ = addLine("panField", "acc_pan_label", 10);
    pv->addWidget(pan_);
    panNote_ = note(panCol, "panNote");
    pv->addWidget(panNote_);
    form->addWidget(fieldRow(panCol, "pan", "acc_pan_label"));
    connect(pan_, &QLineEdit::textEdited, this, [this](const QString& text) {
        sync(pan_, text.toUpper());
        state_->setPan(text.toUpper());
    });
    jobWorkerTds_ = note(body, "jobWorkerTds");
    form->addWidget(jobWorkerTds_);
    transporter_ = new QCheckBox(body);
    transporter_->setObjectName(QStringLiteral("transporterDeclaration"));
    form->addWidget(transporter_);
    // toggled also fires when refresh() calls setChecked(). That does no harm here, since the
    // handler writes back the value just read and does not redraw, so it needs no test of
    // refreshing_.
    connect(transporter_, &QCheckBox::toggled, this,
            [this](bool on) { state_->_transporterDeclaration = on; });
    address_ = addLine("addressField", "acc_address_label");
    form->addWidget(fieldRow(address_, "address", "acc_address_label"));
    connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capital = AddAccountState::wordCapitals(text);
        sync(address_, capital);
        state_->_addressController = capital;
    });
    auto* pinCity = new QWidget(body);
    auto* pch = new QHBoxLayout(pinCity);
    pch->setContentsMargins(0, 0, 0, 0);
    pincode_ = addLine("pincodeField", "acc_pincode_label", 6);
    pincode_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pincode_));
    city_ = addLine("cityField", "acc_city_label");
    pch->addWidget(fieldRow(pincode_, "pincode", "acc_pincode_label"));
    pch->addWidget(fieldRow(city_, "city", "acc_city_label"));
    form->addWidget(pinCity);
    // Pincode and city have rows of their own for errors, but they share one line and are shown or
    // hidden together through this extra entry. It has no error label, which is why
    // showFieldErrors() skips rows without one.
    rows_[QStringLiteral("pinCity")] = {pinCity, nullptr};
    connect(pincode_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->setPincode(text); });
    connect(city_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_cityController = text; });
    stateField_ = addLine("stateField", "acc_state_label");
    form->addWidget(fieldRow(stateField_, "state", "acc_state_label"));
    connect(stateField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_stateController = text; });
    msme_ = new QCheckBox(body);
    msme_->setObjectName(QStringLiteral("msmeSwitch"));
    form->addWidget(msme_);
    // toggled fires for setChecked() as well, so without this test refresh() would start itself
    // again from within. A real click redraws the form, because the registration number row
    // depends on this box.
    connect(msme_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_) return;
        state_->_isMsmeRegistered = on;
        refresh();
    });
    msmeNo_ = addLine("msmeNoField", "acc_msme_reg_no_label");
    form->addWidget(fieldRow(msmeNo_, "msme", "acc_msme_reg_no_label"));
    connect(msmeNo_, &QLineEdit::textEdited, this, [this](const QString& text) {
        sync(msmeNo_, text.toUpper());
        state_->_msmeNoController = text.toUpper();
    });
    paymentTerms_ = addLine("paymentTermsField", "acc_payment_terms_label");
    paymentTerms_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), paymentTerms_));
    form->addWidget(fieldRow(paymentTerms_, "paymentTerms", "acc_payment_terms_label"));
    // findChild() gives the first label in the row, and fieldRow() creates the caption before the
    // error label. The caption is kept because refresh() changes its wording when payment terms
    // become mandatory.
    paymentTermsLabel_ = rows_[QStringLiteral("paymentTerms")].box->findChild<QLabel*>();
    connect(paymentTerms_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_paymentTermsController = text; });

    // Opening block.
    auto* openBox = new QWidget(body);
    auto* oh = new QHBoxLayout(openBox);
    oh->setContentsMargins(0, 0, 0, 0);
    opening_ = addLine("openingField", "acc_opening_balance_label");
    // An amount without sign: the side says which.
    opening_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*[.]?[0-9]*")), opening_));
    side_ = new QComboBox(openBox);
    side_->setObjectName(QStringLiteral("sideField"));
    side_->addItems({QStringLiteral("Dr"), QStringLiteral("Cr")});
    fixedSide_ = new QLabel(QStringLiteral("Cr"), openBox);
    fixedSide_->setObjectName(QStringLiteral("fixedSide"));
    oh->addWidget(opening_, 1);
    oh->addWidget(side_);
    oh->addWidget(fixedSide_);
    form->addWidget(fieldRow(openBox, "opening", "acc_opening_balance_label"));
    connect(opening_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->setOpeningAmount(text); });
    // The item text itself, Dr or Cr, is what the state stores, and refresh() selects the entry by
    // that same text. Translating the items would break both directions.
    connect(side_, &QComboBox::activated, this, [this](int index) {
        state_->_openingSide = side_->itemText(index);
        refresh();
    });
    billRow_ = new QPushButton(body);
    billRow_->setObjectName(QStringLiteral("billBreakdownRow"));
    form->addWidget(billRow_);
    connect(billRow_, &QPushButton::clicked, this,
            [this] { _showOpeningBalanceBreakdownDialog(); });
    bankRow_ = new QPushButton(body);
    bankRow_->setObjectName(QStringLiteral("bankBreakdownRow"));
    form->addWidget(bankRow_);
    connect(bankRow_, &QPushButton::clicked, this, [this] { _showBankBreakdownDialog(); });
    accountNo_ = addLine("accountNoField", "acc_account_number_label");
    form->addWidget(fieldRow(accountNo_, "accountNo", "acc_account_number_label"));
    connect(accountNo_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_bankAccountNoController = text; });
    ifsc_ = addLine("ifscField", "acc_ifsc_label");
    form->addWidget(fieldRow(ifsc_, "ifsc", "acc_ifsc_label"));
    connect(ifsc_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->setIfscByUser(text); });
    auto* netCol = new QWidget(body);
    auto* nv = new QVBoxLayout(netCol);
    nv->setContentsMargins(0, 0, 0, 0);
    netBanking_ = addLine("netBankingField", "acc_net_banking_label");
    nv->addWidget(netBanking_);
    auto* netHelp = note(netCol, "netBankingHelp");
    netHelp->setProperty("labelKey", QStringLiteral("acc_net_banking_help"));
    nv->addWidget(netHelp);
    form->addWidget(fieldRow(netCol, "netBanking", "acc_net_banking_label"));
    connect(netBanking_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_netBankingUrlController = text; });
    branch_ = addLine("branchField", "acc_branch_address_label");
    form->addWidget(fieldRow(branch_, "branch", "acc_branch_address_label"));
    connect(branch_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_branchAddressController = text; });

    save_ = new QPushButton(body);
    save_->setObjectName(QStringLiteral("saveAccountButton"));
    // Outside a dialog a push button does not react to Enter by default. With autoDefault set,
    // Enter presses it when it has the focus, so the form can be finished from the keyboard.
    save_->setAutoDefault(true);
    save_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A237E; color: white; padding: 10px; border-radius: 6px; }"
        "QPushButton:focus { background: #283593; }"));
    form->addWidget(save_);
    form->addStretch(1);
    connect(save_, &QPushButton::clicked, this, [this] { _saveAccount(); });
}

// Applies the current language to widgets that carry a labelKey: labels get it as text, line edits
// as placeholder. It can be run any number of times, because the key stays on the widget and is
// not replaced by the translation.
void AddAccountScreen::retranslate() {
    for (auto* w : findChildren<QWidget*>()) {
        const QString key = w->property("labelKey").toString();
        if (key.isEmpty()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(AppStrings::of(key));
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setPlaceholderText(AppStrings::of(key));
    }
    // These texts must come after the loop. The group and payment terms fields have a labelKey
    // too, so the loop has just given them the general label, which the more specific hints now
    // replace.
    group_->setPlaceholderText(uiText("acc_select_group_hint"));
    verify_->setText(uiText("gstv_button"));
    transporter_->setText(uiText("acc_transporter_declaration") + QStringLiteral("\n") +
                          uiText("acc_transporter_declaration_hint"));
    msme_->setText(uiText("acc_msme_registered_title"));
    paymentTerms_->setPlaceholderText(uiText("acc_enter_days_hint"));
    save_->setText(uiText("acc_save_account_button"));
    // Texts that depend on the state, such as the mandatory payment terms caption or the bill
    // summary, have no fixed key. refresh() writes them again in the new language.
    refresh();
}

void AddAccountScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Redraws the whole form from the state, whatever changed, so callers need not know which rows are
// affected. It has to stay repeatable: sync() leaves equal texts alone, and combo boxes are
// refilled and then given their selection back.
void AddAccountScreen::refresh() {
    // The save button is the last control buildForm() creates, so its absence means the form is
    // incomplete and the pointers used below are not all set.
    if (!save_) return;
    refreshing_ = true;
    auto& st = *state_;
    // Must be worked out before the page is switched: it is true only when the busy page is still
    // showing and loading has ended. The navigator is therefore told at the change from busy bar
    // to form, and not at each later redraw.
    const bool loaded = !st._isLoading && pages_->currentIndex() == 0;
    pages_->setCurrentIndex(st._isLoading ? 0 : 1);
    if (loaded) NavigatorStack::pageLoaded(this);
    const auto banner = st.diffInBooksText();
    banner_->setVisible(banner.has_value());
    banner_->setText(banner.value_or(QString()));

    sync(name_->lineEdit(), st._nameController);
    // The group text is written only when a group is selected. Without one the field may hold a
    // half-typed search, which a redraw caused by something else must not overwrite.
    if (!group_->hasFocus() || st._selectedGroup) {
        if (st._selectedGroup) sync(group_, st._groupTextController);
    }
    const bool party = st._isDebtorOrCreditor();
    const bool gstRow = party && isGstApplicableNotifier().value();
    rows_[QStringLiteral("gstin")].box->setVisible(gstRow);
    sync(gstin_, st.gstin());
    gstinNote_->setVisible(!st._detectedState.isEmpty());
    gstinNote_->setText(uiText("acc_state_colon") + QStringLiteral(" ") + st._detectedState +
                        (st._gstTick() ? QStringLiteral("  ✓") : QString()));
    // The button needs both a valid GSTIN and an installed verifier, the two conditions that
    // _verifyGstin() tests again.
    verify_->setVisible(st._gstinValid && bool(verifier()));

    const bool asset = st._isFixedAsset();
    for (const char* r : {"assetCategory", "assetType", "purchaseDate"})
        rows_[QString::fromLatin1(r)].box->setVisible(asset);
    // Refilling loses the selection, so it is looked up again by text. Without a selected category
    // the index is -1, which shows the box empty rather than on its first entry. These calls do
    // not emit activated, so the choice in the state stays untouched.
    category_->clear();
    for (const auto& [cat, rates] : st._assetCategories) category_->addItem(cat);
    category_->setCurrentIndex(
        st._selectedAssetCategory ? category_->findText(*st._selectedAssetCategory) : -1);
    assetType_->clear();
    const auto rateText = [](double r) { return AddAccountState::amountText(r); };
    int typeIndex = -1;
    for (const auto& [cat, rates] : st._assetCategories) {
        if (!st._selectedAssetCategory || cat != *st._selectedAssetCategory) continue;
        for (const auto& r : rates) {
            // The rate is recognised by its asset code. count() is read before the item is added,
            // so it is the index the item is about to get: for the third type it gives 2. If no
            // code matches, typeIndex stays -1 and no type appears chosen.
            if (st._selectedAssetRate && r.assetCode == st._selectedAssetRate->assetCode)
                typeIndex = assetType_->count();
            assetType_->addItem(r.description + QStringLiteral(" (") + rateText(r.ratePercent) +
                                QStringLiteral("%)"));
        }
    }
    assetType_->setCurrentIndex(typeIndex);
    rateNote_->setVisible(st._selectedAssetRate.has_value());
    if (st._selectedAssetRate)
        rateNote_->setText(AppStrings::template_(
            QStringLiteral("acc_it_rate_template"),
            {{QStringLiteral("rate"), rateText(st._selectedAssetRate->ratePercent)}}));
    purchaseDate_->setText(st._purchaseDate ? dmy(st._purchaseDate->date()) : uiText("acc_select_date"));
    halfRate_->setVisible(st._purchaseDate &&
                          AddAccountState::_isLessThan180DaysInFY(st._purchaseDate->date()));
    halfRate_->setText(uiText("acc_half_rate_warning"));

    jobWorkPaid_->setVisible(st._isJobWorkPaid());
    jobWorkPaid_->setText(isTdsApplicableNotifier().value() ? uiText("acc_job_work_paid_tds_info")
                                                            : uiText("acc_tds_no_tan"));

    for (const char* r : {"mobile", "email", "pan", "address", "pinCity", "state", "paymentTerms"})
        rows_[QString::fromLatin1(r)].box->setVisible(party);
    sync(mobile_, st._phoneController);
    sync(email_, st._emailController);
    sync(pan_, st.pan());
    // While the GSTIN is valid the PAN is shown but cannot be typed over, and the note says it was
    // filled in automatically. Once the GSTIN stops being valid, the field opens again for manual
    // entry.
    pan_->setReadOnly(st._gstinValid);
    pan_->setEnabled(!st._gstinValid);
    panNote_->setText(st._gstinValid ? uiText("acc_pan_autofetched")
                      : st._panValid ? uiText("acc_valid_pan")
                                     : uiText("acc_pan_manual_helper"));
    // Green wins when either the GSTIN tick or a valid PAN is present; grey means the GSTIN is
    // valid but neither of those holds; red covers the rest.
    const char* panColour = (st._gstTick() || st._panValid) ? "#2E7D32"
                            : st._gstinValid                ? "#616161"
                                                            : "#C62828";
    panNote_->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(QLatin1String(panColour)));
    jobWorkerTds_->setVisible(party && st._isJobWorker());
    if (st._isJobWorker()) {
        QString text;
        if (!isTdsApplicableNotifier().value()) {
            text = uiText("acc_tds_no_tan");
        } else if (const auto tds = TdsMasterService::resolveJobWorker(st.pan(), st._tdsSections)) {
            // The rate is stored as a fraction and shown as a percentage. Multiplying can leave a
            // tiny excess, 0.07 * 100 giving 7.000000000000001, so values within 1e-9 of a whole
            // number are printed without decimals, here as 7. A rate of 0.0125 is shown as 1.25.
            const double pct = tds->rate * 100;
            const QString rate = std::fabs(pct - std::round(pct)) < 1e-9
                                     ? QString::number(qint64(std::round(pct)))
                                     : QString::number(pct, 'f', 2);
            text =
                uiText("acc_tds_applicable") + QStringLiteral(": ") + tds->section.title +
                QStringLiteral(" @ ") + rate + QStringLiteral("%") +
                (tds->higherRate ? QStringLiteral(" — ") + uiText("acc_tds_no_pan_higher") : QString());
        } else {
            text = uiText("acc_tds_rate_unavailable");
        }
        jobWorkerTds_->setText(QStringLiteral("🧾 ") + text);
    }
    // The transporter declaration and the job-worker TDS line exclude each other: a party that is
    // a job worker sees the rate text above, and another party sees this box if the notifier
    // allows it.
    transporter_->setVisible(party && !st._isJobWorker() && isTdsDynamicNotifier().value());
    transporter_->setChecked(st._transporterDeclaration);
    sync(address_, st._addressController);
    sync(pincode_, st.pincode());
    pincode_->setStyleSheet(st._pincodeLoading ? QStringLiteral("background: #FFFDE7;")
                                               : QString());
    sync(city_, st._cityController);
    sync(stateField_, st._stateController);
    // A state detected by the form is not open to typing. When nothing is detected, the user may
    // enter it by hand.
    stateField_->setReadOnly(!st._detectedState.isEmpty());
    msme_->setVisible(party);
    msme_->setChecked(st._isMsmeRegistered);
    rows_[QStringLiteral("msme")].box->setVisible(party && st._isMsmeRegistered);
    sync(msmeNo_, st._msmeNoController);
    sync(paymentTerms_, st._paymentTermsController);
    if (paymentTermsLabel_)
        paymentTermsLabel_->setText(st._isPaymentTermsMandatory()
                                        ? uiText("acc_payment_terms_mandatory_label")
                                        : uiText("acc_payment_terms_label"));

    // Rows below that concern the opening balance combine this flag with their own condition, so
    // an account without an opening balance also hides its bill, cheque and bank detail rows.
    const bool openingShown = st._shouldShowOpeningBalance();
    rows_[QStringLiteral("opening")].box->setVisible(openingShown);
    sync(opening_, st._openingBalanceController);
    // There are three cases: a capital account shows the fixed Cr label, a stock account shows no
    // side at all, and any other account shows the Dr/Cr box.
    side_->setVisible(!st._isCapitalAccount() && !st._isStockAccount());
    fixedSide_->setVisible(st._isCapitalAccount());
    side_->setCurrentText(st._openingSide);
    billRow_->setVisible(openingShown && party);
    const double target = AddAccountState::parseAmount(st._openingBalanceController);
    if (st._openingBills.empty()) {
        billRow_->setText(QStringLiteral("🧾 ") + uiText("acc_add_bill_breakdown_optional") +
                          QStringLiteral("  ›"));
        billRow_->setStyleSheet(QStringLiteral("text-align: left; border: 1px solid #9E9E9E;"));
    } else {
        // The bills are compared with the amount now in the opening field, so changing that amount
        // later can turn a green row orange. For two bills of 1000 and 500 the row reads 2 bills —
        // ₹1500.00, with a note added when this does not match.
        const bool match = AddAccountState::billsMatch(st._openingBills, target);
        billRow_->setText(
            QStringLiteral("🧾 ") + QString::number(st._openingBills.size()) +
            QStringLiteral(" bills — ₹") + money2(AddAccountState::billsSum(st._openingBills)) +
            (match ? QString() : uiText("acc_breakdown_mismatch_note")) + QStringLiteral("  ›"));
        billRow_->setStyleSheet(match ? QStringLiteral("text-align: left; border: 1px solid "
                                                       "#2E7D32; color: #2E7D32;")
                                      : QStringLiteral("text-align: left; border: 1px solid "
                                                       "#EF6C00; color: #EF6C00;"));
    }
    const bool bank = st._isBankAccount();
    bankRow_->setVisible(openingShown && bank);
    // Issued and deposited cheques are counted together only to decide between the invitation and
    // the summary. The summary gives each count, so 2 issued and none deposited still reads as 2
    // and 0.
    const size_t items = st._issuedItems.size() + st._depositedItems.size();
    bankRow_->setText(QStringLiteral("🏦 ") +
                      (items == 0
                           ? uiText("acc_add_uncleared_cheques_optional")
                           : QString::number(st._issuedItems.size()) + QStringLiteral(" issued, ") +
                                 QString::number(st._depositedItems.size()) +
                                 QStringLiteral(" deposited (uncleared)")) +
                      QStringLiteral("  ›"));
    bankRow_->setStyleSheet(items == 0
                                ? QStringLiteral("text-align: left; border: 1px solid #9E9E9E;")
                                : QStringLiteral("text-align: left; border: 1px solid "
                                                 "#2E7D32;"));
    // Account number and IFSC follow _hasBankDetails(), while net banking and branch follow
    // _isBankAccount(). The two tests are separate, so one pair can be visible without the other.
    const bool details = openingShown && st._hasBankDetails();
    rows_[QStringLiteral("accountNo")].box->setVisible(details);
    rows_[QStringLiteral("ifsc")].box->setVisible(details);
    rows_[QStringLiteral("netBanking")].box->setVisible(openingShown && bank);
    rows_[QStringLiteral("branch")].box->setVisible(openingShown && bank);
    sync(accountNo_, st._bankAccountNoController);
    sync(ifsc_, st._ifscController);
    sync(netBanking_, st._netBankingUrlController);
    sync(branch_, st._branchAddressController);
    save_->setEnabled(!st._isSaving);
    refreshing_ = false;
}

// Rebuilds the suggestions for the text now in the field and leaves showing or hiding the list to
// its callers. Groups that are not system groups get a person mark.
void AddAccountScreen::refreshGroupList() {
    groupList_->clear();
    for (const auto& g : state_->groupsMatching(group_->text())) {
        auto* item = new QListWidgetItem(state_->groupDisplayText(g) +
                                         (g.isSystem ? QString() : QStringLiteral("  👤")));
        // The code travels with the item because the visible text is made for display and carries
        // the mark. pickHighlightedGroup() finds the group again by this code.
        item->setData(Qt::UserRole, g.code);
        groupList_->addItem(item);
    }
    // Highlighting the first match lets Enter accept it straight after typing, with no arrow key
    // needed.
    if (groupList_->count() > 0) groupList_->setCurrentRow(0);
}

// Finds the highlighted entry's group by code, gives it to the state and then writes the state's
// group text into the field. With no current item it returns and leaves the list as it is.
void AddAccountScreen::pickHighlightedGroup() {
    auto* item = groupList_->currentItem();
    if (!item) return;
    const QString code = item->data(Qt::UserRole).toString();
    for (const auto& g : state_->_groups) {
        if (g.code != code) continue;
        state_->_onGroupPicked(g);
        sync(group_, state_->_groupTextController);
        break;
    }
    groupList_->hide();
}

// Serves two kinds of watched object. For the group field it adds keyboard control of the
// suggestion list and its long press; for the form's viewport and body it handles only the long
// press that opens the account list. Returning true swallows an event, while false lets the field
// handle it too.
bool AddAccountScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == group_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                // With the list closed, the first arrow key only opens it, with the first row
                // highlighted by refreshGroupList(). Moving starts with the next key, so the first
                // suggestion is not skipped.
                if (!groupList_->isVisible()) {
                    refreshGroupList();
                    groupList_->show();
                    return true;
                }
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                const int row =
                    std::clamp(groupList_->currentRow() + step, 0, groupList_->count() - 1);
                groupList_->setCurrentRow(row);
                groupList_->scrollToItem(groupList_->currentItem(),
                                         QAbstractItemView::PositionAtCenter);
                return true;
            }
            // Enter and Escape are taken over only while the list is visible. Otherwise they pass
            // through to the field and keep their usual meaning.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                groupList_->isVisible()) {
                pickHighlightedGroup();
                return true;
            }
            if (key->key() == Qt::Key_Escape && groupList_->isVisible()) {
                groupList_->hide();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The delay leaves time for a click on a suggestion to be delivered before the list
            // disappears. Using the list as context drops the timer if the list is destroyed
            // within those 150 ms.
            QTimer::singleShot(150, groupList_, [list = groupList_] { list->hide(); });
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The press is timed here but not swallowed, so the field still places its cursor.
            // Unlike on the form, moving the mouse does not stop this timer.
            groupLongPress_->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            groupLongPress_->stop();
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        longPress_->start();
    } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove) {
        longPress_->stop();
    }
    return QWidget::eventFilter(watched, event);
}

// Takes a map from row name to text key and treats it as the complete set of errors: a row not in
// the map has its message cleared. An empty map therefore wipes all row messages, which the reset
// after a save uses.
void AddAccountScreen::showFieldErrors(const QMap<QString, QString>& errors) {
    for (auto& [name, row] : rows_) {
        if (!row.error) continue;
        const QString key = errors.value(name);
        row.error->setVisible(!key.isEmpty());
        row.error->setText(key.isEmpty() ? QString() : AppStrings::of(key));
    }
    // The name field has a display of its own for a missing value, so it is asked to validate
    // itself in addition to the row label.
    if (errors.contains(QStringLiteral("name"))) name_->validate();
}

// Collects one control for each row in error and hands the list to focusFirstFieldInError()
// together with the scroll area. The name field is added by hand, so its inner line edit is
// offered directly.
void AddAccountScreen::focusFirstError(const QMap<QString, QString>& errors) {
    std::vector<QWidget*> fields;
    if (errors.contains(QStringLiteral("name"))) fields.push_back(name_->lineEdit());
    for (const auto& [name, row] : rows_) {
        if (!errors.contains(name) || !row.box) continue;
        // The row's text field, else its first control that Tab stops on.
        QWidget* field = nullptr;
        for (QWidget* w : row.box->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            if (TextFieldKeyPass::isTextField(w)) {
                field = w;
                break;
            }
            // The first control that Tab can reach is only remembered, and the search goes on,
            // because a text field later in the row is preferred. In a row with just a combo box
            // or a button, the remembered control is used.
            if (!field) field = w;
        }
        if (field) fields.push_back(field);
    }
    focusFirstFieldInError(findChild<QScrollArea*>(QStringLiteral("accountForm")), fields);
}

// Saves in steps: refresh the duplicate check, let the state validate and store, show any errors,
// then close or offer another entry. The screen can vanish at each wait, so self is tested after
// each one before members are used.
QCoro::Task<> AddAccountScreen::_saveAccount() {
    const ScreenRef self(this);
    if (state_->_isSaving) co_return;
    // Names may have changed since the form was opened, so the guard is reloaded immediately
    // before the save.
    if (guard_) {
        co_await guard_->reload();
        if (!self) co_return;
    }
    const auto result = co_await state_->_saveAccount();
    if (!self) co_return;
    using Kind = AddAccountState::SaveResult::Kind;
    // Done before the switch, so messages from an earlier attempt are cleared even when this one
    // succeeds.
    showFieldErrors(result.fieldErrors);
    switch (result.kind) {
        case Kind::busy:
            co_return;
        case Kind::refused:
        case Kind::failed:
            // The name takes priority when the result asks for it; otherwise the errors decide
            // where the cursor goes. Focus is set before the notice is posted, so the user can
            // correct the entry while reading it.
            if (result.focusName)
                name_->lineEdit()->setFocus();
            else
                focusFirstError(result.fieldErrors);
            if (!result.message.isEmpty()) notice(result.message, true);
            co_return;
        case Kind::updated:
            notice(result.message, false);
            closeWith(true);
            co_return;
        case Kind::inserted:
            break;
    }
    // The screen only tests this callback, as the state was given one too. When the opener
    // supplied it, it wants the one new account back, so the screen closes and does not offer to
    // add another.
    if (onSaved_) {
        closeWith(true);
        co_return;
    }
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, uiText("acc_account_saved_title"),
                                                AddAccountState::savedBody(result.paymentNote),
                                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("accountSavedDialog"));
    auto* done = box->addButton(uiText("done"), QMessageBox::AcceptRole);
    box->addButton(uiText("add_another"), QMessageBox::RejectRole);
    done->setObjectName(QStringLiteral("accountSavedDone"));
    box->setDefaultButton(qobject_cast<QPushButton*>(done));
    box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    co_await runDialog(box);
    // The clicked button has to be read before the box is scheduled for deletion. If the box is
    // already gone the result is null, which matches neither button.
    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
    if (box) box->deleteLater();
    if (!self) co_return;
    if (clicked == done) {
        closeWith(true);
        co_return;
    }
    // The screen stays open with an empty form. Errors are cleared by hand because they live in
    // the widgets and not in the state, and the guard is reloaded because the name just saved is
    // now taken.
    co_await state_->_resetFormForNewEntry();
    if (!self) co_return;
    showFieldErrors({});
    if (guard_) co_await guard_->reload();
}

// Loads the accounts, shows them in a searchable list and, once one is picked, goes on to the
// actions for it. The sheet opens only after loading succeeds; a failure is written to the debug
// log and the user stays on the form.
QCoro::Task<> AddAccountScreen::_showExistingAccountsSheet() {
    const ScreenRef self(this);
    std::vector<QVariantMap> rows;
    try {
        rows = co_await state_->existingAccounts();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading existing accounts: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    if (!self) co_return;
    QPointer<QDialog> d = sheet(this, "existingAccountsSheet", uiText("acc_account_list_title"));
    d->resize(560, std::max(300, height() * 3 / 4));
    auto* v = new QVBoxLayout(d);
    auto* title = new QLabel(uiText("acc_account_list_title"), d);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    v->addWidget(title);
    auto* search = new QLineEdit(d);
    search->setObjectName(QStringLiteral("accountSearch"));
    search->setPlaceholderText(uiText("acc_search_account_hint"));
    v->addWidget(search);
    auto* list = new QListWidget(d);
    list->setObjectName(QStringLiteral("accountList"));
    v->addWidget(list, 1);
    // The choice is kept in shared storage outside the dialog, so it can still be read after the
    // dialog is gone. An empty value means the sheet was closed without a pick.
    auto chosen = std::make_shared<std::optional<QVariantMap>>();
    // The rows are captured by value, so each search filters the full list again and not the
    // previous result; deleting a letter brings entries back. The same function makes the first
    // fill with an empty query.
    const auto fill = [rows, list](const QString& q) {
        list->clear();
        const auto kept = AddAccountState::searchAccounts(rows, q);
        if (kept.empty()) {
            auto* item = new QListWidgetItem(uiText("acc_no_accounts_available"));
            // The placeholder has no flags and carries no data, so it cannot be selected, and the
            // click handler ignores items without data.
            item->setFlags(Qt::NoItemFlags);
            list->addItem(item);
        }
        for (const auto& r : kept) {
            QString sub =
                QStringLiteral("Code: ") + r.value(QStringLiteral("account_code")).toString();
            const QVariant group = r.value(QStringLiteral("group_code"));
            if (group.isValid() && !group.isNull()) sub += QStringLiteral(" | ") + group.toString();
            const QVariant ob = r.value(QStringLiteral("opening_balance"));
            QString amount = money::shortestText(ob.isNull() ? 0.0 : ob.toDouble());
            // A whole amount gets a decimal part, so 1500 becomes 1500.0, while 1500.5 stays as it
            // is. A text with an exponent is left alone, because adding to its end would spoil the
            // number. A missing balance counts as zero.
            if (!amount.contains(u'.') && !amount.contains(u'e')) amount += QStringLiteral(".0");
            auto* item = new QListWidgetItem(
                QStringLiteral("🏦 ") + r.value(QStringLiteral("name_en")).toString() +
                QStringLiteral("\n") + sub + QStringLiteral("   ₹") + amount);
            item->setData(Qt::UserRole, r);
            list->addItem(item);
        }
    };
    fill(QString());
    connect(search, &QLineEdit::textChanged, d, fill);
    connect(list, &QListWidget::itemClicked, d, [d, chosen](QListWidgetItem* item) {
        if (!item->data(Qt::UserRole).isValid()) return;
        *chosen = item->data(Qt::UserRole).toMap();
        d->accept();
    });
    co_await runDialog(d);
    if (d) d->deleteLater();
    if (!self || !*chosen) co_return;
    co_await _showActionOptions(**chosen);
}

// The row is taken by value because the coroutine outlives the call that started it: a reference
// could point to nothing after the first wait. Editing loads the row into the form, deleting first
// asks for confirmation, and closing the box in another way does nothing.
QCoro::Task<> AddAccountScreen::_showActionOptions(QVariantMap row) {
    const ScreenRef self(this);
    // Accounts in the bank group can be listed but not changed from here. They get the same notice
    // as _startUp() shows, and the function ends before offering edit or delete.
    if (row.value(QStringLiteral("group_code")).toString() == QStringLiteral("GRP_BANK_ACCOUNTS")) {
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Information, uiText("acc_primary_bank_account_title"),
                            uiText("acc_primary_bank_account_body"), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("primaryBankNotice"));
        box->addButton(uiText("ok"), QMessageBox::AcceptRole);
        co_await runDialog(box);
        if (box) box->deleteLater();
        co_return;
    }
    QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::NoIcon, row.value(QStringLiteral("name_en")).toString(),
        row.value(QStringLiteral("name_en")).toString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("accountActions"));
    auto* edit = box->addButton(QStringLiteral("✏ ") + uiText("edit"), QMessageBox::AcceptRole);
    auto* del = box->addButton(QStringLiteral("🗑 ") + uiText("delete"), QMessageBox::DestructiveRole);
    del->setStyleSheet(QStringLiteral("color: #C62828;"));
    co_await runDialog(box);
    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
    if (box) box->deleteLater();
    if (!self) co_return;
    if (clicked == edit) {
        co_await state_->_startEdit(row);
        // The form now holds a different account, so the set of other names has changed. Without a
        // reload the guard would still judge by the account that was there before.
        if (self && guard_) co_await guard_->reload();
    } else if (clicked == del) {
        co_await _confirmDeleteAccount(row.value(QStringLiteral("account_code")).toString());
    }
}

// Asks, deletes through the state and reports the outcome in a notice, coloured as an error when
// the result is not ok. Only a click on Yes goes further; closing the box or losing it counts as
// No.
QCoro::Task<> AddAccountScreen::_confirmDeleteAccount(QString code) {
    const ScreenRef self(this);
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, uiText("confirm_delete"),
                        uiText("acc_confirm_delete_account_body"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("confirmDeleteAccount"));
    auto* no = box->addButton(uiText("no"), QMessageBox::RejectRole);
    auto* yes = box->addButton(uiText("yes"), QMessageBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("color: #C62828;"));
    // With No as the default button, pressing Enter by reflex does not delete anything.
    box->setDefaultButton(no);
    co_await runDialog(box);
    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
    if (box) box->deleteLater();
    if (!self || clicked != yes) co_return;
    const auto result = co_await state_->_deleteAccount(code);
    if (!self) co_return;
    notice(result.message, !result.ok);
    // formReset tells that the deletion also emptied the form, so the guard needs the new set of
    // names. Otherwise the form is untouched and the guard can stay as it is.
    if (result.formReset && guard_) co_await guard_->reload();
}

// Lists the custom groups with edit and delete buttons and keeps the sheet open while the user
// works through them. Each action runs in its own coroutine and redraws the list when done, while
// this one waits for the sheet to close.
QCoro::Task<> AddAccountScreen::_openManageGroupsSheet() {
    const ScreenRef self(this);
    QPointer<QDialog> d = sheet(this, "manageGroupsSheet", uiText("acc_manage_groups"));
    d->resize(520, 420);
    auto* v = new QVBoxLayout(d);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(uiText("acc_manage_groups"), d);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    auto* close = new QToolButton(d);
    close->setText(QStringLiteral("✕"));
    head->addWidget(title, 1);
    head->addWidget(close);
    v->addLayout(head);
    auto* add = new QPushButton(QStringLiteral("+ ") + uiText("acc_add_new_group"), d);
    add->setObjectName(QStringLiteral("addNewGroupButton"));
    v->addWidget(add);
    auto* heading = new QLabel(uiText("acc_your_custom_groups"), d);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(heading);
    auto* listBox = new QWidget(d);
    auto* lv = new QVBoxLayout(listBox);
    lv->setContentsMargins(0, 0, 0, 0);
    v->addWidget(listBox, 1);
    connect(close, &QToolButton::clicked, d, &QDialog::reject);

    // The redraw function is shared because button handlers call it long after this line. It holds
    // only a weak pointer to itself: a strong one would make the function own itself and keep it
    // in memory for good.
    auto rebuild = std::make_shared<std::function<void()>>();
    *rebuild = [this, lv, listBox, weak = std::weak_ptr(rebuild), d]() {
        // The lock turns the weak pointer into a strong one for this run, and the row buttons
        // capture that one. If no owner is left, there is nothing more to redraw.
        const auto rebuild = weak.lock();
        if (!rebuild) return;
        // takeAt() hands over the layout item, so it is deleted here. The row widget goes through
        // deleteLater(), because a redraw may come from a button in that very row. The stretch
        // added at the end is an item without a widget, hence the test.
        while (auto* item = lv->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const auto custom = state_->customGroups();
        if (custom.empty()) lv->addWidget(new QLabel(uiText("acc_no_custom_groups_found"), listBox));
        for (const auto& g : custom) {
            auto* row = new QWidget(listBox);
            auto* h = new QHBoxLayout(row);
            auto* label = new QLabel(state_->_groupLabel(g) + QStringLiteral("\nCode: ") + g.code +
                                         QStringLiteral(" | Nature: ") + g.nature,
                                     row);
            auto* edit = new QToolButton(row);
            edit->setObjectName(QStringLiteral("editGroup_") + g.code);
            edit->setText(QStringLiteral("✏"));
            auto* del = new QToolButton(row);
            del->setObjectName(QStringLiteral("deleteGroup_") + g.code);
            del->setText(QStringLiteral("🗑"));
            h->addWidget(label, 1);
            h->addWidget(edit);
            h->addWidget(del);
            lv->addWidget(row);
            connect(edit, &QToolButton::clicked, d, [this, g, rebuild, d]() -> void {
                // The inner lambda captures nothing and gets its data as parameters on purpose.
                // Captures live in the lambda object, which may be gone after the first wait,
                // while parameters are copied into the coroutine's own frame and last as long as
                // it does.
                [](AddAccountScreen* screen, AccountGroupOption g,
                   std::shared_ptr<std::function<void()>> rebuild,
                   QPointer<QDialog> d) -> QCoro::Task<> {
                    const ScreenRef self(screen);
                    QPointer<QDialog> ask = sheet(screen, "editGroupDialog", uiText("acc_edit_group"));
                    auto* f = new QFormLayout(ask);
                    auto* en = new QLineEdit(g.nameEn, ask);
                    auto* hi = new QLineEdit(g.nameHi, ask);
                    f->addRow(uiText("acc_group_name_english"), en);
                    f->addRow(uiText("acc_group_name_hindi"), hi);
                    auto* cancel = new QPushButton(uiText("cancel"), ask);
                    auto* update = new QPushButton(uiText("update"), ask);
                    f->addRow(cancel, update);
                    connect(cancel, &QPushButton::clicked, ask, &QDialog::reject);
                    // An empty or blank English name leaves the dialog open without a message. The
                    // Hindi name may be empty.
                    connect(update, &QPushButton::clicked, ask, [ask, en] {
                        if (!en->text().trimmed().isEmpty()) ask->accept();
                    });
                    const int r = co_await runDialog(ask);
                    if (!self || !ask || r != QDialog::Accepted) co_return;
                    // Both texts are copied out while the dialog still exists, because it is
                    // scheduled for deletion before the wait for the rename.
                    const QString nameEn = en->text(), nameHi = hi->text();
                    ask->deleteLater();
                    const auto result = co_await screen->state_->renameGroup(g, nameEn, nameHi);
                    if (!self) co_return;
                    // The sheet may have been closed while the rename was running. The notice is
                    // still shown in that case, as it belongs to the screen and not to the sheet.
                    if (d) (*rebuild)();
                    if (!result.message.isEmpty()) screen->notice(result.message, !result.ok);
                }(this, g, rebuild, d);
            });
            connect(del, &QToolButton::clicked, d, [this, g, rebuild, d]() -> void {
                [](AddAccountScreen* screen, AccountGroupOption g,
                   std::shared_ptr<std::function<void()>> rebuild,
                   QPointer<QDialog> d) -> QCoro::Task<> {
                    const ScreenRef self(screen);
                    // The state is asked first whether the group may be deleted, so the user is
                    // not asked to confirm something that will be refused. An empty text means
                    // there is no objection.
                    const QString refusal = co_await screen->state_->groupDeleteRefusal(g);
                    if (!self) co_return;
                    if (!refusal.isEmpty()) {
                        screen->notice(refusal, true);
                        co_return;
                    }
                    QPointer<QMessageBox> box = new QMessageBox(
                        QMessageBox::Question, uiText("confirm_delete"),
                        uiText("acc_confirm_delete_group_body"), QMessageBox::NoButton, screen);
                    box->setObjectName(QStringLiteral("confirmDeleteGroup"));
                    box->addButton(uiText("no"), QMessageBox::RejectRole);
                    auto* yes = box->addButton(uiText("acc_yes_delete"), QMessageBox::AcceptRole);
                    yes->setStyleSheet(QStringLiteral("color: #C62828;"));
                    co_await runDialog(box);
                    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
                    if (box) box->deleteLater();
                    if (!self || clicked != yes) co_return;
                    const auto result = co_await screen->state_->deleteGroup(g);
                    if (!self) co_return;
                    if (d) (*rebuild)();
                    if (!result.message.isEmpty()) screen->notice(result.message, !result.ok);
                }(this, g, rebuild, d);
            });
        }
        lv->addStretch(1);
    };
    (*rebuild)();
    // The add sheet runs on top of this one and is awaited, so the list is rebuilt once it has
    // closed. That also happens after a cancelled entry, where it merely draws the same groups
    // again.
    connect(add, &QPushButton::clicked, d, [this, rebuild, d]() -> void {
        [](AddAccountScreen* screen, std::shared_ptr<std::function<void()>> rebuild,
           QPointer<QDialog> d) -> QCoro::Task<> {
            const ScreenRef self(screen);
            co_await screen->_openAddGroupSheet();
            if (self && d) (*rebuild)();
        }(this, rebuild, d);
    });
    co_await runDialog(d);
    if (d) d->deleteLater();
    // Group changes can affect what the form shows, so it is redrawn however the sheet was closed.
    if (self) refresh();
}

// Asks for the two names and a parent group, and closes only when the state has accepted the new
// group. A refusal posts a notice and leaves the sheet open, so nothing has to be typed again.
QCoro::Task<> AddAccountScreen::_openAddGroupSheet() {
    const ScreenRef self(this);
    QPointer<QDialog> d = sheet(this, "addGroupSheet", uiText("acc_add_new_group"));
    auto* v = new QVBoxLayout(d);
    auto* title = new QLabel(uiText("acc_add_new_group"), d);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    v->addWidget(title);
    auto* en = new QLineEdit(d);
    en->setObjectName(QStringLiteral("groupNameEnglish"));
    en->setPlaceholderText(uiText("acc_group_name_english"));
    auto* hi = new QLineEdit(d);
    hi->setObjectName(QStringLiteral("groupNameHindi"));
    hi->setPlaceholderText(uiText("acc_group_name_hindi"));
    auto* parent = new QComboBox(d);
    parent->setObjectName(QStringLiteral("parentGroup"));
    parent->setPlaceholderText(uiText("acc_select_parent_group"));
    for (const auto& g : state_->_groups) parent->addItem(state_->groupDisplayText(g), g.code);
    // Clears whatever entry became current while the items were added. The placeholder is visible
    // only at index -1, and a parent should count only when the user has picked it.
    parent->setCurrentIndex(-1);
    v->addWidget(en);
    v->addWidget(hi);
    v->addWidget(new QLabel(uiText("acc_under_any_group"), d));
    v->addWidget(parent);
    auto* saveGroup = new QPushButton(uiText("acc_save_group"), d);
    saveGroup->setObjectName(QStringLiteral("saveGroupButton"));
    v->addWidget(saveGroup);
    connect(saveGroup, &QPushButton::clicked, d, [this, d, en, hi, parent]() -> void {
        [](AddAccountScreen* screen, QPointer<QDialog> d, QLineEdit* en, QLineEdit* hi,
           QComboBox* parent) -> QCoro::Task<> {
            const ScreenRef self(screen);
            // The parent is found again by its code, the data stored with the combo entry. With
            // nothing selected it stays empty, and addGroup() decides what that means.
            std::optional<AccountGroupOption> chosen;
            for (const auto& g : screen->state_->_groups)
                if (g.code == parent->currentData().toString()) chosen = g;
            // The texts are read as arguments, before the coroutine first waits, while the click
            // handler still has a living sheet. Afterwards the raw field pointers are not used,
            // and the sheet itself is reached through its QPointer.
            const auto result = co_await screen->state_->addGroup(en->text(), hi->text(), chosen);
            if (!self) co_return;
            if (!result.ok) {
                screen->notice(result.message, true);
                co_return;
            }
            if (d) d->accept();
        }(this, d, en, hi, parent);
    });
    co_await runDialog(d);
    if (d) d->deleteLater();
    if (self) refresh();
}

// Passes the GSTIN to the installed verifier and copies what comes back into the state. An empty
// answer changes nothing and shows no message of its own.
QCoro::Task<> AddAccountScreen::_verifyGstin() {
    const ScreenRef self(this);
    if (!state_->_gstinValid) {
        notice(uiText("gstv_enter_valid"), true);
        co_return;
    }
    if (!verifier()) co_return;
    const auto taxpayer = co_await verifier()(this, state_->gstin());
    if (!self || !taxpayer) co_return;
    state_->applyVerifiedTaxpayer(*taxpayer);
    // The answer may bring its own result view. It comes last, after the form has taken over the
    // data, so nothing here depends on the screen still existing when the view ends.
    if (taxpayer->showResult) co_await taxpayer->showResult(this);
}

// Returns the entered bill, or nothing if the dialog was cancelled or destroyed. It is placed over
// the breakdown dialog when that still exists, else over the screen. After the wait it touches no
// members, so it needs no ScreenRef; the caller makes that test.
QCoro::Task<std::optional<OpeningBill>> AddAccountScreen::_showAddSingleBillDialog(
    QPointer<QWidget> over) {
    QPointer<QDialog> d = sheet(over ? over.data() : this, "addBillDialog", uiText("acc_add_bill"));
    auto* f = new QFormLayout(d);
    auto* ref = new QLineEdit(d);
    ref->setObjectName(QStringLiteral("billRefField"));
    auto* date = new QDateEdit(Clock::today(), d);
    date->setObjectName(QStringLiteral("billDateField"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date->setDateRange(QDate(2015, 1, 1), Clock::today());
    auto* amount = new QLineEdit(d);
    amount->setObjectName(QStringLiteral("billAmountField"));
    f->addRow(QStringLiteral("Bill Reference"), ref);
    f->addRow(QStringLiteral("Bill Date"), date);
    f->addRow(uiText("acc_amount_label"), amount);
    auto* cancel = new QPushButton(uiText("cancel"), d);
    auto* add = new QPushButton(uiText("add"), d);
    add->setObjectName(QStringLiteral("addBillConfirm"));
    add->setDefault(true);
    f->addRow(cancel, add);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // Add does nothing until the reference is more than blanks and the amount is above zero. The
    // amount field accepts any typing, so this test is what keeps zero or unreadable amounts out
    // of the list.
    connect(add, &QPushButton::clicked, d, [d, ref, amount] {
        if (AddAccountState::parseAmount(amount->text()) > 0 && !ref->text().trimmed().isEmpty())
            d->accept();
    });
    const int r = co_await runDialog(d);
    std::optional<OpeningBill> bill;
    // The fields are children of the dialog, so they are read only if it still exists, and before
    // its deletion is scheduled.
    if (d && r == QDialog::Accepted)
        bill = OpeningBill{std::nullopt, ref->text().trimmed(), date->date(),
                           AddAccountState::parseAmount(amount->text())};
    if (d) d->deleteLater();
    co_return bill;
}

// Edits a copy of the opening bills: Save writes the whole copy back, and Cancel drops it. The
// target is read once at the start, since the dialog covers the form while it is open. A total
// that differs from the target is pointed out but does not block saving.
QCoro::Task<> AddAccountScreen::_showOpeningBalanceBreakdownDialog() {
    const ScreenRef self(this);
    auto copy = std::make_shared<std::vector<OpeningBill>>(state_->_openingBills);
    const double target = AddAccountState::parseAmount(state_->_openingBalanceController);
    QPointer<QDialog> d = sheet(this, "billBreakdownDialog", QStringLiteral("Bill-wise Breakdown"));
    d->resize(480, 440);
    auto* v = new QVBoxLayout(d);
    auto* instruction = note(d, "billInstruction");
    instruction->setText(
        AppStrings::template_(QStringLiteral("acc_opening_balance_bills_instruction_template"),
                              {{QStringLiteral("target"), money2(target)}}));
    v->addWidget(instruction);
    auto* list = new QListWidget(d);
    list->setObjectName(QStringLiteral("billList"));
    list->setMaximumHeight(260);
    v->addWidget(list);
    auto* total = new QLabel(d);
    total->setObjectName(QStringLiteral("billTotal"));
    v->addWidget(total);
    auto* add = new QPushButton(QStringLiteral("+ ") + uiText("acc_add_bill"), d);
    add->setObjectName(QStringLiteral("addBillButton"));
    v->addWidget(add);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(uiText("cancel"), d);
    cancel->setObjectName(QStringLiteral("billCancel"));
    auto* save = new QPushButton(uiText("save"), d);
    save->setObjectName(QStringLiteral("billSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    v->addLayout(buttons);
    // Follows the pattern of the group sheet: the function keeps a weak pointer to itself, and the
    // handlers of the remove buttons hold strong ones that disappear together with the rows.
    auto redraw = std::make_shared<std::function<void()>>();
    *redraw = [copy, list, total, target, weak = std::weak_ptr(redraw)]() {
        const auto redraw = weak.lock();
        if (!redraw) return;
        list->clear();
        if (copy->empty()) list->addItem(uiText("acc_no_bills_added_yet"));
        for (size_t i = 0; i < copy->size(); ++i) {
            const auto& b = (*copy)[i];
            auto* item = new QListWidgetItem(list);
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(4, 2, 4, 2);
            h->addWidget(new QLabel(b.billRef + QStringLiteral(" — ₹") + money2(b.amount) +
                                    QStringLiteral("\n") + dmy(b.billDate)),
                         1);
            auto* bin = new QToolButton;
            bin->setObjectName(QStringLiteral("removeBill_%1").arg(i));
            bin->setText(QStringLiteral("🗑"));
            h->addWidget(bin);
            // An item with its own widget does not take over the widget's height. Without this
            // hint the two-line rows would be cut to the height of an empty entry.
            item->setSizeHint(row->sizeHint());
            list->setItemWidget(item, row);
            // The handler remembers the position the bill had when the row was drawn. Removing
            // position 1 of 3 moves the last bill from 2 to 1, so the rows must be drawn again to
            // give the buttons correct positions.
            QObject::connect(bin, &QToolButton::clicked, list, [copy, i, redraw] {
                copy->erase(copy->begin() + long(i));
                // The redraw waits for the next turn of the event loop, because it clears the list
                // and with it the button whose click is still being handled.
                QTimer::singleShot(0, [redraw] { (*redraw)(); });
            });
        }
        // The comparison runs on each redraw, so the total changes between green with a tick and
        // orange with the mismatch text as bills come and go.
        const bool match = AddAccountState::billsMatch(*copy, target);
        total->setText(uiText("acc_total_colon") + QStringLiteral("   ₹") +
                       money2(AddAccountState::billsSum(*copy)) + QStringLiteral(" ") +
                       (match ? QStringLiteral("✓") : uiText("acc_mismatch_paren")));
        total->setStyleSheet(match ? QStringLiteral("color: #2E7D32; font-weight: bold;")
                                   : QStringLiteral("color: #EF6C00; font-weight: bold;"));
    };
    (*redraw)();
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(save, &QPushButton::clicked, d, &QDialog::accept);
    // Enter saves, Esc cancels; the keys start on adding a bill.
    save->setDefault(true);
    add->setFocus();
    connect(add, &QPushButton::clicked, d, [this, copy, redraw, over = QPointer<QWidget>(d)]() {
        [](AddAccountScreen* screen, QPointer<QWidget> over,
           std::shared_ptr<std::vector<OpeningBill>> copy,
           std::shared_ptr<std::function<void()>> redraw) -> QCoro::Task<> {
            const ScreenRef self(screen);
            const auto bill = co_await screen->_showAddSingleBillDialog(over);
            // A bill is taken over only if one was entered and the breakdown dialog is still
            // there. The redraw works on that dialog's list, which would otherwise no longer
            // exist.
            if (!self || !bill || !over) co_return;
            copy->push_back(*bill);
            (*redraw)();
        }(this, over, copy, redraw);
    });
    const int r = co_await runDialog(d);
    if (d) d->deleteLater();
    if (!self || r != QDialog::Accepted) co_return;
    // Until this line the state has seen none of the changes. refresh() then updates the summary
    // and colour of the bill row.
    state_->_openingBills = *copy;
    refresh();
}

// The cheque counterpart of the bill entry, with the same rules: a reference that is not blank, an
// amount above zero and a date from 2015 up to today. The caller decides whether the entry goes to
// the issued or the deposited list.
QCoro::Task<std::optional<UnclearedBankItem>> AddAccountScreen::_showAddBankItemDialog(
    QPointer<QWidget> over) {
    QPointer<QDialog> d =
        sheet(over ? over.data() : this, "addChequeDialog", uiText("acc_add_cheque"));
    auto* f = new QFormLayout(d);
    auto* ref = new QLineEdit(d);
    ref->setObjectName(QStringLiteral("chequeRefField"));
    auto* date = new QDateEdit(Clock::today(), d);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date->setDateRange(QDate(2015, 1, 1), Clock::today());
    auto* amount = new QLineEdit(d);
    amount->setObjectName(QStringLiteral("chequeAmountField"));
    f->addRow(QStringLiteral("Cheque/Ref No."), ref);
    f->addRow(QStringLiteral("Date"), date);
    f->addRow(uiText("acc_amount_label"), amount);
    auto* cancel = new QPushButton(uiText("cancel"), d);
    auto* add = new QPushButton(uiText("add"), d);
    add->setObjectName(QStringLiteral("addChequeConfirm"));
    add->setDefault(true);
    f->addRow(cancel, add);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(add, &QPushButton::clicked, d, [d, ref, amount] {
        if (AddAccountState::parseAmount(amount->text()) > 0 && !ref->text().trimmed().isEmpty())
            d->accept();
    });
    const int r = co_await runDialog(d);
    std::optional<UnclearedBankItem> item;
    if (d && r == QDialog::Accepted)
        item = UnclearedBankItem{std::nullopt, ref->text().trimmed(), date->date(),
                                 AddAccountState::parseAmount(amount->text())};
    if (d) d->deleteLater();
    co_return item;
}

// Edits issued and deposited cheques side by side, each as a copy, so Cancel discards the changes
// in both. Unlike the bills, these entries are not compared with the opening amount.
QCoro::Task<> AddAccountScreen::_showBankBreakdownDialog() {
    const ScreenRef self(this);
    auto issued = std::make_shared<std::vector<UnclearedBankItem>>(state_->_issuedItems);
    auto deposited = std::make_shared<std::vector<UnclearedBankItem>>(state_->_depositedItems);
    QPointer<QDialog> d =
        sheet(this, "bankBreakdownDialog", QStringLiteral("Uncleared Cheques (Opening)"));
    d->resize(480, 520);
    auto* outer = new QVBoxLayout(d);
    auto* scroll = new QScrollArea(d);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* v = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto* info = note(body, "bankReconNote");
    info->setText(uiText("acc_bank_recon_entries_note"));
    v->addWidget(info);
    // Builds one list with its own add button. Capturing by reference is acceptable because it is
    // called only below, before the first wait. The handlers inside outlive the call and therefore
    // capture by value, which keeps the shared item list alive.
    const auto section = [&](const QString& title, const char* colour,
                             std::shared_ptr<std::vector<UnclearedBankItem>> items,
                             const char* name) {
        auto* head = new QLabel(title, body);
        head->setStyleSheet(
            QStringLiteral("font-weight: bold; color: %1;").arg(QLatin1String(colour)));
        v->addWidget(head);
        auto* list = new QListWidget(body);
        list->setObjectName(QString::fromLatin1(name));
        list->setMaximumHeight(160);
        v->addWidget(list);
        // The two sections have separate redraw functions, so adding or removing an issued cheque
        // leaves the deposited list as it is.
        auto redraw = std::make_shared<std::function<void()>>();
        *redraw = [items, list, weak = std::weak_ptr(redraw)]() {
            const auto redraw = weak.lock();
            if (!redraw) return;
            list->clear();
            if (items->empty()) list->addItem(uiText("acc_no_entries"));
            for (size_t i = 0; i < items->size(); ++i) {
                const auto& it = (*items)[i];
                auto* item = new QListWidgetItem(list);
                auto* row = new QWidget;
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(4, 2, 4, 2);
                h->addWidget(new QLabel(it.refNo + QStringLiteral(" — ₹") + money2(it.amount) +
                                        QStringLiteral("\n") + dmy(it.refDate)),
                             1);
                auto* bin = new QToolButton;
                bin->setText(QStringLiteral("🗑"));
                h->addWidget(bin);
                item->setSizeHint(row->sizeHint());
                list->setItemWidget(item, row);
                QObject::connect(bin, &QToolButton::clicked, list, [items, i, redraw] {
                    items->erase(items->begin() + long(i));
                    // Postponed as in the bill list: the redraw removes the clicked button itself,
                    // and it also renews the positions stored in the remaining buttons.
                    QTimer::singleShot(0, [redraw] { (*redraw)(); });
                });
            }
        };
        (*redraw)();
        auto* add = new QPushButton(QStringLiteral("+ ") + uiText("add"), body);
        // The name of the button is built from that of the list, so issuedList gives
        // issuedListAdd, and the two buttons stay distinguishable by object name.
        add->setObjectName(QString::fromLatin1(name) + QStringLiteral("Add"));
        v->addWidget(add);
        connect(add, &QPushButton::clicked, d, [this, items, redraw, over = QPointer<QWidget>(d)]() {
            [](AddAccountScreen* screen, QPointer<QWidget> over,
               std::shared_ptr<std::vector<UnclearedBankItem>> items,
               std::shared_ptr<std::function<void()>> redraw) -> QCoro::Task<> {
                const ScreenRef self(screen);
                const auto item = co_await screen->_showAddBankItemDialog(over);
                if (!self || !item || !over) co_return;
                items->push_back(*item);
                (*redraw)();
            }(this, over, items, redraw);
        });
    };
    section(QStringLiteral("Issued Cheques (Uncleared)"), "#C62828", issued, "issuedList");
    section(QStringLiteral("Deposited Cheques (Uncleared)"), "#2E7D32", deposited, "depositedList");
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(uiText("cancel"), d);
    auto* save = new QPushButton(uiText("save"), d);
    save->setObjectName(QStringLiteral("bankSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    connect(save, &QPushButton::clicked, d, &QDialog::accept);
    const int r = co_await runDialog(d);
    if (d) d->deleteLater();
    if (!self || r != QDialog::Accepted) co_return;
    // Both lists are replaced together before the redraw, so the summary on the bank row does not
    // show one new count beside an old one.
    state_->_issuedItems = *issued;
    state_->_depositedItems = *deposited;
    refresh();
}

}  // namespace orvanta
