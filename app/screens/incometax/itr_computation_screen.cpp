/*
 * Shows the income tax computation and passes what the user does on to state_, which holds the
 * figures. The widgets are built once; after that refresh() copies the state into them and decides
 * what is visible, and it is also the handler for the state's onChanged. Typing, check boxes and
 * cards call setters on the state rather than changing other widgets themselves. The statement
 * dialogs run as coroutines that wait without blocking, so each checks that the screen still
 * exists before it touches it again. Arrays of edits, captions and boxes are indexed by the Field
 * and Flag values, which ties the key tables and item lists below to those enums.
 */
#include "screens/incometax/itr_computation_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/incometax/annual_statement_dialog.h"
#include "screens/incometax/annual_statement_entry.h"
#include "screens/incometax/annual_statement_texts.h"
#include "theme/control_styles.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/pages/dialog_wait.h"
#include "widgets/pages/figure_guard.h"

namespace orvanta {

namespace {
using Fld = ItrComputationState::Field;
using Flg = ItrComputationState::Flag;

// Indexed by the Field value, so the order must be that of the enum, not that of the screen. The
// array size is fixed: one entry too many fails to compile, but one too few leaves a null key that
// retranslate() and refresh() would pass on.
const char* const kFieldKeys[ItrComputationState::kFieldCount] = {"itr_f_gross",
                                                                  "itr_f_std",
                                                                  "itr_f_other",
                                                                  "itr_f_house",
                                                                  "itr_f_ltcg",
                                                                  "itr_f_stcg",
                                                                  "itr_f_house_count",
                                                                  "itr_f_employer_nps",
                                                                  "itr_f_agniveer",
                                                                  "itr_f_jjaa",
                                                                  "itr_f_tds",
                                                                  "itr_f_advance",
                                                                  "itr_f_basic",
                                                                  "itr_f_hra",
                                                                  "itr_f_rent",
                                                                  "itr_f_lta",
                                                                  "itr_f_80c",
                                                                  "itr_f_health_self",
                                                                  "itr_f_health_parents",
                                                                  "itr_f_80ccd1b",
                                                                  "itr_f_80tta",
                                                                  "itr_f_80ttb",
                                                                  "itr_f_home_loan",
                                                                  "itr_f_80dd",
                                                                  "itr_f_80ddb",
                                                                  "itr_f_80e",
                                                                  "itr_f_80eea",
                                                                  "itr_f_80g",
                                                                  "itr_f_rent_80gg",
                                                                  "itr_f_80u",
                                                                  "itr_f_other_ded"};
// Indexed by the Flag value. The size is not tied to the enum, so a new flag needs its key here at
// the matching place, or retranslate() reads past the end. Two flags share one text, hence the
// repeated key.
const char* const kFlagKeys[] = {"itr_c_other_asset",    "itr_c_presumptive",    "itr_c_metro",
                                 "itr_c_self_senior",    "itr_c_parents_senior", "itr_c_severe",
                                 "itr_c_patient_senior", "itr_c_80gg",           "itr_c_severe"};

// The items of the fields section in their order: a field, a check box, or a heading.
struct ItrItem {
    // The kind decides how index is read: as a Field value, as a Flag value, or not at all for the
    // two headings, where it stays 0.
    enum Kind { field, flag, hraHeading, d80Heading } kind;
    int index = 0;
};
ItrItem itrFieldItem(Fld x) {
    return {ItrItem::field, static_cast<int>(x)};
}
ItrItem itrFlagItem(Flg x) {
    return {ItrItem::flag, static_cast<int>(x)};
}
// Shown under both regimes, in this order. The order is free, because each item carries its own
// enum index: basicSalary is the eleventh item here, while its key has index 12 in kFieldKeys.
const ItrItem kCommonItems[] = {
    itrFieldItem(Fld::grossSalary),  itrFieldItem(Fld::standardDeduction),
    itrFieldItem(Fld::otherSources), itrFieldItem(Fld::houseProperty),
    itrFieldItem(Fld::ltcg112A),     itrFieldItem(Fld::stcg111A),
    itrFieldItem(Fld::houseCount),   itrFlagItem(Flg::otherCapitalAssetSold),
    itrFlagItem(Flg::presumptive),   itrFieldItem(Fld::employerNps),
    itrFieldItem(Fld::basicSalary),  itrFieldItem(Fld::agniveer),
    itrFieldItem(Fld::jjaa),         itrFieldItem(Fld::tds),
    itrFieldItem(Fld::advanceTax)};
// Shown only inside the old-regime box. Every Field value must appear in exactly one of the two
// lists: refresh() dereferences the edit and caption of each one, so a missing field would be a
// null pointer there, and a repeated one would leave its first widgets without updates. The boxes
// need the same care.
const ItrItem kOldItems[] = {{ItrItem::hraHeading},
                             itrFieldItem(Fld::hraReceived),
                             itrFieldItem(Fld::rentPaid),
                             itrFlagItem(Flg::metroCity),
                             itrFieldItem(Fld::lta),
                             itrFieldItem(Fld::d80C),
                             {ItrItem::d80Heading},
                             itrFieldItem(Fld::healthSelf),
                             itrFlagItem(Flg::selfSeniorCitizen),
                             itrFieldItem(Fld::healthParents),
                             itrFlagItem(Flg::parentsSeniorCitizen),
                             itrFieldItem(Fld::d80CCD1B),
                             itrFieldItem(Fld::d80TTA),
                             itrFieldItem(Fld::d80TTB),
                             itrFieldItem(Fld::homeLoan),
                             itrFieldItem(Fld::d80DD),
                             itrFlagItem(Flg::dependantSevereDisability),
                             itrFieldItem(Fld::d80DDB),
                             itrFlagItem(Flg::patientSeniorCitizen),
                             itrFieldItem(Fld::d80E),
                             itrFieldItem(Fld::d80EEA),
                             itrFieldItem(Fld::d80G),
                             itrFlagItem(Flg::claim80GG),
                             itrFieldItem(Fld::rent80GG),
                             itrFieldItem(Fld::d80U),
                             itrFlagItem(Flg::selfSevereDisability),
                             itrFieldItem(Fld::otherDeductions)};

const QString kNavy = QStringLiteral("#1A365D");

// Returns the label without text; the caller's member pointer is what lets retranslate() or
// refreshStatements() fill it in later. The parent owns it.
QLabel* itrHeading(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; margin-top: 8px;"));
    return l;
}
}  // namespace

// The order of the calls in the body matters. build() comes first because refresh() dereferences
// the widgets, and onChanged is set before the two loads start, so that changes they report reach
// the screen. The loaders and services are moved into the state, so the parameters are empty by
// the time the body runs.
ItrComputationScreen::ItrComputationScreen(QString companyName, QString pan, QString financialYear,
                                           QString companyId, ItrAmountLoader loadNetProfit,
                                           ItrAmountLoader loadSalesTotal,
                                           ItrAmountLoader loadPurchaseTotal,
                                           ItrAmountLoader loadTdsReceivable,
                                           ItrAmountLoader loadAdvanceTax, ItrServices services,
                                           QWidget* parent)
    : QWidget(parent),
      state_(std::move(companyName), std::move(pan), std::move(financialYear), std::move(companyId),
             {std::move(loadNetProfit), std::move(loadSalesTotal), std::move(loadPurchaseTotal),
              std::move(loadTdsReceivable), std::move(loadAdvanceTax)},
             std::move(services)) {
    setObjectName(QStringLiteral("itrComputationScreen"));
    build();
    state_.onChanged = [this] { refresh(); };
    retranslate();
    refresh();
    state_._loadAppData();
    state_._checkBusinessMode();
}

// The callback goes first, so that nothing close() or the state's own destruction does can call
// refresh() on a screen that is being torn down.
ItrComputationScreen::~ItrComputationScreen() {
    state_.onChanged = nullptr;
    state_.close();
}

// Creates the whole widget tree once, with both regimes' fields in it. Later changes of regime or
// mode only show and hide parts, so what was typed and the member pointers stay valid. Most
// captions are left empty here, since retranslate() and refresh() set them.
void ItrComputationScreen::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("itr_title"), AppScreen::reports, AppBar::Leading::logo, this);
    root->addWidget(bar_);
    auto* head = new QFrame(this);
    head->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kNavy));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(16, 2, 16, 6);
    company_ = new QLabel(head);
    panLine_ = new QLabel(head);
    for (QLabel* l : {company_, panLine_}) {
        l->setAlignment(Qt::AlignCenter);
        headLayout->addWidget(l);
    }
    root->addWidget(head);

    auto* scroll = new QScrollArea(this);
    // The body follows the width of the view, so the word-wrapped labels break to fit rather than
    // forcing the page to scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page opens with the keys on its first card, not on the scroll area around it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(scroll);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 12, 16, 12);
    list->setSpacing(8);
    scroll->setWidget(body);
    // The stretch gives the scroll area all spare height, which keeps the report button and the
    // footer at the bottom edge.
    root->addWidget(scroll, 1);

    netProfit_ = new QLabel(body);
    netProfit_->setObjectName(QStringLiteral("itrNetProfit"));
    netProfit_->setStyleSheet(
        QStringLiteral("background: #263238; color: white; padding: 10px; border-radius: 6px; "
                       "font-weight: bold;"));
    list->addWidget(netProfit_);
    itrForm_ = new QLabel(body);
    itrForm_->setObjectName(QStringLiteral("itrForm"));
    itrForm_->setStyleSheet(QStringLiteral("color: #1B5E20; font-weight: bold;"));
    list->addWidget(itrForm_);

    auto* cards = new QHBoxLayout;
    // Position 0 is the new regime and 1 the old one; regimeCard() relies on the same mapping.
    for (int i = 0; i < 2; ++i) {
        auto* card = new QPushButton(body);
        card->setObjectName(i == 0 ? QStringLiteral("itrCardNew") : QStringLiteral("itrCardOld"));
        card->setMinimumHeight(86);
        card->setFocusPolicy(Qt::StrongFocus);
        // Sends the card's key presses through eventFilter(), which turns Enter into a click. A
        // button given the filter here must also be in the list there.
        card->installEventFilter(this);
        // A constant of its own for each pass, captured by value, so that each card keeps its
        // regime after the loop counter has moved on.
        const TaxRegime regime = i == 0 ? TaxRegime::newRegime : TaxRegime::old;
        connect(card, &QPushButton::clicked, this,
                [this, regime] { state_._selectRegime(regime); });
        cards->addWidget(card, 1);
        cards_[static_cast<size_t>(i)] = card;
    }
    list->addLayout(cards);
    yearNote_ = new QLabel(body);
    yearNote_->setObjectName(QStringLiteral("itrYearNote"));
    yearNote_->setWordWrap(true);
    yearNote_->setStyleSheet(QStringLiteral("color: #616161;"));
    list->addWidget(yearNote_);

    // The outside figures: Form 16 or the 26AS totals, AIS/TIS, their comparison and checks.
    matchCaption_ = itrHeading(body);
    list->addWidget(matchCaption_);
    auto* sources = new QHBoxLayout;
    // Goes through the addresses of the members, so the same loop both creates the two buttons and
    // stores them where the rest of the class finds them.
    for (QPushButton** card : {&sourceLeft_, &sourceTis_}) {
        *card = new QPushButton(body);
        (*card)->setMinimumHeight(56);
        (*card)->setFocusPolicy(Qt::StrongFocus);
        (*card)->installEventFilter(this);
        sources->addWidget(*card, 1);
    }
    sourceLeft_->setObjectName(QStringLiteral("itrSourceLeft"));
    sourceTis_->setObjectName(QStringLiteral("itrSourceTis"));
    // The mode is asked at the click and not when the screen is built, because the business check
    // starts only after build() and can change the answer. The same button therefore opens either
    // the 26AS totals or Form 16.
    connect(sourceLeft_, &QPushButton::clicked, this, [this] {
        keep(state_.isBusiness() ? _showManualTdsAdvanceTaxDialog() : _showManualForm16Dialog());
    });
    connect(sourceTis_, &QPushButton::clicked, this, [this] { keep(_showManualTisEntryDialog()); });
    list->addLayout(sources);
    compare_ = new QFrame(body);
    compare_->setObjectName(QStringLiteral("itrCompare"));
    // The id selector keeps the border on the frame itself. A sheet without a selector would also
    // reach the labels and buttons inside it.
    compare_->setStyleSheet(QStringLiteral(
        "#itrCompare { background: white; border: 1px solid #B0BEC5; border-radius: 8px; }"));
    auto* cl = new QVBoxLayout(compare_);
    compareTable_ = new QLabel(compare_);
    compareTable_->setObjectName(QStringLiteral("itrCompareTable"));
    compareTable_->setTextFormat(Qt::RichText);
    cl->addWidget(compareTable_);
    compareWarning_ = new QLabel(compare_);
    compareWarning_->setObjectName(QStringLiteral("itrCompareWarning"));
    compareWarning_->setWordWrap(true);
    compareWarning_->setStyleSheet(
        QStringLiteral("background: #FFF3E0; color: #BF360C; padding: 8px; border-radius: 6px;"));
    cl->addWidget(compareWarning_);
    auto* compareButtons = new QHBoxLayout;
    // This caption and the next are set once, since they come from the fixed statement texts and
    // need no part in retranslate().
    fixAis_ = new QPushButton(statement_texts::fixAis(), compare_);
    fixAis_->setObjectName(QStringLiteral("itrFixAis"));
    continue_ = new QPushButton(statement_texts::continueAnyway(), compare_);
    continue_->setObjectName(QStringLiteral("itrContinueAnyway"));
    for (QPushButton* b : {fixAis_, continue_}) {
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        compareButtons->addWidget(b);
    }
    compareButtons->addStretch(1);
    cl->addLayout(compareButtons);
    // Opens the same dialog as the AIS/TIS card, so a correction goes through one path.
    connect(fixAis_, &QPushButton::clicked, this, [this] { keep(_showManualTisEntryDialog()); });
    connect(continue_, &QPushButton::clicked, this, [this] { state_.continueAnyway(); });
    list->addWidget(compare_);
    warnings_ = new QLabel(body);
    warnings_->setObjectName(QStringLiteral("itrForm16Warnings"));
    warnings_->setWordWrap(true);
    warnings_->setStyleSheet(QStringLiteral(
        "background: #FFF3E0; color: #8A3B00; border: 1px solid #FB8C00; padding: 10px; "
        "border-radius: 6px;"));
    list->addWidget(warnings_);
    messages_ = new QLabel(body);
    messages_->setObjectName(QStringLiteral("itrTisMessages"));
    messages_->setWordWrap(true);
    messages_->setStyleSheet(QStringLiteral(
        "background: #E3F2FD; color: #0D3C61; border: 1px solid #1E88E5; padding: 10px; "
        "border-radius: 6px;"));
    list->addWidget(messages_);

    hint_ = new QLabel(body);
    hint_->setObjectName(QStringLiteral("itrHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: #455A64; padding: 24px;"));
    list->addWidget(hint_);

    fields_ = new QWidget(body);
    auto* fl = new QVBoxLayout(fields_);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(6);
    incomeHeading_ = itrHeading(fields_);
    fl->addWidget(incomeHeading_);
    // Builds the widgets for one item and files them under its enum index, which is how the rest
    // of the class reaches them. Headings and flags return early; what falls through is a field.
    // The parent is passed in so that old-regime items land inside oldBox_ and disappear with it.
    const auto addItem = [this](const ItrItem& item, QWidget* parent, QVBoxLayout* layout) {
        if (item.kind == ItrItem::hraHeading || item.kind == ItrItem::d80Heading) {
            QLabel* h = itrHeading(parent);
            (item.kind == ItrItem::hraHeading ? hraHeading_ : d80Heading_) = h;
            layout->addWidget(h);
            return;
        }
        if (item.kind == ItrItem::flag) {
            auto* box = new QCheckBox(parent);
            box->setObjectName(QStringLiteral("itrFlag%1").arg(item.index));
            const auto flag = static_cast<Flg>(item.index);
            // toggled also fires when code changes the box, unlike textEdited below. No method of
            // this screen sets a box's checked state, so it follows the user's own clicks.
            connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
                // An error raised while the state recomputes ends as a notice on the screen and
                // does not escape into Qt's event handling, which does not support exceptions
                // thrown from a slot.
                runGuarded("Income tax computation", [&] { state_.setFlag(flag, on); },
                           [this](const QString& message) {
                               NoticeBar::of(this)->post(message, NoticeBar::Tone::error);
                           });
            });
            boxes_[static_cast<size_t>(item.index)] = box;
            layout->addWidget(box);
            // The note belongs to this one box, so it is created right after it to stand directly
            // beneath it; refresh() hides both on the same condition.
            if (flag == Flg::presumptive) {
                presumptiveNote_ = new QLabel(parent);
                presumptiveNote_->setStyleSheet(control_styles::mutedText());
                layout->addWidget(presumptiveNote_);
            }
            return;
        }
        const auto fld = static_cast<Fld>(item.index);
        auto* label = new QLabel(parent);
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("itrField%1").arg(item.index));
        // This is only a hint for on-screen keyboards. It does not stop other characters, so the
        // state still has to cope with any text.
        edit->setInputMethodHints(fld == Fld::houseCount ? Qt::ImhDigitsOnly
                                                         : Qt::ImhFormattedNumbersOnly);
        edit->setText(state_.text(fld));
        // The figure is shown, not typed: its text comes from the state through refresh(). Without
        // a focus policy the Tab key also passes over it.
        if (fld == Fld::standardDeduction) {
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->setStyleSheet(QStringLiteral("background: #ECEFF1;"));
        }
        // The limit also cuts text set by code, so a text from the state longer than this would be
        // shown shortened.
        edit->setMaxLength(figure_limits::kMaxLength);
        // textEdited fires for the user's typing but not for setText, so refresh() can write into
        // the field without calling back into the state.
        connect(edit, &QLineEdit::textEdited, this, [this, fld](const QString& t) {
            // A figure the computation fails on shows its message; the screen stays.
            runGuarded("Income tax computation", [&] { state_.setText(fld, t); },
                       [this](const QString& message) {
                           NoticeBar::of(this)->post(message, NoticeBar::Tone::error);
                       });
        });
        label->setBuddy(edit);
        editLabels_[static_cast<size_t>(item.index)] = label;
        edits_[static_cast<size_t>(item.index)] = edit;
        layout->addWidget(label);
        layout->addWidget(edit);
    };
    for (const ItrItem& item : kCommonItems) addItem(item, fields_, fl);
    // Holds all old-regime items in one widget, so a single setVisible switches them together.
    oldBox_ = new QWidget(fields_);
    auto* ol = new QVBoxLayout(oldBox_);
    ol->setContentsMargins(0, 0, 0, 0);
    ol->setSpacing(6);
    oldCaption_ = itrHeading(oldBox_);
    ol->addWidget(oldCaption_);
    for (const ItrItem& item : kOldItems) addItem(item, oldBox_, ol);
    fl->addWidget(oldBox_);
    newInfo_ = new QLabel(fields_);
    newInfo_->setObjectName(QStringLiteral("itrNewInfo"));
    newInfo_->setWordWrap(true);
    newInfo_->setStyleSheet(
        QStringLiteral("background: #ECEFF1; color: #37474F; padding: 10px; border-radius: 6px;"));
    fl->addWidget(newInfo_);
    ageCaption_ = itrHeading(fields_);
    fl->addWidget(ageCaption_);
    age_ = new QComboBox(fields_);
    age_->setObjectName(QStringLiteral("itrAge"));
    // activated fires only when the user picks an entry. retranslate() empties and refills the
    // list, which with currentIndexChanged would overwrite the chosen age group.
    connect(age_, &QComboBox::activated, this,
            [this](int i) { state_.setAgeCategory(static_cast<AgeCategory>(i)); });
    fl->addWidget(age_);
    final_ = new QLabel(fields_);
    final_->setObjectName(QStringLiteral("itrFinalCard"));
    final_->setTextFormat(Qt::RichText);
    final_->setStyleSheet(QStringLiteral(
        "background: white; border: 1px solid #B0BEC5; border-radius: 8px; padding: 10px;"));
    fl->addWidget(final_);
    list->addWidget(fields_);
    list->addStretch(1);

    // Placed outside the scroll area, so it is visible before a regime is chosen;
    // _generateComputationPdf() handles a click that comes too early.
    report_ = new QPushButton(this);
    report_->setObjectName(QStringLiteral("itrReport"));
    report_->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; padding: 10px; border-radius: 6px; }")
            .arg(kNavy));
    connect(report_, &QPushButton::clicked, this, [this] { _generateComputationPdf(); });
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 8);
    bottom->addWidget(report_);
    root->addLayout(bottom);
    root->addWidget(new BrandFooter(state_.services().maker, this));
}

