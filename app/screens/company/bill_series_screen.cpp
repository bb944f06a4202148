/*
 * Builds two pages: a list of cards, one for each bill series below a card for the company, and a
 * form that edits one series. The widgets hold little of their own: user input goes straight into
 * the state objects, and saving, deleting and checking happen there. The list opens the form
 * through the navigator and waits; when the form pops itself after a save or delete, or is closed
 * otherwise, the wait ends and the list is read and drawn anew. In both constructors loading comes
 * last, because it writes into widgets built before it.
 */
#include "screens/company/bill_series_screen.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QIcon>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "theme/control_styles.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

namespace {

QLabel* seriesHeading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; margin-top: 8px;"));
    return l;
}

// Returns the layout of a body that scrolls inside page, with the scroll area taking all the
// height root has to spare. Widgets the callers create with the page as parent are moved under the
// body when they are added to this layout, so they scroll with it.
QVBoxLayout* scrollingBody(QWidget* page, QVBoxLayout* root) {
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(8);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
    return v;
}

}  // namespace

BillSeriesScreen::BillSeriesScreen(ItemBillSources sources, QString companyId, bool openNew,
                                   QWidget* parent)
    : QWidget(parent), state_(std::move(sources), std::move(companyId)), openNew_(openNew) {
    setObjectName(QStringLiteral("billSeriesScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("bser_title"), AppScreen::welcome,
                               AppBar::Leading::backArrow, this));
    auto* v = scrollingBody(this, root);
    auto* intro = new QLabel(uiText("bser_intro"), this);
    intro->setWordWrap(true);
    v->addWidget(intro);
    companyCard_ = new QLabel(this);
    companyCard_->setStyleSheet(
        QStringLiteral("background: #E8EAF6; border-radius: 10px; padding: 12px;"));
    v->addWidget(companyCard_);
    cards_ = new QVBoxLayout;
    v->addLayout(cards_);
    add_ = new QPushButton(QStringLiteral("+  ") + uiText("bser_add"), this);
    add_->setObjectName(QStringLiteral("addSeries"));
    // Outside a dialog a push button answers Enter only with autoDefault on; without it just Space
    // would press the focused button.
    add_->setAutoDefault(true);
    add_->setMinimumHeight(40);
    v->addWidget(add_);
    v->addStretch(1);
    connect(add_, &QPushButton::clicked, this, [this] { _edit(); });
    _load();
}

void BillSeriesScreen::_load() {
    state_.load();
    rebuildList();
    // On the first load the constructor is still running and the page may not yet be in a
    // navigator, without which _edit gives up. The queued call waits for the event loop, and Qt
    // drops it if the screen is destroyed first. firstLoad_ keeps the reload after the form closes
    // from opening another new form.
    if (firstLoad_ && openNew_)
        QMetaObject::invokeMethod(
            this, [this] { _edit(); }, Qt::QueuedConnection);
    firstLoad_ = false;
}

void BillSeriesScreen::rebuildList() {
    // The name is escaped because the label shows rich text. Both values go into one arg call, so
    // a "%2" inside the company name is not taken for a placeholder.
    companyCard_->setText(QStringLiteral("<b>🏢 %1</b><br>%2")
                              .arg(state_.companyName().toHtmlEscaped(), uiText("bser_main_company")));
    // takeAt hands over just the layout item. The card is a separate child widget, so it is
    // deleted too; otherwise old cards would stay on the page beneath the new ones.
    while (auto* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const BillSeries& s : state_.series()) {
        auto* card = new QPushButton(this);
        card->setObjectName(QStringLiteral("series_") + s.id);
        card->setAutoDefault(true);
        card->setMinimumHeight(60);
        card->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; padding: 10px; background: white; border: 1px solid "
            "#E0E0E0; border-radius: 10px; } QPushButton:focus { background: #E8EAF6; }"));
        // With its own numbering, prefix "B/" and next number 12, the card shows "B/12" after the
        // label; a series that shares the company's numbering shows only that fact.
        const QString sub = s.ownNumbering ? uiText("bser_next_no") + QStringLiteral(": ") + s.prefix +
                                                 QString::number(s.nextNumber)
                                           : uiText("bser_same_numbering");
        // The stored path may point to a file that has since gone, so the file is checked and the
        // shop symbol stands in for it.
        const bool hasLogo = !s.logoPath.isEmpty() && QFileInfo(s.logoPath).isFile();
        if (hasLogo) {
            card->setIcon(QIcon(s.logoPath));
            card->setIconSize(QSize(36, 36));
        }
        card->setText((hasLogo ? QString() : QStringLiteral("🏪  ")) + s.name +
                      QStringLiteral("\n") + sub + QStringLiteral("   ✎"));
        // The series is captured by value: s refers into the state's list, which the next load
        // replaces.
        connect(card, &QPushButton::clicked, this, [this, s] { _edit(s); });
        cards_->addWidget(card);
    }
}

