/*
 * Draws the company set-up as one scrolling form and joins it to a CompanySetupState, which holds
 * the values and does the work. Edits go from the widgets into the state; the state answers
 * through its handlers, and refresh() copies its values back into the widgets. The nested Dialogs
 * class puts the state's questions to the user, each as a coroutine that ends with the answer. The
 * constructor must set the handlers and build the widgets before it opens the state, and a change
 * of language builds the widgets again around that same state. Bank cards are told apart by an
 * accountCode property, which the event filter uses for the long press and its keys.
 */
#include "screens/company/setup/company_setup_screen.h"
#include "screens/company/setup/company_setup_screen_p.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "platform/message_channel.h"
#include "screens/company/bill_series_screen.h"
#include "screens/imports/busy_import_flow.h"
#include "screens/masters/gst_verify_dialog.h"
#include "screens/security/company_security_service.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "theme/app_colors.h"
#include "theme/control_styles.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/first_error_focus.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/line_icon.h"
#include "widgets/pages/page_background.h"
#include "widgets/pages/page_task.h"

namespace orvanta {

namespace {

// The pencil of a small button beside a field that opens the field's details, drawn in
// `colour`: a pencil sign of the fonts is drawn in hairlines or in an emoji's own colours.
void paintPencil(QToolButton* button, const QColor& colour) {
    // The colour is baked into the pixmap, so a change of colour means painting again, as
    // refresh() does for the signatory's button. The device's pixel ratio is passed along to keep
    // the 20-pixel drawing sharp on dense screens.
    button->setIcon(QIcon(
        lineIconPixmap(LineIcon::pencil, 20, colour, button->devicePixelRatioF())));
}

// Such a button, named by its tooltip.
void makePencilButton(QToolButton* button, const QColor& colour) {
    paintPencil(button, colour);
    // The same 20 pixels as the drawing, so the icon is not scaled.
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(control_styles::signButton());
}

}  // namespace

// ---- the dialogs ----------------------------------------------------------------------

class CompanySetupScreen::Dialogs final : public CompanySetupDialogs {
  public:
    // The screen owns this object through dialogs_, so the plain pointer back to it is not an
    // ownership.
    explicit Dialogs(CompanySetupScreen* screen) : screen_(screen) {}

