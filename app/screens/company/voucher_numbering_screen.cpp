/*
 * Shows the voucher settings as a column of cards and turns each edit into a call on the state
 * object, which holds the values and writes them on Save. The constructor loads the state before
 * it builds the cards, because the cards are made from its rows, and a card's position is also its
 * row index. At most one card is open; its section exists only while it is open and is built from
 * the state, so an edit must reach the state before a rebuild. Save runs as a coroutine and leaves
 * the screen only when it succeeds.
 */
#include "screens/company/voucher_numbering_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "services/db/company_books.h"
#include "theme/app_colors.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

namespace {

// The table's text lost its trailing ": " (the texts are stored trimmed).
QString previewLabel() {
    // Trimming first brings both forms of the text to the same end: "Preview" and "Preview: " each
    // come out as "Preview: ", with one colon.
    QString l = uiText("vnum_preview_label").trimmed();
    if (!l.endsWith(QLatin1Char(':'))) l += QLatin1Char(':');
    return l + QLatin1Char(' ');
}

// The colour goes into the style sheet as written, so it must be in a form style sheets accept.
// Word wrap lets a long explanation grow downwards instead of widening the section.
QLabel* note(const QString& text, QWidget* parent, const char* colour = "#616161") {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(QLatin1String(colour)));
    return l;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; margin-top: 6px;"));
    return l;
}

// The keys are those of the state's rows. A key without a sign of its own, such as debit_note or
// credit_note, gets the last one, so a new voucher type still has something on its disc.
QString iconGlyph(const QString& key) {
    if (key == QLatin1String("sales")) return QStringLiteral("↗");
    if (key == QLatin1String("purchase")) return QStringLiteral("⊻");
    if (key == QLatin1String("journal")) return QStringLiteral("▭");
    if (key == QLatin1String("contra")) return QStringLiteral("⇄");
    if (key == QLatin1String("payment")) return QStringLiteral("₹");
    if (key == QLatin1String("receipt")) return QStringLiteral("⊕");
    return QStringLiteral("▤");
}

}  // namespace

VoucherNumberingScreen::VoucherNumberingScreen(ItemBillSources sources, const MakerContact& maker,
                                               QWidget* parent)
    : QWidget(parent), state_(std::move(sources)) {
    setObjectName(QStringLiteral("voucherNumberingScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ =
        new AppBar(QStringLiteral("vnum_title"), AppScreen::welcome, AppBar::Leading::logo, this);
    root->addWidget(bar_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(16, 12, 16, 12);
    list_->setSpacing(10);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 8);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("vnumCancel"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("vnumSave"));
    save_->setAutoDefault(true);
    save_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A237E; color: white; padding: 8px; border-radius: 6px; }"));
    cancel_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px; }"));
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 1);
    root->addLayout(buttons);
    root->addWidget(new BrandFooter(maker, this));

    connect(cancel_, &QPushButton::clicked, this, &VoucherNumberingScreen::cancel);
    // The task starts running at the call and goes on after the returned object is dropped, so the
    // click handler does not wait for the writing to end.
    connect(save_, &QPushButton::clicked, this, [this] { _saveConfiguration(); });
    // Fills list_, so it has to follow the layout code above. No card is open after a load, so the
    // retranslate() below only sets the two button texts at this point.
    _initVoucherConfigs();
    retranslate();
}

// Runs once, from the constructor. buildCards() adds to cards_ and list_ without clearing them, so
// a second call would show each card twice.
void VoucherNumberingScreen::_initVoucherConfigs() {
    state_.load();
    buildCards();
}

// An index outside the list gives null. The button belongs to its card's frame, so a caller must
// not delete it.
QPushButton* VoucherNumberingScreen::cardHead(int index) const {
    if (index < 0 || index >= static_cast<int>(cards_.size())) return nullptr;
    return cards_[static_cast<size_t>(index)].head;
}