// The series is taken by value so that the coroutine owns it across the wait, when the card that
// passed it may already be deleted. Without a navigator above this widget nothing happens.
QCoro::Task<> BillSeriesScreen::_edit(std::optional<BillSeries> series) {
    // The screen can be destroyed while the form is open; self is then null and the reload is
    // skipped.
    QPointer<BillSeriesScreen> self(this);
    auto* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    const bool isNew = !series.has_value();
    BillSeries s = isNew ? state_.newSeries() : *series;
    // The reserved names leave out the one stored under this id, so an existing series can be
    // saved again with its name unchanged.
    auto* form = new _BillSeriesForm(state_.sources(), state_.companyId(), s, isNew,
                                     state_.reservedNamesFor(s.id));
    co_await nav->pushAndWait(form);
    if (self) self->_load();
}

_BillSeriesForm::_BillSeriesForm(ItemBillSources sources, QString companyId, BillSeries series,
                                 bool isNew, QStringList reservedNames, QWidget* parent)
    : QWidget(parent),
      state_(std::move(sources), std::move(companyId), std::move(series), isNew,
             std::move(reservedNames)) {
    setObjectName(QStringLiteral("billSeriesForm"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(isNew ? QStringLiteral("bser_add") : QStringLiteral("bser_edit_title"),
                           AppScreen::welcome, AppBar::Leading::backArrow, this);
    root->addWidget(bar);
    delete_ = new QToolButton(bar);
    delete_->setObjectName(QStringLiteral("deleteSeries"));
    delete_->setText(QStringLiteral("🗑"));
    delete_->setToolTip(uiText("delete"));
    // Stays hidden until _loadCompany has found out whether the series may be deleted.
    delete_->hide();
    connect(delete_, &QToolButton::clicked, this, [this] { _delete(); });
    auto* v = scrollingBody(this, root);

    legal_ = new QLabel(this);
    legal_->setStyleSheet(
        QStringLiteral("background: #EEEEEE; border-radius: 8px; padding: 10px;"));
    v->addWidget(legal_);

    // Makes a line edit tied to one state field. The key serves three ends: it picks the starting
    // text, names the object and indexes fields_, so it must be one the form state knows, as
    // setField ignores others.
    const auto edit = [&](const char* key, const char* label) {
        auto* e = new QLineEdit(state_.field(QString::fromLatin1(key)), this);
        e->setObjectName(QString::fromLatin1(key));
        e->setPlaceholderText(uiText(label));
        e->setToolTip(uiText(label));
        // textEdited fires for the user's typing, not for setText, so text set by code would not
        // reach the state. The slot holds its own copy of the key because it runs long after this
        // lambda has returned.
        connect(e, &QLineEdit::textEdited, this,
                [this, k = QString::fromLatin1(key)](const QString& text) {
                    state_.setField(k, text);
                });
        fields_[QString::fromLatin1(key)] = e;
        return e;
    };
    const auto pair = [&](QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a, 1);
        h->addWidget(b, 1);
        v->addLayout(h);
    };

    auto* top = new QHBoxLayout;
    logo_ = new QPushButton(this);
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->setFixedSize(72, 72);
    logo_->setAutoDefault(true);
    connect(logo_, &QPushButton::clicked, this, [this] { _pickLogo(); });
    top->addWidget(logo_);
    auto* nameBox = new QVBoxLayout;
    nameBox->addWidget(edit("name", "bser_trade_name"));
    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("brandHint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 12px;")));
    nameBox->addWidget(hint);
    top->addLayout(nameBox, 1);
    v->addLayout(top);

    v->addWidget(seriesHeading(uiText("bser_address_heading"), this));
    v->addWidget(edit("street", "bser_street"));
    pair(edit("area", "bser_area"), edit("district", "bser_district"));
    auto* pin = edit("pincode", "bser_pincode");
    // The length limit and the validator keep out letters and a seventh digit, but a shorter code
    // such as "5600" is still accepted here.
    pin->setMaxLength(6);
    pin->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), pin));
    pair(pin, edit("mobile", "bser_mobile"));
    v->addWidget(edit("email", "bser_email"));

    v->addWidget(seriesHeading(uiText("bser_bank_heading"), this));
    pair(edit("bankName", "bser_bank_name"), edit("branch", "bser_branch"));
    pair(edit("accountNo", "acc_account_number_label"), edit("ifsc", "acc_ifsc_label"));

    jobWorker_ = new QCheckBox(uiText("bser_job_worker"), this);
    jobWorker_->setObjectName(QStringLiteral("jobWorker"));
    jobWorker_->setChecked(state_.jobWorker());
    connect(jobWorker_, &QCheckBox::toggled, this, [this](bool on) { state_.setJobWorker(on); });
    v->addWidget(jobWorker_);
    auto* jobHint = new QLabel(uiText("bser_job_worker_hint"), this);
    jobHint->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 12px;")));
    v->addWidget(jobHint);

    v->addWidget(seriesHeading(uiText("bser_terms_heading"), this));
    terms_ = new QPlainTextEdit(state_.field(QStringLiteral("terms")), this);
    terms_->setObjectName(QStringLiteral("terms"));
    terms_->setPlaceholderText(uiText("bser_terms_hint"));
    // Tab moves on to the next control instead of typing a tab into the terms.
    terms_->setTabChangesFocus(true);
    // Room for four lines plus 16 pixels for frame and margins: with a line spacing of 15 that
    // gives 76.
    terms_->setFixedHeight(terms_->fontMetrics().lineSpacing() * 4 + 16);
    // A plain text edit has no textEdited signal, so this one also passes on changes made by code.
    // It is connected after the starting text is set.
    connect(terms_, &QPlainTextEdit::textChanged, this,
            [this] { state_.setField(QStringLiteral("terms"), terms_->toPlainText()); });
    v->addWidget(terms_);

    v->addWidget(seriesHeading(uiText("bser_numbering_heading"), this));
    // same_ and own_ end up under the same parent widget, and Qt makes such radio buttons exclude
    // each other without a button group.
    same_ = new QRadioButton(uiText("bser_same_numbering"), this);
    same_->setObjectName(QStringLiteral("sameNumbering"));
    v->addWidget(same_);
    auto* sameHint = new QLabel(uiText("bser_same_numbering_hint"), this);
    sameHint->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 12px;")));
    v->addWidget(sameHint);
    own_ = new QRadioButton(uiText("bser_own_numbering"), this);
    own_->setObjectName(QStringLiteral("ownNumbering"));
    v->addWidget(own_);
    numbering_ = new QWidget(this);
    auto* nh = new QHBoxLayout(numbering_);
    nh->setContentsMargins(0, 0, 0, 0);
    auto* prefix = edit("prefix", "bser_prefix");
    auto* next = edit("nextNumber", "bser_next_no");
    // An empty field passes this validator; the state's save turns it into an error when the
    // series numbers its own bills.
    next->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), next));
    nh->addWidget(prefix, 1);
    nh->addWidget(next, 1);
    v->addWidget(numbering_);
    (state_.ownNumbering() ? own_ : same_)->setChecked(true);
    numbering_->setVisible(state_.ownNumbering());
    // One connection is enough, since choosing either button toggles own_. It is made after the
    // initial setChecked, which is why the visibility is set by hand above. Hiding the row clears
    // nothing: prefix and number stay in the state and return when own numbering is chosen again.
    connect(own_, &QRadioButton::toggled, this, [this](bool on) {
        state_.setOwnNumbering(on);
        numbering_->setVisible(on);
    });

    auto* save = new QPushButton(uiText("bser_save"), this);
    save->setObjectName(QStringLiteral("saveSeries"));
    save->setAutoDefault(true);
    save->setMinimumHeight(40);
    save->setStyleSheet(
        QStringLiteral("QPushButton { background: #1A237E; color: white; border-radius: 6px; }"));
    connect(save, &QPushButton::clicked, this, [this] { _save(); });
    v->addWidget(save);
    usedNote_ = new QLabel(uiText("bser_used_note"), this);
    usedNote_->setWordWrap(true);
    usedNote_->setStyleSheet(QStringLiteral("color: #E65100;"));
    usedNote_->hide();
    v->addWidget(usedNote_);
    v->addStretch(1);

    // Must follow the creation of legal_, delete_ and usedNote_, which it fills or shows, and
    // precede the hint, which needs the legal name it reads.
    _loadCompany();
    if (!state_.legalName().isEmpty())
        hint->setText(AppStrings::template_(QStringLiteral("bser_brand_hint"),
                                            {{QStringLiteral("name"), state_.legalName()}}));
    showLogo();
}