    // Shows the two modes as buttons and returns the one clicked, or nullopt when the dialog is
    // left without a choice. The mode passed as current is marked but not preselected: leaving the
    // dialog does not return it.
    QCoro::Task<std::optional<QString>> pickTdsMode(bool dismissible,
                                                    std::optional<QString> current) override {
        // The question comes up by itself once a valid TAN is typed: the keys go on in the
        // field after the TAN when it is answered. Opened from the pencil, they come back to it.
        QPointer<QWidget> focusAfter = QApplication::focusWidget();
        if (focusAfter == screen_->tan_) focusAfter = screen_->street_->lineEdit();
        // Done after focusAfter has noted the widget; clearing first would leave nothing to go
        // back to.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        auto* d = new QDialog(screen_);
        d->setObjectName(s("tdsModeDialog"));
        d->setWindowTitle(uiText("csetup_tds_mode_title"));
        auto* v = new QVBoxLayout(d);
        v->addWidget(new QLabel(uiText("csetup_tds_mode_title"), d));
        // Shared between the click handlers and this coroutine, so the answer can be read after
        // the dialog has closed. It stays empty unless an option is clicked.
        auto choice = std::make_shared<QString>();
        // Captures by reference, as it is called just below and not kept. The click handler inside
        // lives on with the button and so copies what it needs; mode may be copied as a pointer
        // because the callers pass string literals.
        const auto option = [&](const char* mode, const char* title, const char* desc) {
            // The filled circle marks the current mode; with no current mode both circles are
            // empty.
            const bool on = current && *current == QString::fromLatin1(mode);
            auto* b = new QPushButton((on ? s("◉  ") : s("○  ")) + uiText(title) + s("\n") + uiText(desc), d);
            b->setObjectName(s("tds_") + QString::fromLatin1(mode));
            b->setStyleSheet(s("text-align: left; padding: 8px;"));
            QObject::connect(b, &QPushButton::clicked, d, [d, choice, mode] {
                *choice = QString::fromLatin1(mode);
                d->accept();
            });
            v->addWidget(b);
        };
        option("MANUAL", "csetup_tds_mode_manual", "csetup_tds_mode_manual_desc");
        option("DYNAMIC", "csetup_tds_mode_dynamic", "csetup_tds_mode_dynamic_desc");
        if (dismissible) {
            auto* cancel = new QPushButton(uiText("cancel"), d);
            QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
            v->addWidget(cancel, 0, Qt::AlignRight);
        } else {
            // The close button and Escape are the two ways out that would leave the question
            // unanswered, so both are shut here. What remains is a click on one of the options.
            d->setWindowFlag(Qt::WindowCloseButtonHint, false);
            d->installEventFilter(new EscapeEater(d));
        }
        co_await runSetupDialog(d);
        // The widget may have been deleted or hidden while the question was open, and then the
        // focus stays where it is.
        if (focusAfter && focusAfter->isVisible()) focusAfter->setFocus(Qt::OtherFocusReason);
        if (choice->isEmpty()) co_return std::nullopt;
        co_return *choice;
    }
    // Opens the box without blocking and resumes when it has finished. The answer is true just for
    // a click on the accepting button; Cancel, Escape and closing the box all give false.
    QCoro::Task<bool> confirmMakeDefault(QString accountName) override {
        auto* box =
            new QMessageBox(QMessageBox::Question, uiText("csetup_change_default_bank_title"),
                            AppStrings::template_(s("csetup_change_default_bank_body_template"),
                                                  {{s("account"), accountName}}),
                            QMessageBox::NoButton, screen_);
        box->setObjectName(s("changeDefaultBankDialog"));
        box->addButton(uiText("cancel"), QMessageBox::RejectRole);
        QPushButton* yes = box->addButton(uiText("csetup_yes_set_default"), QMessageBox::AcceptRole);
        QPointer<QPushButton> yesGuard(yes);
        QPointer<QMessageBox> guard(box);
        box->open();
        co_await qCoro(box, &QDialog::finished);
        // The box is a child of the screen and can be deleted along with it, or with its widgets
        // when the language changes. The guards turn null then, and the answer counts as no.
        const bool ok = guard && yesGuard && guard->clickedButton() == yesGuard.data();
        // Deleted later and not at once, since this code may be running from inside the box's own
        // finished signal.
        if (guard) guard->deleteLater();
        co_return ok;
    }
    // Works as confirmMakeDefault() does: the question does not block, and whatever is not a click
    // on Yes leaves the account in place.
    QCoro::Task<bool> confirmDeleteBank() override {
        auto* box =
            new QMessageBox(QMessageBox::Warning, uiText("confirm_delete"),
                            uiText("csetup_confirm_delete_bank_body"), QMessageBox::NoButton, screen_);
        box->setObjectName(s("confirmDeleteBankDialog"));
        box->addButton(uiText("no"), QMessageBox::RejectRole);
        QPushButton* yes = box->addButton(uiText("yes"), QMessageBox::AcceptRole);
        // Red sets the button that deletes apart from the one that does not.
        yes->setStyleSheet(s("color: #c62828;"));
        QPointer<QPushButton> yesGuard(yes);
        QPointer<QMessageBox> guard(box);
        box->open();
        co_await qCoro(box, &QDialog::finished);
        const bool ok = guard && yesGuard && guard->clickedButton() == yesGuard.data();
        if (guard) guard->deleteLater();
        co_return ok;
    }
    // The outcome is awaited but dropped, so the save carries on whether or not the security was
    // set up. The sources must hold a books pointer, as it is dereferenced here without a test.
    QCoro::Task<> setUpSecurity(QString companyId) override {
        QCoro::Task<SecurityDialogState::Outcome> dialog =
            CompanySecurityService::showSetupDialog(*screen_->sources().books, screen_, companyId);
        co_await std::move(dialog);
    }
    QCoro::Task<std::optional<GstTaxpayer>> verifyGstin(QString gstin) override {
        QCoro::Task<std::optional<GstTaxpayer>> shown =
            GstVerifyDialog::show(screen_, gstin, screen_->gstPortal_);
        co_return co_await std::move(shown);
    }
    QCoro::Task<> showVerifyResult(GstTaxpayer taxpayer) override {
        co_await showGstVerifyResult(screen_, taxpayer);
    }
    // Puts the dialog off to the next turn of the event loop, so the caller finishes its own work
    // first. By then the page may be gone or hidden, hence the second look. The TAN field is
    // handed over as the dialog's argument.
    void openSignatoryDialog() override {
        QPointer<CompanySetupScreen> guard(screen_);
        QTimer::singleShot(0, screen_, [guard] {
            if (guard && guard->isVisible()) guard->_showProprietorDialog(guard->tanField());
        });
    }
    // Returns once the pushed page has been left. Outside a navigator stack there is nowhere to
    // push it, so the call ends at once.
    QCoro::Task<> openBillSeries(QString companyId, bool openNew) override {
        NavigatorStack* nav = NavigatorStack::of(screen_);
        if (!nav) co_return;
        auto* page = new BillSeriesScreen(screen_->sources(), companyId, openNew);
        co_await nav->pushAndWait(page);
    }
    QCoro::Task<bool> importBusyData(QString companyId) override {
        QCoro::Task<bool> flow = BusyImportFlow::start(screen_, screen_->sources(), companyId);
        const bool imported = co_await std::move(flow);
        co_return imported;
    }
    // Asks for the file through the platform's message channel, offering a single filter of image
    // types. The path comes back as text.
    QCoro::Task<std::optional<QString>> pickLogo() override {
        Json filter = Json::object();
        filter["name"] = "Image";
        filter["extensions"] = Json::array({"png", "jpg", "jpeg", "webp", "bmp", "gif"});
        Json args = Json::object();
        args["filters"] = Json::array({filter});
        const ChannelResult r =
            co_await MessageChannel(s("file_dialog")).call(s("chooseFileToOpen"), args);
        // A failed call, an answer that is not text and an empty path all mean that no logo was
        // picked. The type is tested before get(), which would throw on another one.
        if (!r.ok || !r.value.is_string() || r.value.get<std::string>().empty())
            co_return std::nullopt;
        co_return QString::fromStdString(r.value.get<std::string>());
    }
    QCoro::Task<> showLinkFailed(QString reason) override {
        auto* box = new QMessageBox(QMessageBox::Warning, uiText("csetup_google_signin_failed"), reason,
                                    QMessageBox::Ok, screen_);
        // Lets the user select and copy the reason for the failure.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        co_await runSetupDialog(box);
    }
    QCoro::Task<> showRestoreIncomplete() override {
        auto* box = new QMessageBox(QMessageBox::Warning, uiText("csetup_restore_incomplete_title"),
                                    uiText("csetup_restore_incomplete_body"), QMessageBox::Ok, screen_);
        co_await runSetupDialog(box);
    }

  private:
    // Keeps Escape from closing a question that must be answered.
    class EscapeEater final : public QObject {
      public:
        using QObject::QObject;
        // QDialog turns an Escape press into a rejection. A button does not use that key, so the
        // press travels up to the dialog, where this filter swallows it by returning true. Other
        // events take their usual way.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                return true;
            return QObject::eventFilter(o, e);
        }
    };