// Makes one card per row in row order, so cards_[i] and state_.row(i) describe the same voucher;
// the other methods rely on that match. A card starts closed, with a null section.
void VoucherNumberingScreen::buildCards() {
    for (int i = 0; i < static_cast<int>(state_.rows().size()); ++i) {
        const auto& row = state_.row(i);
        Card c;
        c.frame = new QFrame(this);
        // The style sheet below selects the frame by this name. Without the selector the border
        // and the white ground would also reach the labels and fields inside the card.
        c.frame->setObjectName(QStringLiteral("card_") + row.key);
        c.frame->setStyleSheet(QStringLiteral("#card_%1 { background: white; border: 1px solid "
                                              "#E0E0E0; border-radius: 10px; }")
                                   .arg(row.key));
        auto* v = new QVBoxLayout(c.frame);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        c.head = new QPushButton(c.frame);
        c.head->setObjectName(QStringLiteral("head_") + row.key);
        c.head->setAutoDefault(true);
        c.head->setFlat(true);
        // A push button sizes itself by its own text, which is empty here, and not by the layout
        // placed inside it, so the height has to be given.
        c.head->setMinimumHeight(64);
        // The card's white shows through the head: the theme's navy button face must not. The
        // focus is a ring, so the signs and previews in the voucher's colour keep their white.
        c.head->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: 2px solid transparent; "
                           "border-radius: 10px; background: transparent; color: #1A1A1A; } "
                           "QPushButton:focus { border-color: %1; }")
                .arg(AppColors::color(AppColors::focusRing).name()));
        auto* h = new QHBoxLayout(c.head);
        h->setContentsMargins(12, 8, 12, 8);
        auto* disc = new QLabel(iconGlyph(row.key), c.head);
        disc->setFixedSize(40, 40);
        disc->setAlignment(Qt::AlignCenter);
        const QColor colour(row.colour);
        // The sign darker than its tint, so that it reads on it (the tint is the colour at
        // 36/255 over white).
        const auto tinted = [&colour](int c) { return 255 - (255 - c) * 36 / 255; };
        // For the sales green #2E7D32 the red part is 255 - 209 * 36 / 255 = 255 - 29 = 226, and
        // the whole tint is (226, 237, 227). The sign's colour is chosen against this solid value,
        // while the disc itself is painted with the translucent one, so the 36 here and the 36 in
        // the rgba() below must change together.
        const QColor tint(tinted(colour.red()), tinted(colour.green()), tinted(colour.blue()));
        disc->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,36); color: %4; "
                                           "border-radius: 20px; font-size: 20px;")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue())
                                .arg(AppColors::readableOn(colour.darker(125), tint).name()));
        auto* texts = new QVBoxLayout;
        c.title = new QLabel(row.label, c.head);
        c.title->setStyleSheet(
            QStringLiteral("font-weight: bold; font-size: 15px; color: #1A1A1A;"));
        c.preview = new QLabel(c.head);
        c.preview->setObjectName(QStringLiteral("preview_") + row.key);
        c.preview->setStyleSheet(QStringLiteral("color: %1;").arg(
            AppColors::readableOn(QColor(row.colour), QColor(Qt::white)).name()));
        texts->addWidget(c.title);
        texts->addWidget(c.preview);
        c.arrow = new QLabel(c.head);
        c.arrow->setStyleSheet(QStringLiteral("color: #5F6368;"));
        h->addWidget(disc);
        h->addLayout(texts, 1);
        h->addWidget(c.arrow);
        // Mouse events pass through the labels to the button beneath, so a press on the sign, the
        // title or the arrow lands on the head itself. The labels are found by searching the
        // head's children, so this has to come after the last of them is made.
        for (auto* w : c.head->findChildren<QLabel*>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        v->addWidget(c.head);
        // The index is captured by value. Cards are not removed or reordered later, so it goes on
        // naming the same row.
        connect(c.head, &QPushButton::clicked, this, [this, i] { toggleCard(i); });
        list_->addWidget(c.frame);
        cards_.push_back(c);
    }
    // The stretch takes up the spare height, so closed cards stay together at the top. The
    // previews and arrows are still empty here and get their first text from refreshHeads().
    list_->addStretch(1);
    refreshHeads();
}

