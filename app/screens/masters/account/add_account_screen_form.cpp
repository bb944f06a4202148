// The account master's form: its fields and rows, built once.
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/account/add_account_screen_p.h"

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
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "services/master_data/tds_master_service.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/text/typed_figure.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/duplicate_name_guard.h"

namespace orvanta {

// Builds the account form and ties its fields to AddAccountState. addLine makes a bare line edit,
// fieldRow puts a field into a box with its label and error line and records it in rows_, and
// buildForm adds the boxes in page order, so pages_ and state_ must exist before it runs. Line
// edits report through textEdited, which setText from code does not raise, so filling a field does
// not write back to the state; the check boxes use toggled, which code does raise. Labels get a
// labelKey property here, not their text.
QLineEdit* AddAccountScreen::addLine(const char* name, const char* labelKey, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    // The default of 0 leaves Qt's own limit in place; it does not mean an empty field.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setProperty("labelKey", QString::fromLatin1(labelKey));
    return edit;
}

// The name yields three handles: pan gives the box row_pan, the error label err_pan and the entry
// rows_ under pan. Names therefore have to be unique, as a second row with the same name would
// replace the first entry. The field may be a single control or a column holding several, and it
// becomes a child of the box.
QWidget* AddAccountScreen::fieldRow(QWidget* field, const char* name, const char* labelKey) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("row_") + QString::fromLatin1(name));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(2);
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
    // The error line takes no room until it is shown with a message.
    error->hide();
    v->addWidget(error);
    rows_[QString::fromLatin1(name)] = {box, error};
    return box;
}