    CompanySetupScreen* screen_;
};

// ---- the screen -----------------------------------------------------------------------

CompanySetupScreen::CompanySetupScreen(CompanySetupSources sources, QUrl gstPortal,
                                       MakerContact maker,
                                       QVariant routeArgument, QWidget* parent)
    : QWidget(parent),
      gstPortal_(std::move(gstPortal)),
      routeArgument_(std::move(routeArgument)),
      dialogs_(std::make_unique<Dialogs>(this)),
      state_(std::make_unique<CompanySetupState>(sources, routeArgument_, dialogs_.get())),
      sources_(std::move(sources)),
      maker_(std::move(maker)) {
    setObjectName(s("companySetupScreen"));
    fillWithPageBackground(this);
    longPress_ = new QTimer(this);
    // A long press is a press held for 500 ms. The event filter starts the timer when the mouse
    // goes down on a bank card and stops it on release, so a shorter click does not ask.
    longPress_->setSingleShot(true);
    longPress_->setInterval(500);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // Nothing is held any more, so there is no account to ask about.
        if (!pressed_) return;
        const QString code = pressed_->property("accountCode").toString();
        const QString name = pressed_->property("accountName").toString();
        // Cleared before the question opens, once code and name have been copied, so the card
        // under the mouse is no longer needed while the dialog is up.
        pressed_ = nullptr;
        askDefault(code, name);
    });
    QPointer<CompanySetupScreen> self(this);
    state_->onChanged = [this] { refresh(); };
    // Green, red and the remaining kind, orange, become the success, error and warning tones of
    // the notice bar.
    state_->onNotice = [this](const QString& text, CompanySetupState::NoticeKind kind) {
        const NoticeBar::Tone tone =
            kind == CompanySetupState::NoticeKind::green ? NoticeBar::Tone::success
            : kind == CompanySetupState::NoticeKind::red ? NoticeBar::Tone::error
                                                         : NoticeBar::Tone::warning;
        NoticeBar::of(this)->post(text, tone);
    };
    state_->onFocusName = [this] { nameField()->setFocus(); };
    // Inside a navigator stack the page is popped; standing alone, it closes as a window of its
    // own.
    state_->onClose = [this] {
        if (auto* nav = NavigatorStack::of(this))
            nav->pop();
        else
            close();
    };
    // QPixmap can answer for a path from the application's pixmap cache. Emptying it makes the
    // next refresh() read the logo from its file again.
    state_->onLogoMoved = [] { QPixmapCache::clear(); };
    // Holds a guarded pointer instead of this, because the state asks it after waits during which
    // the screen may have gone.
    state_->isMounted = [self] { return CompanySecurityService::isShown(self.data()); };
    // The widgets have to exist before open(), since a change reported by the state leads straight
    // to refresh().
    build();
    // deleteLater() leaves children() unchanged while the loop walks it, and spares a widget whose
    // event is still being handled. The long-press timer is no widget and so survives, and the
    // form's values survive in the state.
    connect(&AppLanguageNotifier::instance(), &AppLanguageNotifier::changed, this, [this] {
        // Every text comes from the table: build the page again around the same state.
        for (QObject* child : children())
            if (auto* w = qobject_cast<QWidget*>(child)) w->deleteLater();
        // A widget holds one layout, so the old one has to go before build() can install another.
        delete layout();
        // The cards counted here are on their way out, and -1 is a count that no list of accounts
        // can have.
        shownExtraCount_ = -1;
        build();
    });
    state_->open();
}

CompanySetupScreen::~CompanySetupScreen() {
    // These handlers capture this screen, and the state still exists while the body runs, so they
    // are taken away first. The state tests onNotice, onClose and onFocusName before calling them.
    // It calls isMounted without such a test, so that one stays set.
    state_->onChanged = nullptr;
    state_->onNotice = nullptr;
    state_->onClose = nullptr;
    state_->onFocusName = nullptr;
}

QWidget* CompanySetupScreen::primaryBankCard() const {
    return primaryCard_;
}

QLineEdit* CompanySetupScreen::nameField() const {
    return name_->lineEdit();
}