// Copies the state into the heads of all cards, so it must follow the edit it is to show. With no
// card open, expanded() is empty and equals no index, and every arrow points down.
void VoucherNumberingScreen::refreshHeads() {
    for (size_t i = 0; i < cards_.size(); ++i) {
        cards_[i].preview->setText(state_.row(static_cast<int>(i)).preview());
        cards_[i].arrow->setText(state_.expanded() == static_cast<int>(i) ? QStringLiteral("▲")
                                                                          : QStringLiteral("▼"));
    }
}

// The state decides which card is open and the widgets follow. The old index is read first, as the
// state forgets it in the toggle. With card 0 open, a click on head 2 deletes section 0 and builds
// section 2; a click on head 0 only deletes. The click comes from a head, which lies outside the
// section, so the section can be deleted at once.
void VoucherNumberingScreen::toggleCard(int index) {
    const auto before = state_.expanded();
    state_.toggleCard(index);
    if (before) {
        auto& old = cards_[static_cast<size_t>(*before)];
        delete old.section;
        // rebuildSection() reads and deletes this pointer when the card is opened again, so a
        // stale one would be deleted twice.
        old.section = nullptr;
    }
    if (const auto now = state_.expanded()) rebuildSection(*now);
    refreshHeads();
}

void VoucherNumberingScreen::rebuildSection(int index) {
    auto& card = cards_[static_cast<size_t>(index)];
    QString focused;
    // The focus is remembered by object name, because the widget itself is about to be deleted.
    // Only controls inside this section count, so a focus elsewhere, such as on a card head, is
    // left alone. A control that has no name, or that the new section no longer contains, does not
    // get the focus back.
    if (auto* f = QApplication::focusWidget(); f && card.section && card.section->isAncestorOf(f))
        focused = f->objectName();
    delete card.section;
    card.section = buildSection(index);
    // The cast relies on buildCards() having given the frame a QVBoxLayout. The section is built
    // without a parent, and adding it here makes the frame its owner.
    static_cast<QVBoxLayout*>(card.frame->layout())->addWidget(card.section);
    // The list scrolls: the open section keeps its full height instead of being squeezed.
    card.section->setMinimumHeight(card.section->sizeHint().height());
    if (!focused.isEmpty())
        if (auto* w = card.section->findChild<QWidget*>(focused)) w->setFocus();
}