// Finds line edits only. The terms live in a QPlainTextEdit that is not in fields_, so "terms"
// gives null, as an unknown key does.
QLineEdit* _BillSeriesForm::field(const QString& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

void _BillSeriesForm::_loadCompany() {
    state_.loadCompany();
    // The values come from preferences and are escaped for rich text. A single arg call fills all
    // six places, so a percent sign in a name cannot shift the later ones.
    legal_->setText(QStringLiteral("🔒 %1: %2<br>🔒 %3: %4<br>🔒 %5: %6")
                        .arg(uiText("bser_legal_name"), state_.legalName().toHtmlEscaped(),
                             uiText("bser_gstin"), state_.gstin().toHtmlEscaped(), uiText("state_label"),
                             state_.state().toHtmlEscaped()));
    delete_->setVisible(state_.canDelete());
    if (auto* bar = findChild<AppBar*>()) {
        delete_->setParent(bar);
        delete_->move(bar->width() - 120, 14);
        delete_->setVisible(state_.canDelete());
    }
    // The note also appears when the used check failed, since the state then counts the series as
    // used.
    usedNote_->setVisible(!state_.isNew() && state_.used());
}

void _BillSeriesForm::showLogo() {
    const QString path = state_.logoPath();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        logo_->setIcon(QIcon(path));
        logo_->setIconSize(QSize(64, 64));
        logo_->setText(QString());
    } else {
        // The old icon has to be cleared, or it would stay beside the placeholder text.
        logo_->setIcon(QIcon());
        logo_->setText(QStringLiteral("📷\n") + uiText("bser_logo"));
    }
}