// Creates the widgets from top to bottom, connects each to the state and ends with refresh(),
// which fills in the values. It runs again after a change of language, so it must not keep
// anything from an earlier run.
void CompanySetupScreen::build() {
    CompanySetupState& st = *state_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(s("csetup_title"), AppScreen::welcome, AppBar::Leading::logo, this));
    auto* scroll = new QScrollArea(this);
    // The form scrolls to the focused field; the area itself is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(s("setupScroll"));
    // The body follows the width of the scroll area, so the form scrolls up and down instead of
    // keeping a fixed size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(24, 12, 24, 16);
    v->setSpacing(8);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
    root->addWidget(new BrandFooter(maker_, this));
    // After a rebuild the old entries would point to labels that are about to be deleted.
    errors_.clear();
    // Puts a field and its error line one below the other and files the line under the field's
    // name. That name must be the key the state uses in _fieldErrors, or the message finds no
    // line. Fields that share a row with a button or a ring add their line by hand.
    const auto withError = [&](QVBoxLayout* into, QWidget* w, const QString& fieldName) {
        into->addWidget(w);
        QLabel* e = errorLine(w->parentWidget());
        errors_[fieldName] = e;
        into->addWidget(e);
    };

    // Company / firm details.
    v->addWidget(setupHeading(uiText("csetup_company_firm_details"), body));
    QFrame* company = card(body);
    auto* c = new QVBoxLayout(company);
    c->setContentsMargins(14, 12, 14, 12);
    gstin_ = field(uiText("csetup_gstin_number_label"), company, 15);
    gstin_->setObjectName(s("gstinField"));
    upperCaseAsTyped(gstin_);
    // textEdited is sent for the user's typing but not for setText(), so the values written by
    // refresh() do not come back to the state as edits. The other line edits rely on this too.
    connect(gstin_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setGstin(v); });
    c->addWidget(caption(uiText("csetup_gstin_number_label"), company));
    gstinRow_ = new GstinVerifyRow(
        gstin_, false, [this] { startPageTask(this, state_->_verifyGstin()); }, company);
    c->addWidget(gstinRow_);
    gstinHelp_ = helpLine(company);
    c->addWidget(gstinHelp_);

    c->addWidget(caption(uiText("csetup_company_name_hint") + s(" *"), company));
    auto* nameRow = new QHBoxLayout;
    name_ = new CustomRequiredField(uiText("csetup_company_name_hint") + s(" *"), uiText("csetup_required"),
                                    {}, std::nullopt, company);
    name_->setObjectName(s("nameField"));
    connect(name_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setName(v); });
    // eventFilter() watches for this field losing the focus, to hold back a duplicate name.
    name_->lineEdit()->installEventFilter(this);
    nameRow->addWidget(name_, 1);
    signatory_ = new QToolButton(company);
    signatory_->setObjectName(s("signatoryButton"));
    makePencilButton(signatory_, AppColors::color(AppColors::mutedInk));
    signatory_->setToolTip(uiText("csetup_asig_title"));
    signatory_->setAccessibleName(signatory_->toolTip());
    signatory_->setEnabled(!st.companyId().isEmpty());
    connect(signatory_, &QToolButton::clicked, this, [this] { _showProprietorDialog(); });
    nameRow->addWidget(signatory_);
    logo_ = new QToolButton(company);
    logo_->setObjectName(s("logoButton"));
    logo_->setFixedSize(60, 60);
    logo_->setIconSize(QSize(56, 56));
    connect(logo_, &QToolButton::clicked, this, [this] { startPageTask(this, state_->_uploadLogo()); });
    nameRow->addWidget(logo_);
    c->addLayout(nameRow);
    errors_[s("name")] = nullptr;  // the required field shows its own

    pan_ = field(uiText("csetup_pan_number_label") + s(" *"), company, 10);
    pan_->setObjectName(s("panField"));
    upperCaseAsTyped(pan_);
    connect(pan_, &QLineEdit::textEdited, this, [this](const QString& v) { state_->setPan(v); });
    c->addWidget(caption(uiText("csetup_pan_number_label") + s(" *"), company));
    withError(c, pan_, s("pan"));
    panHelp_ = helpLine(company);
    c->addWidget(panHelp_);

    c->addWidget(caption(uiText("csetup_tan_number_label"), company));
    auto* tanRow = new QHBoxLayout;
    tan_ = field(uiText("csetup_tan_number_label"), company, 10);
    tan_->setObjectName(s("tanField"));
    upperCaseAsTyped(tan_);
    // setTan() is a coroutine, as it may have to wait, so it is started as a task of the page and
    // not simply called.
    connect(tan_, &QLineEdit::textEdited, this,
            [this](const QString& v) { startPageTask(this, state_->setTan(v)); });
    tanRow->addWidget(tan_, 1);
    tanEdit_ = new QToolButton(company);
    tanEdit_->setObjectName(s("tanEditButton"));
    makePencilButton(tanEdit_, AppColors::color(AppColors::navy));
    tanEdit_->setToolTip(uiText("csetup_tds_mode_title"));
    tanEdit_->setAccessibleName(tanEdit_->toolTip());
    connect(tanEdit_, &QToolButton::clicked, this,
            [this] { startPageTask(this, state_->_pickTdsMode(true)); });
    tanRow->addWidget(tanEdit_);
    c->addLayout(tanRow);
    QLabel* tanError = errorLine(company);
    errors_[s("tan")] = tanError;
    c->addWidget(tanError);
    tanHelp_ = helpLine(company);
    c->addWidget(tanHelp_);

    // Field and help line share one box, so refresh() can show or hide them with a single call.
    cinBox_ = new QWidget(company);
    auto* cinLayout = new QVBoxLayout(cinBox_);
    cinLayout->setContentsMargins(0, 0, 0, 0);
    cin_ = field(s("CIN"), cinBox_);
    upperCaseAsTyped(cin_);
    // Assigned straight to the state without a setter, so typing here sets off neither a check nor
    // a redraw.
    connect(cin_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->_cinController = v.toUpper(); });
    cinLayout->addWidget(cin_);
    QLabel* cinHelp = helpLine(cinBox_);
    cinHelp->setText(s("Corporate Identification Number"));
    cinLayout->addWidget(cinHelp);
    c->addWidget(cinBox_);

    street_ = new CustomRequiredField(uiText("csetup_street_address_hint") + s(" *"),
                                      uiText("csetup_required"), {}, std::nullopt, company);
    street_->setObjectName(s("streetField"));
    connect(street_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setStreet(v); });
    c->addWidget(caption(uiText("csetup_street_address_hint") + s(" *"), company));
    c->addWidget(street_);

    c->addWidget(caption(uiText("csetup_pincode_hint") + s(" *"), company));
    auto* pinRow = new QHBoxLayout;
    pincode_ = field(uiText("csetup_pincode_hint") + s(" *"), company, 6);
    pincode_->setObjectName(s("pincodeField"));
    // Allows nought to six digits, because a shorter number has to pass while it is being typed:
    // 1100 is accepted here on the way to 110001. Whether the number is complete is judged
    // elsewhere.
    pincode_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(s("^\\d{0,6}$")), pincode_));
    connect(pincode_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setPincode(v); });
    pinRow->addWidget(pincode_, 1);
    pinRing_ = new CircularProgressIndicator(16, company);
    pinRow->addWidget(pinRing_);
    c->addLayout(pinRow);
    QLabel* pinError = errorLine(company);
    errors_[s("pincode")] = pinError;
    c->addWidget(pinError);

    c->addWidget(
        caption(uiText("csetup_area_city_hint") + s(" *  /  ") + uiText("csetup_district_label"), company));
    auto* areaRow = new QHBoxLayout;
    area_ = field(uiText("csetup_area_city_hint") + s(" *"), company);
    connect(area_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->_areaController = v; });
    district_ = field(uiText("csetup_district_label"), company);
    // District and state are disabled, so their text comes from the state through refresh() and
    // not from the keyboard. The save compares this state name with the one of the GSTIN.
    district_->setEnabled(false);
    areaRow->addWidget(area_, 1);
    areaRow->addWidget(district_, 1);
    c->addLayout(areaRow);
    stateField_ = field(uiText("csetup_state_label"), company);
    stateField_->setEnabled(false);
    c->addWidget(caption(uiText("csetup_state_label"), company));
    c->addWidget(stateField_);

    msme_ = field(s("UDYAM-DL-04-1234567"), company, 19);
    msme_->setObjectName(s("msmeField"));
    msme_->setToolTip(uiText("csetup_msme_number_label"));
    upperCaseAsTyped(msme_);
    connect(msme_, &QLineEdit::textEdited, this, [this](const QString& v) { state_->setMsme(v); });
    c->addWidget(caption(uiText("csetup_msme_number_label"), company));
    withError(c, msme_, s("msme"));

    email_ = field(s("EMAIL"), company);
    // Shows the address held by the state; the button below is the way to change it.
    email_->setEnabled(false);
    emailCaption_ = caption(s("EMAIL"), company);
    c->addWidget(emailCaption_);
    c->addWidget(email_);
    link_ = new QPushButton(company);
    link_->setObjectName(s("linkGoogleButton"));
    connect(link_, &QPushButton::clicked, this,
            [this] { startPageTask(this, state_->_linkGoogleAccount()); });
    c->addWidget(link_);

    c->addWidget(caption(uiText("csetup_mobile_number_label"), company));
    auto* mobileRow = new QHBoxLayout;
    mobileRow->addWidget(new QLabel(s("+91 "), company));
    mobile_ = field(uiText("csetup_mobile_number_label"), company, 10);
    mobile_->setObjectName(s("mobileField"));
    // As with the PIN code, a number still too short has to be accepted while it is typed; letters
    // and an eleventh digit are not.
    mobile_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(s("^\\d{0,10}$")), mobile_));
    connect(mobile_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setMobile(v); });
    mobileRow->addWidget(mobile_, 1);
    c->addLayout(mobileRow);
    QLabel* mobileError = errorLine(company);
    errors_[s("mobile")] = mobileError;
    c->addWidget(mobileError);
    v->addWidget(company);

    // Bank details.
    v->addWidget(setupHeading(uiText("csetup_bank_details_heading"), body));
    auto* strip = new QLabel(s("ⓘ  ") + uiText("csetup_account_prints_on_bill"), body);
    strip->setStyleSheet(
        s("background: #e3f2fd; color: #0d47a1; padding: 6px; "
          "border-radius: 4px;"));
    v->addWidget(strip);
    primaryCard_ = card(body);
    primaryCard_->setObjectName(s("primaryBankCard"));
    // Lets the card be reached by Tab as well as by a click, so the keys in eventFilter() can
    // stand in for the long press.
    primaryCard_->setFocusPolicy(Qt::StrongFocus);
    // The card takes keys of its own: its focus shows as a ring.
    primaryCard_->setStyleSheet(s("#primaryBankCard:focus { border: 2px solid #F59E0B; }"));
    // This property is how eventFilter() knows an account's card, and its value is the code handed
    // to askDefault(). The matching accountName is set in refresh(), as the bank's name can change
    // while the form is open.
    primaryCard_->setProperty("accountCode", s("ACC_PRIMARY_BANK"));
    primaryCard_->installEventFilter(this);
    auto* b = new QVBoxLayout(primaryCard_);
    b->setContentsMargins(14, 12, 14, 12);
    defaultBadge_ = new QLabel(s("✔ ") + uiText("csetup_default_prints_on_bills"), primaryCard_);
    defaultBadge_->setStyleSheet(
        s("background: #2e7d32; color: white; padding: 3px 8px; "
          "border-radius: 4px;"));
    b->addWidget(defaultBadge_, 0, Qt::AlignLeft);
    b->addWidget(caption(s("IFSC CODE"), primaryCard_));
    auto* ifscRow = new QHBoxLayout;
    ifsc_ = field(s("IFSC CODE"), primaryCard_, 11);
    ifsc_->setObjectName(s("ifscField"));
    upperCaseAsTyped(ifsc_);
    connect(ifsc_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setPrimaryIfsc(v); });
    ifscRow->addWidget(ifsc_, 1);
    ifscRing_ = new CircularProgressIndicator(16, primaryCard_);
    ifscRow->addWidget(ifscRing_);
    b->addLayout(ifscRow);
    bankName_ = field(uiText("csetup_bank_name_label"), primaryCard_);
    bankName_->setObjectName(s("bankNameField"));
    connect(bankName_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setPrimaryBankName(v); });
    b->addWidget(caption(uiText("csetup_bank_name_label"), primaryCard_));
    b->addWidget(bankName_);
    accountNo_ = field(uiText("csetup_account_number_label"), primaryCard_);
    connect(accountNo_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setPrimaryAccountNo(v); });
    b->addWidget(caption(uiText("csetup_account_number_label"), primaryCard_));
    b->addWidget(accountNo_);
    branch_ = field(uiText("csetup_branch_address_autofetch_label"), primaryCard_);
    branch_->setEnabled(false);
    b->addWidget(caption(uiText("csetup_branch_address_autofetch_label"), primaryCard_));
    b->addWidget(branch_);
    b->addWidget(caption(uiText("acc_opening_balance_label") + s("  /  ") + uiText("acc_dr_cr_type_label"),
                         primaryCard_));
    auto* openingRow = new QHBoxLayout;
    opening_ = field(uiText("acc_opening_balance_label"), primaryCard_);
    opening_->setObjectName(s("openingField"));
    opening_->setValidator(amountValidator(opening_));
    connect(opening_, &QLineEdit::textEdited, this,
            [this](const QString& v) { state_->setPrimaryOpening(v); });
    side_ = new QComboBox(primaryCard_);
    // Filled before the signal is connected: adding the first item selects it, and that must not
    // reach the state as the user's choice.
    side_->addItems({s("Dr"), s("Cr")});
    side_->setToolTip(uiText("acc_dr_cr_type_label"));
    connect(side_, &QComboBox::currentTextChanged, this, [this](const QString& v) {
        // currentTextChanged is also sent when refresh() selects the side, so the flag keeps the
        // state's own value from being reported back as an edit.
        if (!refreshing_) state_->setPrimaryOpeningSide(v);
    });
    openingRow->addWidget(opening_, 5);
    openingRow->addWidget(side_, 3);
    b->addLayout(openingRow);
    QLabel* openingError = errorLine(primaryCard_);
    errors_[s("bankOpening")] = openingError;
    b->addWidget(openingError);
    v->addWidget(primaryCard_);
    // Starts empty; the cards of the further accounts are put in by rebuildExtraBanks(), which
    // refresh() calls.
    extraBox_ = new QWidget(body);
    extraLayout_ = new QVBoxLayout(extraBox_);
    extraLayout_->setContentsMargins(0, 0, 0, 0);
    v->addWidget(extraBox_);
    auto* addBank = new QPushButton(s("+  ") + uiText("csetup_add_another_bank_account"), body);
    addBank->setObjectName(s("addBankButton"));
    connect(addBank, &QPushButton::clicked, this, [this] { _showAddBankAccountDialog(); });
    v->addWidget(addBank);
    QLabel* hint = helpLine(body);
    hint->setText(uiText("csetup_long_press_default_hint"));
    v->addWidget(hint);

    // Terms, books start, series, save.
    v->addWidget(setupHeading(uiText("csetup_bill_terms_heading"), body));
    terms_ = new QPlainTextEdit(body);
    terms_->setObjectName(s("termsField"));
    // Tab leaves the box (a tab is never part of the terms).
    terms_->setTabChangesFocus(true);
    terms_->setPlaceholderText(uiText("csetup_terms_label"));
    // Room for four lines and 16 pixels for the edges: with a line spacing of 17 pixels the box is
    // 4 * 17 + 16 = 84 high. Longer terms scroll inside it.
    terms_->setFixedHeight(terms_->fontMetrics().lineSpacing() * 4 + 16);
    connect(terms_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged is sent for setPlainText() as well as for typing, so the text that refresh()
        // puts in is passed over.
        if (!refreshing_) state_->_billTermsController = terms_->toPlainText();
    });
    v->addWidget(terms_);
    v->addWidget(setupHeading(uiText("csetup_books_start_from_heading"), body));
    year_ = new QComboBox(body);
    year_->setObjectName(s("yearPicker"));
    year_->setToolTip(uiText("csetup_select_year"));
    // The years go in before the signal is connected, so the entry selected by default does not
    // overwrite the year held by the state.
    year_->addItems(CompanySetupState::_getYearList());
    connect(year_, &QComboBox::currentTextChanged, this, [this](const QString& y) {
        if (refreshing_) return;
        state_->pickBooksStartYear(y);
    });
    v->addWidget(caption(uiText("csetup_select_year"), body));
    v->addWidget(year_, 0, Qt::AlignLeft);
    yearNote_ = new QLabel(body);
    yearNote_->setStyleSheet(s("color: #2e7d32;"));
    v->addWidget(yearNote_);
    importData_ = new QCheckBox(uiText("csetup_import_data"), body);
    importData_->setObjectName(s("importBusyData"));
    // This handler does not look at refreshing_, so refresh() has to block the box's signals when
    // it sets the tick.
    connect(importData_, &QCheckBox::toggled, this,
            [this](bool on) { state_->tickImportData(on); });
    v->addWidget(importData_);
    seriesButton_ = new QPushButton(body);
    seriesButton_->setFlat(true);
    connect(seriesButton_, &QPushButton::clicked, this,
            [this] { startPageTask(this, state_->_openBillSeries(false)); });
    v->addWidget(seriesButton_, 0, Qt::AlignLeft);
    addSeries_ = new QCheckBox(uiText("csetup_add_series"), body);
    connect(addSeries_, &QCheckBox::toggled, this,
            [this](bool on) { state_->tickAddBillSeries(on); });
    v->addWidget(addSeries_);
    save_ = new QPushButton(s("✔  ") + uiText("csetup_save_details"), body);
    save_->setObjectName(s("saveButton"));
    save_->setFixedHeight(54);
    save_->setStyleSheet(s("background: #1565c0; color: white; font-weight: bold;"));
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    v->addWidget(save_);
    v->addStretch(1);
    // The state already holds values, on the first build and even more so after a change of
    // language; this puts them into the new widgets.
    refresh();
}