// Builds the controls from the row as it is now. The row reference serves only while building; the
// handlers keep the index and look the row up again when they run. A control that decides which
// others are shown also calls later().
QWidget* VoucherNumberingScreen::buildSection(int index) {
    const VoucherConfigRow& row = state_.row(index);
    auto* s = new QWidget;
    s->setObjectName(QStringLiteral("section_") + row.key);
    auto* v = new QVBoxLayout(s);
    v->setContentsMargins(16, 0, 16, 12);
    const auto later = [this, index] {
        // Rebuilt after the signal that asked for it has returned.
        QTimer::singleShot(0, this, [this, index] {
            // Before the timer fires the user may have closed this card or opened another. There
            // is then no section to renew, and only the heads are refreshed. With the screen as
            // the timer's context, nothing runs once the screen is destroyed.
            if (state_.expanded() == index) rebuildSection(index);
            refreshHeads();
        });
    };
    // The box gets its stored value before the signal is connected, so showing that value does not
    // count as an edit. `apply` is auto because each caller passes a lambda of its own type.
    const auto sw = [&](const char* name, const char* key, bool on, auto apply) {
        auto* b = new QCheckBox(uiText(key), s);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(on);
        connect(b, &QCheckBox::toggled, this, apply);
        v->addWidget(b);
        return b;
    };

    // A configurable voucher gets controls for its number. A reference-based one takes its number
    // from the document named in referenceLabel, so it has only notes to show.
    if (row.source == NumberSource::configurable) {
        v->addWidget(heading(uiText("vnum_voucher_number_configuration"), s));
        v->addWidget(new QLabel(uiText("vnum_voucher_number_type"), s));
        auto* type = new QComboBox(s);
        type->setObjectName(QStringLiteral("numberType"));
        if (row.isJournal()) {
            // Shows the stored choice, which this screen cannot change.
            type->addItem(row.appGenerated ? QStringLiteral("App Generated")
                                           : QStringLiteral("Customized"));
            type->setEnabled(false);
        } else {
            type->addItems({QStringLiteral("App Generated"), QStringLiteral("Customized")});
            type->setCurrentIndex(row.appGenerated ? 0 : 1);
            // The test i == 0 depends on App Generated having been added first. The rebuild is
            // needed because the prefix field exists only for customized numbers.
            connect(type, &QComboBox::currentIndexChanged, this, [this, index, later](int i) {
                state_.setAppGenerated(index, i == 0);
                later();
            });
        }
        v->addWidget(type);
        v->addWidget(new QLabel(uiText("vnum_starting_number"), s));
        auto* start = new QLineEdit(QString::number(row.startingNumber), s);
        start->setObjectName(QStringLiteral("startingNumber"));
        // The state's digit pattern accepts at most nine digits too, so the two limits must change
        // together.
        start->setMaxLength(9);
        connect(start, &QLineEdit::textEdited, this, [this, index](const QString& text) {
            // Text the state does not accept, such as an emptied field, leaves the last good
            // number in place, and the preview goes on showing that number.
            state_.setStartingNumberText(index, text);
            refreshHeads();
        });
        v->addWidget(start);
        // The journal gets no prefix field even when its stored choice is Customized, in line with
        // its locked number type.
        if (!row.appGenerated && !row.isJournal()) {
            v->addWidget(new QLabel(uiText("vnum_prefix_suffix"), s));
            auto* prefix = new QLineEdit(row.prefix, s);
            prefix->setObjectName(QStringLiteral("prefix"));
            prefix->setPlaceholderText(QStringLiteral("e.g. CON-"));
            connect(prefix, &QLineEdit::textEdited, this, [this, index](const QString& text) {
                state_.setPrefix(index, text);
                refreshHeads();
            });
            v->addWidget(prefix);
        }
        auto* box = new QLabel(previewLabel() + row.preview(), s);
        box->setObjectName(QStringLiteral("previewBox"));
        box->setStyleSheet(
            QStringLiteral("background: #E8F5E9; padding: 8px; border-radius: 6px;"));
        // Qt calls the slots of a signal in the order they were connected, so this one runs after
        // the handler above has updated the state. Connected the other way round, the box would
        // lag one keystroke behind.
        connect(start, &QLineEdit::textEdited, box,
                [this, box, index] { box->setText(previewLabel() + state_.row(index).preview()); });
        // The field was made in an inner scope and may be absent, so it is looked up by name. It
        // is connected here, after its own state handler, for the same order of calls.
        if (auto* prefix = s->findChild<QLineEdit*>(QStringLiteral("prefix")))
            connect(prefix, &QLineEdit::textEdited, box, [this, box, index] {
                box->setText(previewLabel() + state_.row(index).preview());
            });
        v->addWidget(box);
        sw("resetOnFy", "vnum_reset_on_fy", row.resetOnFinancialYear,
           [this, index](bool on) { state_.setResetOnFinancialYear(index, on); });
    } else {
        v->addWidget(
            note(AppStrings::template_(QStringLiteral("vnum_reference_based_note_template"),
                                       {{QStringLiteral("label"), row.label},
                                        {QStringLiteral("referenceLabel"), row.referenceLabel}}),
                 s, "#37474F"));
        v->addWidget(note(QStringLiteral("Internal tracking ref: ") + row.systemInternalNumber(), s,
                          "#9E9E9E"));
    }

    if (row.hasItemDescription) {
        v->addWidget(heading(uiText("vnum_entry_configuration"), s));
        sw("itemDescription", "vnum_item_description", row.itemDescription,
           [this, index](bool on) { state_.setItemDescription(index, on); });
        v->addWidget(note(uiText("vnum_item_description_note"), s));
        // This switch belongs to the whole company and not to one voucher, so its setter takes no
        // index; the sales card is merely where it is shown.
        if (row.key == QLatin1String("sales")) {
            sw("jobWorker", "vnum_job_worker", state_.jobWorker(),
               [this](bool on) { state_.setJobWorker(on); });
            v->addWidget(note(uiText("vnum_job_worker_note"), s));
        }
    }

    if (row.hasPaperSize) {
        v->addWidget(heading(uiText("vnum_print_configuration"), s));
        sw("wantToPrint", "vnum_want_to_print", row.wantToPrint, [this, index, later](bool on) {
            state_.setWantToPrint(index, on);
            later();
        });
        // The copies, the paper size and the bill switches are built only while printing is on.
        // Turning it off hides them but leaves their values in the state.
        if (row.wantToPrint) {
            auto* copiesRow = new QHBoxLayout;
            copiesRow->addWidget(new QLabel(uiText("vnum_no_of_copies"), s), 1);
            auto* minus = new QPushButton(QStringLiteral("−"), s);
            minus->setObjectName(QStringLiteral("copiesMinus"));
            auto* count = new QLabel(QString::number(row.copies), s);
            count->setObjectName(QStringLiteral("copies"));
            auto* plus = new QPushButton(QStringLiteral("+"), s);
            plus->setObjectName(QStringLiteral("copiesPlus"));
            for (auto* b : {minus, plus}) {
                b->setAutoDefault(true);
                b->setFixedWidth(36);
                // The theme's 16-pixel side padding would leave no room for the sign.
                b->setStyleSheet(
                    QStringLiteral("QPushButton { padding: 6px 0px; font-size: 18px; }"));
            }
            // Greys out a button at the limits the state enforces: pressing plus at 8 shows 9 and
            // disables plus. The lambda is copied into both handlers, so it captures the pointers
            // by value; the buttons and the count belong to the same section and go away together.
            const auto show = [this, index, minus, plus, count] {
                const int n = state_.row(index).copies;
                count->setText(QString::number(n));
                minus->setEnabled(n > 1);
                plus->setEnabled(n < 9);
            };
            show();
            connect(minus, &QPushButton::clicked, this, [this, index, show] {
                state_.decrementCopies(index);
                show();
            });
            connect(plus, &QPushButton::clicked, this, [this, index, show] {
                state_.incrementCopies(index);
                show();
            });
            copiesRow->addWidget(minus);
            copiesRow->addWidget(count);
            copiesRow->addWidget(plus);
            v->addLayout(copiesRow);
            v->addWidget(new QLabel(uiText("vnum_paper_size"), s));
            auto* paper = new QComboBox(s);
            paper->setObjectName(QStringLiteral("paperSize"));
            paper->addItems({QStringLiteral("A4"), QStringLiteral("A5")});
            // In a box that cannot be typed into, this selects the matching item. A text that is
            // not in the list changes nothing and leaves A4, the first item, selected.
            paper->setCurrentText(row.paperSize);
            connect(paper, &QComboBox::currentTextChanged, this,
                    [this, index](const QString& size) { state_.setPaperSize(index, size); });
            v->addWidget(paper);
            if (row.key == QLatin1String("sales")) {
                sw("showBankDetails", "csetup_show_bank_details_in_bill", state_.showBankDetails(),
                   [this](bool on) { state_.setShowBankDetails(on); });
                sw("upiOnBill", "csetup_enable_upi_on_bill", state_.upiOnBill(),
                   [this, later](bool on) {
                       // The rebuild asks upiOnBill() whether to add the id field, so the new
                       // value must be in the state by then.
                       state_.setUpiOnBill(on);
                       later();
                   });
                v->addWidget(note(uiText("vnum_upi_note"), s));
                if (state_.upiOnBill()) {
                    v->addWidget(new QLabel(uiText("csetup_upi_id_label"), s));
                    auto* upi = new QLineEdit(state_.upiId(), s);
                    upi->setObjectName(QStringLiteral("upiId"));
                    upi->setPlaceholderText(QStringLiteral("name@bank"));
                    // The id is kept as typed and its form is checked on Save, so a half-typed id
                    // raises no error here.
                    connect(upi, &QLineEdit::textEdited, this,
                            [this](const QString& text) { state_.setUpiId(text); });
                    v->addWidget(upi);
                }
            }
        }
    }

    // Stands outside the print block, so the cheque switch stays visible when printing is turned
    // off on the payment card.
    if (row.key == QLatin1String("payment")) {
        sw("chequePrinting", "vnum_cheque_printing", state_.chequePrinting(),
           [this](bool on) { state_.setChequePrinting(on); });
        v->addWidget(note(uiText("vnum_cheque_printing_note"), s));
    }
    return s;
}