// Any value other than newRegime gives the second card, matching the loop in build().
QPushButton* ItrComputationScreen::regimeCard(TaxRegime regime) const {
    return cards_[regime == TaxRegime::newRegime ? 0 : 1];
}
// The lookup relies on build() having filled the slot for this value through one of the two item
// lists.
QLineEdit* ItrComputationScreen::field(ItrComputationState::Field f) const {
    return edits_[static_cast<size_t>(f)];
}
QCheckBox* ItrComputationScreen::checkBox(ItrComputationState::Flag f) const {
    return boxes_[static_cast<size_t>(f)];
}

// Sets the texts that depend on the interface language. It runs once from the constructor and
// again on each language change, so it must be repeatable and must keep the user's choices.
void ItrComputationScreen::retranslate() {
    for (int i = 0; i < ItrComputationState::kFieldCount; ++i)
        if (editLabels_[static_cast<size_t>(i)])
            editLabels_[static_cast<size_t>(i)]->setText(uiText(kFieldKeys[i]));
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]) boxes_[i]->setText(uiButtonText(kFlagKeys[i]));
    incomeHeading_->setText(uiText("itr_income_heading"));
    oldCaption_->setText(uiText("itr_old_only_caption"));
    hraHeading_->setText(uiText("itr_hra_heading"));
    d80Heading_->setText(uiText("itr_80d_heading"));
    newInfo_->setText(QStringLiteral("\u24d8 ") + uiText("itr_new_regime_info"));
    presumptiveNote_->setText(QStringLiteral("\u24d8 ") + uiText("itr_presumptive_note"));
    ageCaption_->setText(uiText("itr_age_caption"));
    // Clearing the list drops its current index, so the choice is taken from the state and put
    // back afterwards. The three entries must stand in the order of the AgeCategory values,
    // because the index is cast straight to that type.
    const int age = static_cast<int>(state_.ageCategory());
    age_->clear();
    age_->addItems({uiText("itr_age_below60"), uiText("itr_age_senior"), uiText("itr_age_super")});
    age_->setCurrentIndex(age);
    hint_->setText(uiText("itr_choose_regime_hint"));
    report_->setText(QStringLiteral("\u2399  ") + uiButtonText("itr_report_button"));
    company_->setText(state_.companyName());
    panLine_->setText(AppStrings::template_(
        QStringLiteral("itr_pan_fy_template"),
        {{QStringLiteral("pan"), state_.pan()}, {QStringLiteral("fy"), state_.financialYear()}}));
    // The caption loop above has just replaced any red refusal with the plain caption; refresh()
    // puts it back. It also renews the texts set only there, such as the regime titles and the
    // form line.
    refresh();
}