// The lambda captures nothing and takes the guarded pointer as a parameter. A parameter is copied
// into the coroutine's frame and lasts across the wait, while captures would vanish with the
// temporary lambda.
void CompanySetupScreen::save() {
    // An error of the save or of the import it starts is shown, not lost with the task.
    startPageTask(this, [](QPointer<CompanySetupScreen> self) -> QCoro::Task<> {
        co_await self->state_->_saveData();
        // A save that succeeds may have closed the page, so the pointer is tested before the
        // errors are read.
        if (self && !self->state_->_fieldErrors.isEmpty()) self->focusFirstError();
    }(this));
}

// Matches the names in _fieldErrors to the widgets that can take the focus. A field with an error
// has to be listed here to be considered.
void CompanySetupScreen::focusFirstError() {
    const QMap<QString, QWidget*> fields{{s("name"), name_->lineEdit()},
                                         {s("pan"), pan_},
                                         {s("tan"), tan_},
                                         {s("street"), street_->lineEdit()},
                                         {s("pincode"), pincode_},
                                         {s("msme"), msme_},
                                         {s("mobile"), mobile_},
                                         {s("bankOpening"), opening_}};
    std::vector<QWidget*> inError;
    // QMap is walked in the order of its keys, bankOpening before mobile and name, so inError does
    // not follow the order of the page. Finding the first one is left to focusFirstFieldInError().
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (state_->_fieldErrors.contains(it.key())) inError.push_back(it.value());
    focusFirstFieldInError(findChild<QScrollArea*>(s("setupScroll")), inError);
}