// Runs the state's save as work on the company's books, then reports the outcome. With no company
// open there are no books to work on, and the save gets a null database. The screen may be
// destroyed during the wait, so after the co_await its members may be used only once `self` has
// been checked.
QCoro::Task<> VoucherNumberingScreen::_saveConfiguration() {
    // A second click during the wait ends here. The flag is cleared after the wait whatever the
    // outcome, so a refused save can be tried again.
    if (saving_) co_return;
    saving_ = true;
    QPointer<VoucherNumberingScreen> self(this);
    // Lives in this coroutine's frame, which stays in place while it is suspended, so the work can
    // fill it through a reference.
    VoucherNumberingState::SaveResult result;
    const QString companyId = state_.companyId();
    if (companyId.isEmpty()) {
        result = state_.save(nullptr);
    } else {
        // A named local, not a closure inside the co_await: GCC 12 destroys such a temporary
        // twice, and a QPointer released twice corrupts the screen's guard.
        CompanyBooks::Work body = [self, &result](BooksUnit& unit) -> QCoro::Task<bool> {
            std::shared_ptr<SqliteDatabase> db;
            try {
                db = unit.database();
            } catch (const std::exception&) {
                // The row update then reports the missing file; the settings still save.
            }
            // The screen can be gone by the time the work gets here, and its state with it.
            if (!self) co_return false;
            // A refusal, such as a malformed UPI id, comes back as a result and not as an
            // exception. The work passes on only the yes or no; the reason stays in `result` for
            // the notice.
            result = self->state_.save(db.get());
            co_return result.saved;
        };
        try {
            auto saving = state_.sources().books->runWithCompany(companyId, std::move(body));
            co_await std::move(saving);
        } catch (const std::exception& e) {
            // Turns a failure of the books into an ordinary failed result, so a single path below
            // reports every kind of failure.
            result = {false, QStringLiteral("vnum_save_failed"), QString::fromUtf8(e.what())};
        }
    }
    if (!self) co_return;
    saving_ = false;
    auto* notices = NoticeBar::of(this);
    if (!result.saved) {
        // The state returns a text key and a detail, and the words are looked up here. The screen
        // stays open with the edits in place, so they can be corrected and saved again.
        notices->post(
            AppStrings::template_(result.errorKey, {{QStringLiteral("error"), result.detail}}),
            NoticeBar::Tone::error);
        co_return;
    }
    notices->post(uiText("vnum_saved_success"), NoticeBar::Tone::success);
    // Comes last, as nothing after it could count on the screen still being there. Without a
    // navigator around it the screen simply stays.
    if (auto* nav = NavigatorStack::of(this)) nav->pop();
}

// Needs no undo: the edits are in state_ alone and go away with the screen.
void VoucherNumberingScreen::cancel() {
    if (auto* nav = NavigatorStack::of(this)) nav->pop();
}

// A plain Escape ends here, so no parent acts on the same key press. Escape with a modifier and
// all other keys go on to QWidget.
void VoucherNumberingScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VoucherNumberingScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// An open section takes its texts when it is built, so it is built again; the edits survive
// because they are in the state. Closed cards have no section and pick up the new language when
// opened.
void VoucherNumberingScreen::retranslate() {
    cancel_->setText(uiText("vnum_cancel"));
    save_->setText(uiText("vnum_save_configuration"));
    if (const auto open = state_.expanded()) rebuildSection(*open);
}

}  // namespace orvanta