// Brings every widget in line with the state and can be called at any time after build(). It
// writes to the state in one respect only, when showNotice() clears a notice it has posted.
void ItrComputationScreen::refresh() {
    netProfit_->setText(uiText("itr_net_profit") + QStringLiteral("    \u20b9") +
                        money::formatIndian(state_.netProfit(), 0));
    // Hidden until the business check is over, since the applicable form may still change with its
    // outcome.
    itrForm_->setVisible(!state_.checkingBusinessMode());
    itrForm_->setText(
        QStringLiteral("\U0001F4C4 ") +
        AppStrings::template_(QStringLiteral("itr_applicable_form_template"),
                              {{QStringLiteral("form"), label(state_._applicableItrForm())}}));
    // May hold no regime: neither card is then marked, and the hint stands in place of the fields.
    const auto& selected = state_.selectedRegime();
    for (const TaxRegime regime : {TaxRegime::newRegime, TaxRegime::old}) {
        QPushButton* card = regimeCard(regime);
        const bool on = selected && *selected == regime;
        const QString title =
            uiText(regime == TaxRegime::newRegime ? "itr_new_regime" : "itr_old_regime");
        // The title is the first line and the state's lines follow it, one per row of the button.
        card->setText(title + QLatin1Char('\n') +
                      state_.regimeCardLines(regime).join(QLatin1Char('\n')));
        card->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; color: white; border: 4px solid "
                                "%1; border-radius: 10px; font-weight: bold; }")
                     .arg(kNavy)
               : QStringLiteral("QPushButton { background: white; color: %1; border: 2px solid "
                                "%1; border-radius: 10px; font-weight: bold; }")
                     .arg(kNavy));
    }
    // An empty note hides the label, so no blank row is left under the cards.
    const QString note = state_.slabYearNote();
    yearNote_->setText(note);
    yearNote_->setVisible(!note.isEmpty());
    refreshStatements();

    // Runs even when no regime is chosen and the fields are hidden, so their texts and captions
    // are right as soon as they appear.
    for (int i = 0; i < ItrComputationState::kFieldCount; ++i) {
        QLineEdit* e = edits_[static_cast<size_t>(i)];
        // Writes only when the text differs. setText moves the cursor to the end and clears the
        // undo history, so an unconditional write would throw the cursor out of the middle of a
        // figure at each key typed.
        if (e->text() != state_.text(static_cast<Fld>(i)))
            e->setText(state_.text(static_cast<Fld>(i)));
        // A refused amount says so in its own caption, in red.
        QLabel* caption = editLabels_[static_cast<size_t>(i)];
        const QString note = state_.fieldNote(static_cast<Fld>(i));
        const bool refused = !note.isEmpty();
        // The plain caption is written back, and the red style cleared, as soon as the note is
        // empty; otherwise an old refusal would stay after the figure was corrected.
        caption->setText(refused ? note : uiText(kFieldKeys[i]));
        caption->setStyleSheet(refused ? QStringLiteral("color: #B91C1C;") : QString());
    }
    // The hint and the fields replace each other: one is visible exactly when the other is not.
    hint_->setVisible(!selected);
    fields_->setVisible(selected.has_value());
    // Without a regime the whole section is hidden, so the parts inside it can wait until one is
    // chosen.
    if (selected) {
        for (int i = 0; i < ItrComputationState::kFieldCount; ++i) {
            QLineEdit* e = edits_[static_cast<size_t>(i)];
            const auto fld = static_cast<Fld>(i);
            // Field and caption are switched together, so that no caption is left standing alone.
            // For an old-regime item this comes on top of oldBox_: it shows only when both are
            // visible.
            const bool shown = state_.isShown(fld);
            e->setVisible(shown);
            editLabels_[static_cast<size_t>(i)]->setVisible(shown);
        }
        for (size_t i = 0; i < boxes_.size(); ++i)
            boxes_[i]->setVisible(state_.isShown(static_cast<Flg>(i)));
        presumptiveNote_->setVisible(state_.isShown(Flg::presumptive));
        const bool old = *selected == TaxRegime::old;
        oldBox_->setVisible(old);
        newInfo_->setVisible(!old);
        // The last row is the total. With four rows, i = 3 gets a rule above it and bold text,
        // while 0 to 2 stay plain. With no rows the loop does not run and the card is hidden.
        const auto rows = state_.finalCardRows();
        final_->setVisible(!rows.empty());
        QString html = QStringLiteral("<b>") +
                       uiText(old ? "itr_final_title_old" : "itr_final_title_new").toHtmlEscaped() +
                       QStringLiteral("</b><table width='100%'>");
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool total = i + 1 == rows.size();
            if (total) html += QStringLiteral("<tr><td colspan='2'><hr/></td></tr>");
            // One arg call with four texts replaces all the marks in a single pass, so a label
            // that itself contains %2 is not expanded again. %1 and %3 stand twice, because each
            // cell needs its own opening and closing tag.
            html +=
                QStringLiteral("<tr><td>%1%2%3</td><td align='right'>%1%4%3</td></tr>")
                    .arg(total ? QStringLiteral("<b>") : QString(), rows[i].first.toHtmlEscaped(),
                         total ? QStringLiteral("</b>") : QString(), rows[i].second);
        }
        final_->setText(html + QStringLiteral("</table>"));
    }
    // Comes last, so the notice appears over a screen that already shows the new figures.
    showNotice();
}