// Copies the whole state into the widgets, from the top of the page to the bottom, each time the
// state reports a change. That includes changes made by typing, so the texts are set in a way that
// keeps the cursor in its place.
void CompanySetupScreen::refresh() {
    // save_ is among the last widgets that build() creates; while it is null, the fields used
    // below may be missing too.
    if (!save_) return;
    // While this is set, the handlers of the side, the terms and the year ignore their signals,
    // which Qt also sends for changes made by code.
    refreshing_ = true;
    CompanySetupState& st = *state_;
    setTextKeepingCursor(gstin_, st._gstinController);
    gstin_->setReadOnly(st.gstLocked());
    // The button to verify appears for a valid number that may still be changed.
    gstinRow_->setShowButton(st._gstinValid && !st.gstLocked());
    // The lock's text comes first, then the hint for an empty field. For a number that has been
    // typed, the line is a check mark once it is verified and blank before that.
    setHelp(gstinHelp_,
            st.gstLocked()                  ? uiText("csetup_gst_locked_fy")
            : st._gstinController.isEmpty() ? uiText("csetup_gstin_helper")
                                            : (st.gstinVerified() ? s("✔") : QString()),
            st.gstinVerified() ? "#2e7d32" : "#5f6b7a");
    setTextKeepingCursor(nameField(), st._nameController);
    // Worked out afresh on each redraw, so the message goes as soon as the name differs from the
    // other companies' names.
    name_->setErrorText(st._isDuplicateName()
                            ? std::optional<QString>(uiText("csetup_duplicate_company_name"))
                            : std::nullopt);
    // Green while the signatory's details are there, else grey; both read on the white.
    paintPencil(signatory_, st._signatoryDetailsPresent
                                ? AppColors::readableOn(QColor(0x2E, 0x7D, 0x32), Qt::white)
                                : AppColors::color(AppColors::mutedInk));
    if (st._logoPath) {
        QPixmap logo(*st._logoPath);
        logo_->setIcon(QIcon(logo));
        logo_->setText(QString());
    } else {
        logo_->setIcon(QIcon());
        logo_->setText(s("+ LOGO"));
    }
    setTextKeepingCursor(pan_, st._panController);
    // A GSTIN contains the PAN as its third to twelfth characters: 07ABCDE1234F1Z5 holds
    // ABCDE1234F. With a valid GSTIN the PAN is therefore not typed separately, and the field is
    // disabled.
    pan_->setEnabled(!st._gstinValid);
    pan_->setReadOnly(st._gstinValid || st.panLocked());
    // Three cases: the PAN came from the GSTIN, it was typed and is valid, or it still has to be
    // completed. An empty field falls into the last case and shows the red hint.
    if (st._gstinValid)
        setHelp(panHelp_, uiText("csetup_pan_autofetched_from_gstin"),
                st.gstinVerified() ? "#2e7d32" : "#5f6b7a");
    else if (st._panValid)
        setHelp(panHelp_, uiText("csetup_valid_pan"), "#2e7d32");
    else
        setHelp(panHelp_, uiText("csetup_pan_manual_helper"), "#c62828");
    setTextKeepingCursor(tan_, st._tanController);
    tan_->setReadOnly(st.tanLocked());
    // Holds up to two lines, the second being the TDS mode. A TAN that is filled in, not locked
    // and without a mode gives no line, so the help goes blank.
    QStringList tanLines;
    if (st.tanLocked())
        tanLines << uiText("csetup_tan_locked_fy");
    else if (st._tanController.isEmpty())
        tanLines << uiText("csetup_tan_helper");
    // A mode other than MANUAL is shown as the dynamic one.
    if (st._tdsMode)
        tanLines << uiText("csetup_tds_mode_label") + s(": ") +
                        (*st._tdsMode == s("MANUAL") ? uiText("csetup_tds_mode_manual")
                                                     : uiText("csetup_tds_mode_dynamic"));
    setHelp(tanHelp_, tanLines.join(QLatin1Char('\n')));
    // The mode belongs to a TAN, so the pencil that changes it shows beside a valid one, and a
    // lock on the TAN covers the mode as well.
    tanEdit_->setVisible(CompanySetupState::isValidTan(st._tanController) && !st.tanLocked());
    cinBox_->setVisible(st.showsCin());
    setTextKeepingCursor(cin_, st._cinController);
    setTextKeepingCursor(street_->lineEdit(), st._streetController);
    setTextKeepingCursor(pincode_, st._pincodeController);
    pinRing_->setVisible(st.pincodeLoading());
    setTextKeepingCursor(area_, st._areaController);
    setTextKeepingCursor(district_, st._districtController);
    setTextKeepingCursor(stateField_, st._stateController);
    setTextKeepingCursor(msme_, st._msmeController);
    setTextKeepingCursor(email_, st._emailController);
    // A linked drive account shows its green check mark.
    emailCaption_->setText(st._linkedEmail ? s("EMAIL  ✔") : s("EMAIL"));
    emailCaption_->setStyleSheet(st._linkedEmail
                                     ? s("font-size: 11px; font-weight: bold; color: #2e7d32;")
                                     : s("font-size: 11px; font-weight: bold; color: #455a64;"));
    link_->setEnabled(!st._linking);
    link_->setText(st._linking       ? uiText("csetup_linking")
                   : st._linkedEmail ? uiText("csetup_change_google_account")
                                     : uiText("csetup_link_google_account"));
    setTextKeepingCursor(mobile_, st._mobileController);
    for (auto it = errors_.begin(); it != errors_.end(); ++it) {
        // The name is filed with a null line because its field shows its own error; it is dealt
        // with below.
        if (!it.value()) continue;
        const QString e = st._fieldErrors.value(it.key());
        it.value()->setText(e);
        it.value()->setVisible(!e.isEmpty());
    }
    // These two fields are made to check themselves once the state reports an error on them, so an
    // untouched form does not open with red fields.
    if (st._fieldErrors.contains(s("name"))) name_->validate();
    if (st._fieldErrors.contains(s("street"))) street_->validate();

    defaultBadge_->setVisible(st._primaryIsDefault);
    // Read by the long press and the keys to name the account in the question.
    primaryCard_->setProperty("accountName", st._primaryBank.bankName.trimmed());
    setTextKeepingCursor(ifsc_, st._primaryBank.ifsc);
    ifscRing_->setVisible(st.ifscLoading());
    setTextKeepingCursor(bankName_, st._primaryBank.bankName);
    setTextKeepingCursor(accountNo_, st._primaryBank.accountNo);
    setTextKeepingCursor(branch_, st._primaryBank.branch);
    setTextKeepingCursor(opening_, st._primaryBank.openingAmount);
    side_->setCurrentText(st._primaryBank.side);
    rebuildExtraBanks();
    // Replaced just when the text differs: setPlainText() moves the cursor to the start and drops
    // the undo history, which would disturb the user at each letter typed.
    if (terms_->toPlainText() != st._billTermsController)
        terms_->setPlainText(st._billTermsController);
    year_->setCurrentText(st.pickerYear());
    yearNote_->setText(
        AppStrings::template_(s("csetup_fy_starts_template"), {{s("year"), st._booksStartYear}}));
    seriesButton_->setVisible(st._seriesCount > 0);
    // The number shown is one more than the count held by the state: a count of 2 is shown as 3.
    seriesButton_->setText(AppStrings::template_(
        s("csetup_bill_series_template"), {{s("count"), QString::number(st._seriesCount + 1)}}));
    // The tick box and the button take turns: with no series counted the box offers to add one,
    // and from the first on the button leads to them.
    addSeries_->setVisible(st._seriesCount == 0);
    importData_->setVisible(st._companyHasNoVouchers);
    {
        // Without the blocker setChecked() would send toggled, and the state would take its own
        // value for a click by the user.
        const QSignalBlocker block(importData_);
        importData_->setChecked(st._importData);
    }
    refreshing_ = false;
}