QCoro::Task<> _BillSeriesForm::_pickLogo() {
    // Cancelling the dialog returns an empty path, which pickLogo ignores, so the former logo
    // stays. The choice is kept in the form state and is stored only by _save.
    const QString path = QFileDialog::getOpenFileName(
        this, uiText("bser_logo"), QString(),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"));
    state_.pickLogo(path);
    showLogo();
    co_return;
}

// The detail is empty when the state itself refused the input; it carries the exception's text
// when the store raised one.
void _BillSeriesForm::showError(const BillSeriesFormState::Result& result) {
    NoticeBar::of(this)->post(
        AppStrings::template_(result.errorKey, {{QStringLiteral("error"), result.detail}}),
        NoticeBar::Tone::error);
}

// A refused save leaves the form open with all that was typed. Popping it after a success ends the
// wait in the list's _edit, which then reloads the cards.
void _BillSeriesForm::_save() {
    const auto result = state_.save();
    if (!result.ok) {
        showError(result);
        return;
    }
    if (auto* nav = NavigatorStack::of(this)) nav->pop();
}

QCoro::Task<> _BillSeriesForm::_delete() {
    if (!state_.canDelete()) co_return;
    QMessageBox ask(QMessageBox::Question, uiText("delete"),
                    AppStrings::template_(QStringLiteral("bser_delete_q"),
                                          {{QStringLiteral("name"), state_.series().name}}),
                    QMessageBox::NoButton, this);
    auto* no = ask.addButton(uiText("no"), QMessageBox::RejectRole);
    auto* yes = ask.addButton(uiText("yes"), QMessageBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("color: #C62828;"));
    // Enter answers No, so deleting takes a deliberate choice of Yes.
    ask.setDefaultButton(no);
    ask.exec();
    // Closing the box without choosing a button also ends here, because only a click on Yes goes
    // on.
    if (ask.clickedButton() != yes) co_return;
    const auto result = state_.remove();
    if (!result.ok) {
        showError(result);
        co_return;
    }
    if (auto* nav = NavigatorStack::of(this)) nav->pop();
}

}  // namespace orvanta