// The part of refresh() that covers the outside figures: source cards, comparison table, warnings
// and messages. Unlike the fields, it is updated whether or not a regime is chosen.
void ItrComputationScreen::refreshStatements() {
    const bool business = state_.isBusiness();
    matchCaption_->setText(statement_texts::matchCaption(business));
    // Styles one source card. The linked state changes the second line, the symbol and the colours
    // together, and the style sheet is replaced as a whole, so the focus border has to be repeated
    // in both versions.
    const auto card = [](QPushButton* b, const QString& title, bool linked) {
        b->setText(title + u'\n' +
                   (linked ? statement_texts::linked() : statement_texts::tapToEnter()) +
                   (linked ? QStringLiteral("  \u2714") : QStringLiteral("  \u270E")));
        b->setStyleSheet(
            linked
                ? QStringLiteral("QPushButton { background: #E8F5E9; color: #1B5E20; border: 1px "
                                 "solid #2E7D32; border-radius: 8px; text-align: left; padding: "
                                 "8px; } QPushButton:focus { border: 2px solid #F59E0B; }")
                : QStringLiteral("QPushButton { background: white; color: #37474F; border: 1px "
                                 "solid #B0BEC5; border-radius: 8px; text-align: left; padding: "
                                 "8px; } QPushButton:focus { border: 2px solid #F59E0B; }"));
    };
    // One button serves both modes. Business mode looks at an entered flag kept by the state, the
    // other mode at whether a Form 16 record exists.
    if (business)
        card(sourceLeft_, statement_texts::tdsCard(), state_._tdsAdvanceTaxEntered);
    else
        card(sourceLeft_, statement_texts::form16Card(), state_._form16.has_value());
    card(sourceTis_, statement_texts::tisCard(), state_._tisData.has_value());

    // Which figures stand against AIS depends on the business check, so the comparison waits for
    // its result.
    compare_->setVisible(!state_.checkingBusinessMode());
    // %1 is the only place mark here; arg leaves the percent signs of the widths alone because no
    // digit follows them.
    QString html = QStringLiteral(
                       "<table width='100%' cellspacing='4'><tr><td width='28%'></td>"
                       "<td width='36%' align='right'><b>%1</b></td>"
                       "<td width='36%' align='right'><b>AIS</b></td></tr>"
                       "<tr><td colspan='3'><hr/></td></tr>")
                       .arg(state_.compareAppTitle().toHtmlEscaped());
    for (const ItrComputationState::CompareRow& r : state_.compareRows()) {
        // Formatted once and used in either branch below, so a marked amount and a plain one read
        // the same apart from colour and weight.
        const QString ais = ItrComputationState::rupees(r.aisAmount);
        html +=
            QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td align='right'>%3</td></tr>")
                .arg(r.label.toHtmlEscaped(), ItrComputationState::rupees(r.appAmount),
                     r.differs() ? QStringLiteral("<b><span style='color:#BF360C'>") + ais +
                                       QStringLiteral("</span></b>")
                                 : ais);
    }
    compareTable_->setText(html + QStringLiteral("</table>"));
    // One condition governs the warning and both buttons, so they appear and go together. The
    // table stays in view either way.
    const bool warn = state_.comparisonWarningShown();
    compareWarning_->setText(QStringLiteral("\u26A0 ") +
                             statement_texts::mismatch(state_.compareAppTitle()));
    for (QWidget* w : std::initializer_list<QWidget*>{compareWarning_, fixAis_, continue_})
        w->setVisible(warn);
    // Both lists show one entry per line, and an empty list hides its coloured box entirely.
    warnings_->setText(state_._form16Warnings.join(u'\n'));
    warnings_->setVisible(!state_._form16Warnings.isEmpty());
    messages_->setText(state_._tisMessages.join(u'\n'));
    messages_->setVisible(!state_._tisMessages.isEmpty());
}

// Holds on to a dialog coroutine until it has ended. Finished tasks are removed at the next call,
// not when they end, so the list can carry a few ready ones but does not grow with each dialog
// opened. A task that is already finished, such as one refused for the wrong mode, is not stored
// at all.
void ItrComputationScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

// Shows one entry dialog, waits for it and saves on acceptance. The form is taken by value, so it
// lives in the coroutine for the whole wait; the dialog keeps only a reference to it.
QCoro::Task<> ItrComputationScreen::runEntry(std::unique_ptr<StatementEntryForm> form) {
    QPointer<ItrComputationScreen> self(this);
    // The widget that had the focus may be gone by the time the dialog closes, hence the guarded
    // pointer; it may also be null from the start.
    QPointer<QWidget> back = QApplication::focusWidget();
    auto* dialog = new StatementEntryDialog(*form, this);
    // The dialog is a child of the screen and is destroyed with it. The guard then turns null, so
    // it is not deleted a second time.
    QPointer<StatementEntryDialog> guard(dialog);
    const int result = co_await openAndWait(dialog);
    if (guard) guard->deleteLater();
    // The screen can be destroyed during the wait. No member may be used before this check, which
    // is why the lines above work on locals only.
    if (!self) co_return;
    // By now the dialog has put the typed texts into the form, so saveInto reads what was
    // confirmed. Cancel drops the form and leaves the state as it was.
    if (result == QDialog::Accepted) form->saveInto(state_);
    // The dialog's window hands the activation back; the focus returns to what opened it.
    if (back) {
        back->window()->activateWindow();
        back->setFocus();
    }
}