void AddAccountScreen::buildForm() {
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QStringLiteral("accountForm"));
    // The form scrolls to the focused field; the area itself is no Tab stop (nothing shows it).
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(24, 12, 24, 12);
    form->setSpacing(6);
    scroll->setWidget(body);
    // Events of the viewport and of the body go through the screen's eventFilter before the
    // widgets handle them.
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
    // The field and the state receive the same capitalised text, so what is saved is what the user
    // sees. The address field below works the same way.
    connect(name_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capital = AddAccountState::wordCapitals(text);
        sync(name_->lineEdit(), capital);
        state_->_nameController = capital;
    });
    // The other names are passed as a function, so the guard can ask for them when it needs them
    // instead of keeping those known at build time. The callback tests guard_ because the member
    // is still null until the constructor has returned. Passing nullopt removes the error once the
    // name is no longer a duplicate.
    guard_ = new DuplicateNameGuard(
        name_->lineEdit(), [this]() { return state_->_otherAccountNames(); },
        [this] {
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
    // Without focus of its own the list leaves the keyboard in the group field, so the user can go
    // on typing while the suggestions are open.
    groupList_->setFocusPolicy(Qt::NoFocus);
    groupList_->hide();
    gv->addWidget(groupList_);
    auto* groupHelp = note(groupCol, "groupHelper");
    groupHelp->setProperty("labelKey", QStringLiteral("acc_group_helper"));
    gv->addWidget(groupHelp);
    form->addWidget(fieldRow(groupCol, "group", "acc_group_label"));
    // The order matters: the state takes the text, the list is refilled, and the count then
    // decides whether it is shown. A text without suggestions hides the list instead of leaving an
    // empty box.
    connect(group_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_->setGroupText(text);
        refreshGroupList();
        groupList_->setVisible(groupList_->count() > 0);
    });
    // pickHighlightedGroup takes no argument, so the clicked row is first made the current one.
    connect(groupList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        groupList_->setCurrentItem(item);
        pickHighlightedGroup();
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle. The verify, breakdown and save buttons do the same.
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
    // The field and the state both get the upper-case text: typing 27abc leaves 27ABC in each. The
    // PAN and MSME number fields follow the same pattern.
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
    // The category is handed over by its text, the asset type below by its position. So the
    // category texts must be ones the state knows, and the order of the type combo must agree with
    // what pickAssetType counts by. A negative index means no item and is ignored here.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        state_->pickAssetCategory(category_->itemText(index));
    });
    connect(assetType_, &QComboBox::activated, this, [this](int index) {
        if (refreshing_) return;
        state_->pickAssetType(index);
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
    connect(purchaseDate_, &QPushButton::clicked, this, [this]() -> void {
        auto* d = sheet(this, "purchaseDatePicker", uiText("acc_purchase_date_label"));
        auto* v = new QVBoxLayout(d);
        auto* edit = new QDateEdit(d);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        edit->setDateRange(QDate(2000, 1, 1), Clock::today());
        // The range is set before the date. Without a stored purchase date the picker opens on
        // today.
        edit->setDate(state_->_purchaseDate ? state_->_purchaseDate->date() : Clock::today());
        v->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
        v->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
        // The date reaches the state on OK; Cancel or closing leaves the stored one alone.
        connect(d, &QDialog::accepted, this,
                [this, edit] { state_->pickPurchaseDate(edit->date()); });
        // finished follows OK, Cancel and closing alike, so one connection covers the clean-up.
        // Deletion is deferred, which keeps the date field alive while the accepted handler reads
        // it.
        connect(d, &QDialog::finished, d, &QObject::deleteLater);
        // open returns at once and keeps the dialog modal over its window, so the rest happens in
        // the handlers above and not after this line.
        d->open();
    });

    jobWorkPaid_ = note(body, "jobWorkPaidNotice");
    form->addWidget(jobWorkPaid_);

    // Party block.
    mobile_ = addLine("mobileField", "acc_mobile_label", 10);
    // The pattern keeps out anything but digits and also matches an empty text, so the field can
    // be cleared. It does not ask for a full number: 98 passes here as well as ten digits.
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
    // The pair is recorded once more as a whole, beside the separate pincode and city entries. Its
    // error label is null because each of the two fields has its own, so code going through rows_
    // must allow for that.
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
    // toggled also comes when code calls setChecked, unlike the textEdited signal of the line
    // edits. The flag keeps a redraw from calling the setter as if the user had clicked.
    connect(msme_, &QCheckBox::toggled, this, [this](bool on) {
        if (refreshing_) return;
        state_->setMsmeRegistered(on);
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
    // findChild gives the first label in the box, which is the caption because fieldRow creates it
    // before the error label. Swapping that order, or leaving out the label key for this row,
    // would make this point at the error line.
    paymentTermsLabel_ = rows_[QStringLiteral("paymentTerms")].box->findChild<QLabel*>();
    connect(paymentTerms_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_paymentTermsController = text; });

    // Opening block.
    auto* openBox = new QWidget(body);
    auto* oh = new QHBoxLayout(openBox);
    oh->setContentsMargins(0, 0, 0, 0);
    opening_ = addLine("openingField", "acc_opening_balance_label");
    // An amount without sign: the side says which.
    const QString digits = QLatin1Char('[') + typedDigitRange() + QLatin1Char(']');
    // Digits, at most one point, digits. Both runs may be empty, so 12. and .5 can be typed on the
    // way to a full amount, while a second point as in 1.2.3 is refused.
    opening_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(digits + QStringLiteral("*[.]?") + digits + QLatin1Char('*')),
        opening_));
    side_ = new QComboBox(openBox);
    side_->setObjectName(QStringLiteral("sideField"));
    // These texts are values as well as captions: the handler below passes the chosen one to
    // setOpeningSide. Translating them would change what the state receives.
    side_->addItems({QStringLiteral("Dr"), QStringLiteral("Cr")});
    // Room for the side beside the arrow also in the focused look's thicker border.
    side_->setMinimumContentsLength(4);
    // The label sits next to the combo in the same row; which of the two is visible is not decided
    // in this method.
    fixedSide_ = new QLabel(QStringLiteral("Cr"), openBox);
    fixedSide_->setObjectName(QStringLiteral("fixedSide"));
    oh->addWidget(opening_, 1);
    oh->addWidget(side_);
    oh->addWidget(fixedSide_);
    form->addWidget(fieldRow(openBox, "opening", "acc_opening_balance_label"));
    connect(opening_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->setOpeningAmount(text); });
    connect(side_, &QComboBox::activated, this,
            [this](int index) { state_->setOpeningSide(side_->itemText(index)); });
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
    // Outside a dialog a push button is not auto-default by itself and reacts to Space alone. With
    // this set, Enter on the focused button saves too.
    save_->setAutoDefault(true);
    save_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A237E; color: white; padding: 10px; border-radius: 6px; }"
        "QPushButton:focus { background: #283593; }"));
    form->addWidget(save_);
    // Takes up the spare height on a tall window, so the rows stay together at the top instead of
    // spreading out.
    form->addStretch(1);
    connect(save_, &QPushButton::clicked, this, [this] { _saveAccount(); });
}

}  // namespace orvanta