// Serves two purposes: it reacts when the name field loses the focus, and it gives bank cards
// their long press and keys. Apart from the keys it handles, it lets events go on to their widget.
bool CompanySetupScreen::eventFilter(QObject* watched, QEvent* event) {
    if (name_ && watched == name_->lineEdit() && event->type() == QEvent::FocusOut) {
        if (state_->_isDuplicateName()) {
            // The user cannot leave the field while the name repeats another company's.
            QPointer<CompanySetupScreen> self(this);
            // The focus is still on its way to another widget during FocusOut, so it is fetched
            // back on the next turn of the event loop. The name is tested again then, as it may
            // have changed in between.
            QTimer::singleShot(0, this, [self] {
                if (self && self->state_->_isDuplicateName()) self->nameField()->setFocus();
            });
        } else if (!state_->_gstinValid) {
            // Reached when the name is no duplicate and there is no valid GSTIN; the state decides
            // whether the popup is due.
            state_->_maybeShowProprietorPopup();
        }
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // A widget counts as an account's card when it carries this property, so a further card needs
    // just the property and this filter.
    if (w && w->property("accountCode").isValid()) {
        switch (event->type()) {
            // The press is noted and passed on; the question comes when the timer runs out with
            // the button still down.
            case QEvent::MouseButtonPress:
                pressed_ = w;
                longPress_->start();
                break;
            case QEvent::MouseButtonRelease:
                // Released after 200 ms, say, the timer is stopped and nothing is asked. After the
                // full 500 ms it has already fired and cleared pressed_, so this changes nothing.
                longPress_->stop();
                pressed_ = nullptr;
                break;
            case QEvent::KeyPress: {
                const int k = static_cast<QKeyEvent*>(event)->key();
                // Enter and Space do at once what the mouse does by a long press. Returning true
                // ends the event here, so the card does not handle the key a second time.
                if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
                    askDefault(w->property("accountCode").toString(),
                               w->property("accountName").toString());
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta
