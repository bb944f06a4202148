// The note screen's widgets, top to bottom: title bar, the scrolling body (banners, the form
// area, the e-way bill number section) and the bottom bar.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>

#include "language/app_strings.h"
#include "theme/app_colors.h"
#include "theme/control_styles.h"
#include "utils/clock.h"
#include "utils/figure_limits.h"
#include "vouchers/common/item_bill_tax_summary.h"
#include "vouchers/notes/note_screen.h"
#include "vouchers/sale/sale_bill_eway_sections.h"
#include "widgets/bars/app_screen.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/fields/labeled_field.h"
#include "widgets/fields/list_key_chooser.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// Decodes the literal as UTF-8, so multi-byte characters such as ⛔ and 🔗 arrive whole. The
// fromLatin1 used in suggestionList would turn each of their bytes into a character of its own, so
// it suits plain ASCII object names and not these texts.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

QLabel* noteHeading(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: #1A365D;"));
    return label;
}

// A list of suggestions under a field, its first match highlighted as it fills: a row is taken
// by a click, by Enter in the field (Down and Up move the highlight) or by Enter or Space in the
// list, which Tab reaches.
QListWidget* suggestionList(const char* name) {
    // The list is made without a parent; the layout that the caller adds it to takes ownership.
    // The height is a maximum, so a longer set of matches scrolls inside 130 pixels instead of
    // pushing the rest of the form down.
    auto* list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setMaximumHeight(130);
    list->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    return list;
}

}  // namespace

// Creates headerNo_ and title_ without text, since the number can change after the bar is built.
// The colour, caption and navigation entry are chosen here once from the note's kind. state_ must
// already exist, as in the other build methods.
QWidget* NoteScreen::buildTitleBar() {
    const bool debit = state_->isDebit();
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("noteTitleBar"));
    bar->setStyleSheet(
        QStringLiteral("#noteTitleBar { background: %1; } QLabel { color: white; }")
            .arg(AppColors::groundUnderWhite(
                     QColor::fromRgba(debit ? AppColors::debitNoteBar : AppColors::creditNoteBar))
                     .name()));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    auto* logo = new QLabel;
    logo->setPixmap(assetImage(QStringLiteral("assets/orvanta_logo.png"), 32));
    logo->setFixedSize(32, 32);
    headerNo_ = new QLabel;
    headerNo_->setObjectName(QStringLiteral("noteHeaderNo"));
    headerNo_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("noteTitle"));
    title_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
    auto* caption = new QLabel(debit ? u8("Purchase Return") : u8("Sale Return"));
    caption->setStyleSheet(QStringLiteral("font-size: 12px;"));
    row->addWidget(logo);
    row->addWidget(headerNo_);
    row->addStretch(1);
    row->addWidget(title_);
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(new SmartNavigation(debit ? AppScreen::debitNote : AppScreen::creditNote));
    return bar;
}

// Stacks the name field, the suggestions, the "not found" row and the GSTIN line, and hides none
// of them. Which of them show depends on the state and has to be set after building.
QWidget* NoteScreen::buildPartySection() {
    const bool debit = state_->isDebit();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    partyName_ = new QLineEdit;
    partyName_->setObjectName(QStringLiteral("noteParty"));
    partyName_->setPlaceholderText(debit ? u8("Type supplier name...")
                                         : u8("Type customer name..."));
    // textEdited fires for the user's typing and not for setText, so a redraw that writes the name
    // back into the field does not come round to setPartyName again. With textChanged it would.
    connect(partyName_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_->setPartyName(t); });
    column->addWidget(
        new LabeledField(debit ? u8("Supplier (Party)") : u8("Customer (Party)"), partyName_));
    partyList_ = suggestionList("notePartyList");
    ListKeyChooser::attach(partyName_, partyList_, ListKeyChooser::EnterTakes::highlightedRow);
    // A row maps to a party in two steps: the row picks an entry of matches, and that entry is an
    // index into _parties. With matches {4, 9}, row 1 selects _parties.at(9). The matches are
    // asked for again at the click, so the range check drops a row that the current matches no
    // longer have.
    connect(partyList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const auto found = state_->partySearch().matches;
        const int row = partyList_->row(item);
        if (row < 0 || row >= int(found.size())) return;
        // Read before _selectParty, because selecting changes the state, and the redraw that
        // follows can hide widgets and move the focus. Asked afterwards, hasFocus() could no
        // longer tell where the choice was made.
        const bool fromField = partyName_->hasFocus();
        state_->_selectParty(state_->_parties.at(std::size_t(found[std::size_t(row)])));
        // Taken by Enter in the field, the keys go on to the bill search, as they do from the
        // focused list when the choice hides it.
        if (fromField && billSearch_->isVisible()) billSearch_->setFocus(Qt::TabFocusReason);
    });
    column->addWidget(partyList_);
    partyMissing_ = new QWidget;
    auto* missingRow = new QHBoxLayout(partyMissing_);
    missingRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(u8("⛔"));
    auto* missingText =
        new QLabel(debit ? uiText("dnote_party_not_found") : uiText("cn_party_not_found"));
    missingText->setStyleSheet(QStringLiteral("color: #C62828;"));
    missingText->setWordWrap(true);
    partyAdd_ = new QPushButton(u8("Add"));
    partyAdd_->setObjectName(QStringLiteral("notePartyAdd"));
    connect(partyAdd_, &QPushButton::clicked, this, [this] { start(state_->_promptAddNewParty()); });
    missingRow->addWidget(icon);
    missingRow->addWidget(missingText, 1);
    missingRow->addWidget(partyAdd_);
    column->addWidget(partyMissing_);
    partyGstin_ = new QLabel;
    partyGstin_->setObjectName(QStringLiteral("notePartyGstin"));
    partyGstin_->setStyleSheet(QStringLiteral("color: #475569; padding-left: 118px;"));
    column->addWidget(partyGstin_);
    return box;
}

// Builds three alternatives one above the other: a prompt for when no party is picked, the bill
// search with its list, and the panel of the linked bill. All three exist from the start and none
// is hidden here, so their visibility must be set from the state afterwards.
QWidget* NoteScreen::buildLinkSection() {
    const bool debit = state_->isDebit();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);

    auto* prompt = new QLabel(debit ? uiText("dnote_link_pick_party_first")
                                    : uiText("cn_link_pick_party_first"));
    prompt->setObjectName(QStringLiteral("noteLinkPrompt"));
    prompt->setWordWrap(true);
    // mutedText() is spliced in between the braces of the #noteLinkPrompt rule, so it must stay a
    // run of bare declarations. A selector or a brace in it would break this style sheet, although
    // noBills_ and noItems_ use it as a whole sheet.
    prompt->setStyleSheet(
        QStringLiteral(
            "#noteLinkPrompt { background: #F1F5F9; padding: 8px; border-radius: 6px; ") +
        control_styles::mutedText() + QStringLiteral("}"));
    linkPrompt_ = prompt;
    column->addWidget(prompt);

    linkSearch_ = new QWidget;
    auto* search = new QVBoxLayout(linkSearch_);
    search->setContentsMargins(0, 0, 0, 0);
    billSearch_ = new QLineEdit;
    billSearch_->setObjectName(QStringLiteral("noteBillSearch"));
    billSearch_->setPlaceholderText(debit ? uiText("dnote_bill_search_hint")
                                          : uiText("cn_bill_search_hint"));
    // The search text is written straight into the state's field, which announces nothing, so
    // refresh() is called by hand. Without that call the list of bills would not follow the
    // typing.
    connect(billSearch_, &QLineEdit::textEdited, this, [this](const QString& t) {
        state_->originalBill()._billSearchController = t;
        refresh();
    });
    search->addWidget(new LabeledField(
        debit ? uiText("dnote_link_label") : uiText("cn_link_label"), billSearch_));
    noBills_ = new QLabel(debit ? uiText("dnote_no_bills") : uiText("cn_no_bills"));
    noBills_->setStyleSheet(control_styles::mutedText());
    search->addWidget(noBills_);
    billList_ = suggestionList("noteBillList");
    ListKeyChooser::attach(billSearch_, billList_, ListKeyChooser::EnterTakes::highlightedRow);
    // Unlike the party list, the matches here are the bills' own entries and not indexes, so the
    // chosen one goes to _selectOriginalBill as it is. They are computed again at the click, and a
    // row outside them is ignored.
    connect(billList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const auto found = state_->originalBill().billMatches();
        const int row = billList_->row(item);
        if (row >= 0 && row < int(found.size()))
            start(state_->_selectOriginalBill(found[std::size_t(row)]));
    });
    search->addWidget(billList_);
    column->addWidget(linkSearch_);

    linked_ = new QFrame;
    linked_->setObjectName(QStringLiteral("noteLinked"));
    // The rule names #noteLinked because QLabel derives from QFrame: a rule for QFrame would draw
    // the border and ground round the icon and the text inside the panel as well.
    linked_->setStyleSheet(QStringLiteral(
        "#noteLinked { background: #E8F5E9; border: 1px solid #A5D6A7; border-radius: 6px; }"));
    auto* linkedRow = new QHBoxLayout(linked_);
    linkedText_ = new QLabel;
    auto* remove = new QPushButton(u8("Remove"));
    remove->setObjectName(QStringLiteral("noteLinkRemove"));
    connect(remove, &QPushButton::clicked, this, [this] { state_->removeOriginalBill(); });
    linkedRow->addWidget(new QLabel(u8("🔗")));
    linkedRow->addWidget(linkedText_, 1);
    linkedRow->addWidget(remove);
    column->addWidget(linked_);
    return box;
}

// Builds the part that stays in view below the scrolling body: the grand total strip, the reprint
// button, the main button and the footer. grandTotal_ starts without text, and the main button's
// look is settled here from the mode.
QWidget* NoteScreen::buildBottomBar() {
    const bool debit = state_->isDebit();
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("noteTotalStrip"));
    strip->setStyleSheet(
        QStringLiteral("#noteTotalStrip { background: #1A365D; } QLabel { color: white; }"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* totalRow = new QHBoxLayout(strip);
    auto* grand = new QLabel(u8("GRAND TOTAL"));
    grand->setStyleSheet(QStringLiteral("font-weight: 700;"));
    grandTotal_ = new QLabel;
    grandTotal_->setObjectName(QStringLiteral("noteGrandTotal"));
    grandTotal_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    totalRow->addWidget(grand);
    totalRow->addStretch(1);
    totalRow->addWidget(grandTotal_);
    column->addWidget(strip);

    print_ = new QPushButton(u8("PRINT / RE-GENERATE"));
    print_->setObjectName(QStringLiteral("notePrint"));
    print_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    print_->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #1A365D; border: 1px solid #1A365D; "
        "padding: 8px; font-weight: 600; } QPushButton:disabled { color: #94A3B8; "
        "border-color: #94A3B8; }"));
    // The layout is set on the button itself, which makes the ring its child, drawn over the
    // button's left edge. The button still paints its own icon and text and takes no notice of
    // this layout; the stretch holds the ring to the left.
    auto* ringRow = new QHBoxLayout(print_);
    ringRow->setContentsMargins(12, 0, 0, 0);
    printRing_ = new CircularProgressIndicator(16);
    ringRow->addWidget(printRing_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    ringRow->addStretch(1);
    // Hidden explicitly before the first show. A child that was merely never shown would appear
    // together with its parent, and the ring would then turn with no print under way.
    printRing_->hide();
    // The bottom bar is for the pointer (its keys are Alt+P, Alt+X and F2): a focused button
    // would take Enter, and a reprint that disables it would hand the focus to the cancel.
    print_->setFocusPolicy(Qt::NoFocus);
    connect(print_, &QPushButton::clicked, this, [this] { start(state_->_reprintNote()); });
    column->addWidget(print_);

    main_ = new QPushButton;
    main_->setObjectName(QStringLiteral("noteMainButton"));
    main_->setFocusPolicy(Qt::NoFocus);
    // One button does both jobs, and the mode is asked at the click: a saved note is cancelled, a
    // new one is saved. The text, icon and colour below are set once at building, so a change of
    // mode on a live screen would need them set again.
    connect(main_, &QPushButton::clicked, this, [this] {
        if (state_->isViewMode())
            start(state_->cancelVoucher());
        else
            start(state_->_saveNote());
    });
    // The doubled && shows as a single "&". A lone one would be taken as the mark of a keyboard
    // shortcut and vanish from the label.
    main_->setText(state_->isViewMode() ? u8("CANCEL VOUCHER")
                   : debit              ? u8("SAVE && PRINT DEBIT NOTE")
                                        : u8("SAVE && PRINT CREDIT NOTE"));
    main_->setIcon(style()->standardIcon(state_->isViewMode() ? QStyle::SP_DialogCancelButton
                                                              : QStyle::SP_DialogSaveButton));
    main_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; padding: 10px; "
                       "font-weight: 700; } QPushButton:disabled { background: #BDBDBD; }")
            .arg(state_->isViewMode() ? QStringLiteral("#C62828") : QStringLiteral("#1565C0")));
    column->addWidget(main_);
    column->addWidget(new BrandFooter(state_->sources().maker));
    return bar;
}

// Assembles the page from the title bar, the stretching body_ and the bottom bar, so that the body
// alone scrolls. The page is returned without a parent. On a credit note lockBanner_, eway_ and
// ewayNumber_ stay null, and code that uses them has to check first.
QWidget* NoteScreen::buildForm() {
    NoteScreenState& st = *state_;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());

    body_ = new QWidget;
    auto* bodyBox = new QVBoxLayout(body_);
    bodyBox->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Page Up and Page Down are the neighbouring notes, not a scroll of the page.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* items = new QVBoxLayout(content);
    items->setContentsMargins(12, 8, 12, 8);

    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("noteViewBanner"));
    banner->setStyleSheet(QStringLiteral(
        "#noteViewBanner { background: #ECEFF1; border: 1px solid #90A4AE; border-radius: 6px; }"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->addWidget(new QLabel(u8("👁")));
    viewBannerText_ = new QLabel;
    viewBannerText_->setWordWrap(true);
    viewBannerText_->setStyleSheet(QStringLiteral("color: #37474F;"));
    bannerRow->addWidget(viewBannerText_, 1);
    viewBanner_ = banner;
    items->addWidget(banner);

    // Each call makes a fresh binding, one for each of the debit note's three e-way widgets, but
    // all of them point at the same fields of state_. What is typed in one section is therefore
    // what the others read. The pointers hold only as long as this state object does, so state_
    // must not be replaced under a built form.
    const auto binding = [this] {
        NoteScreenState* s = state_.get();
        EwaySectionBinding b;
        b.transporter = &s->eway()._transporterController;
        b.vehicle = &s->eway()._vehicleNoController;
        b.distance = &s->eway()._distanceController;
        b.number = &s->eway()._ewayBillNoController;
        b.date = &s->eway()._ewayBillDate;
        b.setDate = [s](const QDate& date) { s->setEwayBillDate(date); };
        // A function and not a set of stored strings, so every call reads the language and the
        // state anew. The badge needs this: when the e-way bill is mandatory it names CGST+SGST
        // for an intra-state note and IGST otherwise, and when it is not mandatory it turns to the
        // optional wording.
        b.texts = [s] {
            EwaySectionBinding::Texts t;
            t.heading = u8("🚚 ") + uiText("ewb_section");
            t.badge =
                u8("⚠ ") + (s->_isEwayBillMandatory()
                                ? AppStrings::template_(
                                      QStringLiteral("ewb_required_badge"),
                                      {{QStringLiteral("tax"),
                                        s->lines()._isIntraState ? u8("CGST+SGST") : u8("IGST")}})
                                : uiText("note_ewb_optional_badge"));
            t.transporter = uiText("ewb_transporter_label");
            t.vehicle = uiText("ewb_vehicle_label");
            t.distance = uiText("ewb_distance_label");
            t.generate = uiText("ewb_generate_json");
            t.numberNote = uiText("ewb_no_date_note");
            t.numberLabel = uiText("ewb_no_label");
            t.dateLabel = uiText("ewb_date_label");
            t.update = uiText("ewb_update_details");
            t.locked = AppStrings::of(QStringLiteral("dnote_locked_banner"));
            t.unlock = u8("🔓 ") + uiText("unlock_invoice");
            return t;
        };
        b.isViewMode = [s] { return s->isViewMode(); };
        b.isLocked = [s] { return s->eway()._isInvoiceLocked; };
        // The QPointer becomes null when the screen is destroyed. The three actions that start a
        // task test it before they touch the screen or s, so a late call does nothing.
        QPointer<NoteScreen> self(this);
        b.generate = [self, s] {
            if (self) self->start(s->_showEwayBillJsonDialog());
        };
        b.update = [self, s] {
            if (self) self->start(s->_updateEwayBillDetails());
        };
        b.unlock = [self, s] {
            if (self) self->start(s->_confirmUnlockInvoice());
        };
        b.paste = [s](const QString& text) { s->_pasteEwayBillNo(text); };
        b.today = [] { return Clock::now().date(); };
        return b;
    };
    // The banner is added to items and not to form_, because it is handed the unlock action:
    // inside form_ it would be closed by the very lock it is there to lift.
    if (st.isDebit()) {
        lockBanner_ = new SaleBillLockBanner(binding());
        items->addWidget(lockBanner_);
    }

    // The form area: what the view mode and the debit note's lock close.
    form_ = new QWidget;
    form_->setObjectName(QStringLiteral("noteFormArea"));
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    date_ = new QPushButton;
    date_->setObjectName(QStringLiteral("noteDate"));
    date_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    date_->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; border: 1px solid #CBD5E1; border-radius: 4px; "
        "padding: 6px; background: white; color: #1A1A1A; } "
        "QPushButton:focus { border: 2px solid #3B82F6; }"));
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    form->addWidget(new LabeledField(u8("DATE"), date_));
    form->addWidget(buildPartySection());
    form->addWidget(buildLinkSection());
    reason_ = new QPlainTextEdit;
    reason_->setObjectName(QStringLiteral("noteReason"));
    // A QPlainTextEdit otherwise takes Tab as a character to insert, which would hold the keyboard
    // user in this field and put tabs into the reason.
    reason_->setTabChangesFocus(true);
    // Two text lines plus 16 pixels for frame and margins, measured from the field's own font. At
    // a line spacing of 15 that gives 15 * 2 + 16 = 46 pixels.
    reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 16);
    // textChanged also fires when the program sets the text, so refreshing_ keeps a redraw from
    // writing its own text back into the state. Typing stores the reason without asking for a
    // redraw.
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_) state_->_reasonController = reason_->toPlainText();
    });
    form->addWidget(new LabeledField(uiText("note_reason_label"), reason_));
    auto* itemsHead = new QHBoxLayout;
    itemsHead->addWidget(noteHeading(u8("Returned Items")));
    noItems_ = new QLabel(u8("(No items added)"));
    noItems_->setObjectName(QStringLiteral("noteNoItems"));
    noItems_->setStyleSheet(control_styles::mutedText());
    itemsHead->addWidget(noItems_);
    itemsHead->addStretch(1);
    form->addLayout(itemsHead);
    // An empty layout that keeps the grid's place between the heading and the tax summary. The
    // grid can be thrown away and made again without disturbing the widgets around it.
    gridHost_ = new QVBoxLayout;
    form->addLayout(gridHost_);
    summary_ = new ItemBillTaxSummary(QStringLiteral("note"), [this](int field, const QString& t) {
        state_->setFigureText(field, t);
    });
    form->addWidget(summary_);
    if (st.isDebit()) {
        eway_ = new SaleBillEwaySection(binding());
        form->addWidget(eway_);
    }
    items->addWidget(form_);
    // Kept outside form_, unlike eway_ just above, so that closing the form area does not close
    // the e-way bill number section along with it.
    if (st.isDebit()) {
        ewayNumber_ = new SaleBillEwayNumberSection(binding());
        items->addWidget(ewayNumber_);
    }
    // Room to scroll the last section clear of the bottom bar.
    items->addSpacing(48);
    // setWidgetResizable stretches the content to the height of the view. On a short note this
    // stretch takes up the surplus, where otherwise the sections would be pulled apart.
    items->addStretch(1);
    scroll->setWidget(content);
    bodyBox->addWidget(scroll);
    column->addWidget(body_, 1);

    // The layer is a child of body_ but is in no layout, so its size has to be set by hand
    // whenever body_ changes. It is made after the scroll area has joined body_, because later
    // siblings lie on top; made earlier, it would sit underneath. It dims the body with black at
    // 77 of 255, about 30 percent, and leaves the title and bottom bars uncovered.
    busy_ = new QWidget(body_);
    busy_->setObjectName(QStringLiteral("noteBusyLayer"));
    busy_->setStyleSheet(QStringLiteral("#noteBusyLayer { background: rgba(0, 0, 0, 77); }"));
    busy_->setAttribute(Qt::WA_StyledBackground);
    auto* busyBox = new QVBoxLayout(busy_);
    busyBox->addWidget(new CircularProgressIndicator(36), 0, Qt::AlignCenter);
    busy_->hide();

    column->addWidget(buildBottomBar());
    return page;
}

}  // namespace orvanta