// The form is made anew from the state at each opening, so it starts from the latest saved figures
// and not from texts cancelled earlier.
QCoro::Task<> ItrComputationScreen::_showManualTisEntryDialog() {
    co_await runEntry(std::make_unique<TisEntryState>(state_));
}

QCoro::Task<> ItrComputationScreen::_showManualForm16Dialog() {
    // Form 16 applies only outside business mode. Returning before the first wait gives a finished
    // task, which keep() lets go at once.
    if (state_.isBusiness()) co_return;
    co_await runEntry(std::make_unique<Form16EntryState>(state_));
}

QCoro::Task<> ItrComputationScreen::_showManualTdsAdvanceTaxDialog() {
    // The reverse condition: these totals are entered in business mode, while the other mode takes
    // its TDS from Form 16.
    if (!state_.isBusiness()) co_return;
    co_await runEntry(std::make_unique<TdsAdvanceTaxState>(state_));
}

// Posts a pending notice once. Without the clearing, each later refresh() would show the same
// notice again.
void ItrComputationScreen::showNotice() {
    if (state_.notice().isEmpty()) return;
    NoticeBar::of(this)->post(state_.notice());
    state_.clearNotice();
}

QCoro::Task<> ItrComputationScreen::_generateComputationPdf() {
    // A report needs both a computed result and a chosen regime. If either is missing the user is
    // told to choose first, and the state is not asked for a report.
    if (!state_.finalResult() || !state_.selectedRegime()) {
        NoticeBar::of(this)->post(uiText("itr_choose_first"));
        co_return;
    }
    // Taken before the wait, because the report may finish after the user has left the screen.
    QPointer<ItrComputationScreen> self(this);
    // Kept as text outside the try block, so the screen can be checked first and the exception
    // itself need not outlive its handler.
    QString error;
    try {
        // An error thrown inside the report coroutine is rethrown at the co_await, so this one
        // handler covers both the start and the wait.
        QCoro::Task<> task = state_._generateReport();
        co_await task;
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    // Ends quietly on success as well as when the screen is gone; only a failure on a living
    // screen goes on to the notice.
    if (!self || error.isEmpty()) co_return;
    NoticeBar::of(this)->post(AppStrings::template_(QStringLiteral("itr_pdf_error_template"),
                                                    {{QStringLiteral("error"), error}}),
                              NoticeBar::Tone::error);
}

// Sees the events of the buttons that build() registered. A handled key returns true, which keeps
// it from the button and its parents; everything else goes on to the base class.
bool ItrComputationScreen::eventFilter(QObject* watched, QEvent* event) {
    // A regime card takes Enter as well as Space.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::array<QPushButton*, 6> pressed = {cards_[0],  cards_[1], sourceLeft_,
                                                     sourceTis_, fixAis_,   continue_};
        for (QPushButton* card : pressed) {
            // The modifiers must be empty, so Ctrl+Enter or Shift+Enter is not taken as a click on
            // the card.
            if (watched == card && key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // click() emits the same signal as a mouse press, so the key runs the handler
                // connected in build() and needs no logic of its own.
                card->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ItrComputationScreen::keyPressEvent(QKeyEvent* event) {
    // Leaves at once when the key was used to go back, without touching the screen again; other
    // keys get Qt's normal handling.
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void ItrComputationScreen::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed. The base class still receives
    // it, along with every other kind of change.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
