/*
 * Draws the e-way bill cards, the lock banner and the challan scan button, and passes typing and
 * clicks on to the voucher. The cards and the banner know their voucher only through an
 * EwaySectionBinding: refresh() pulls texts and values out of it, typed text is written straight
 * through its pointers, and buttons call its functions. A piece redraws itself when built, and the
 * number section also after a paste or a picked date; after other changes refresh() has to be
 * called from outside. lockBillRegion() works apart from them, on whatever widget tree it is
 * given.
 */
#include "vouchers/sale/sale_bill_eway_sections.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QIntValidator>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "vouchers/sale/sale_bill_state.h"
#include "utils/date_text.h"

namespace orvanta {

namespace {

// The rule names the object "card", so a frame must carry that object name to get the look. QLabel
// is itself a QFrame, and a plain QFrame rule would draw the border around each label inside the
// card too.
const QString kCard = QStringLiteral(
    "QFrame#card { background: white; border: 1px solid #CBD5E1; border-radius: 8px; }");
const QString kHeading = QStringLiteral("font-size: 15px; font-weight: 700; color: #0F2942;");
const QString kLabel = QStringLiteral("font-size: 11px; font-weight: 600; color: #475569;");
const QString kField = QStringLiteral(
    "QLineEdit { border: 1px solid #CBD5E1; border-radius: 4px; padding: 6px; background: white; }"
    "QLineEdit:disabled { background: #F1F5F9; color: #64748B; }");

// The style argument holds bare declarations, as in kHeading and kLabel; the selector and braces
// are added here. The Maximum height policy keeps a label from growing past its text when the card
// has room to spare.
QLabel* label(QWidget* parent, const QString& style) {
    auto* l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("QLabel { background: transparent; ") + style + u'}');
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    l->setWordWrap(true);
    return l;
}

QLineEdit* field(QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setStyleSheet(kField);
    return f;
}

// The layout is returned without a parent, so the caller must add it to another layout, which then
// owns it. The widgets already belong to their card.
QVBoxLayout* column(QLabel* caption, QWidget* input) {
    auto* c = new QVBoxLayout;
    c->setSpacing(4);
    c->addWidget(caption);
    c->addWidget(input);
    return c;
}

}  // namespace

// Ties the pieces to the sale bill by raw pointers into its e-way part and by functions holding
// the state's address. Copies of the binding therefore all act on the same bill.
EwaySectionBinding EwaySectionBinding::of(SaleBillScreenState& state) {
    EwaySectionBinding b;
    b.transporter = &state.eway()._transporterController;
    b.vehicle = &state.eway()._vehicleNoController;
    b.distance = &state.eway()._distanceController;
    b.number = &state.eway()._ewayBillNoController;
    b.numberError = &state.eway()._ewayBillNoError;
    b.date = &state.eway()._ewayBillDate;
    SaleBillScreenState* s = &state;
    b.setDate = [s](const QDate& date) { s->setEwayBillDate(date); };
    // Built afresh at each call, so a change of language or of tax kind shows at the next
    // refresh(): the badge names IGST for an inter-state party and CGST+SGST otherwise.
    b.texts = [s] {
        Texts t;
        t.heading = uiText("ewb_section");
        t.badge =
            QStringLiteral("⚠ ") +
            AppStrings::template_(
                QStringLiteral("ewb_required_badge"),
                {{QStringLiteral("tax"), s->party()._isInterState ? QStringLiteral("IGST")
                                                                  : QStringLiteral("CGST+SGST")}});
        t.transporter = uiText("ewb_transporter_label");
        t.vehicle = uiText("ewb_vehicle_label");
        t.distance = uiText("ewb_distance_label");
        t.generate = uiText("ewb_generate_json");
        t.numberHeading = uiText("ewb_no_date_section");
        t.numberNote = uiText("ewb_no_date_note");
        t.numberLabel = uiText("ewb_no_label");
        t.dateLabel = uiText("ewb_date_label");
        t.update = uiText("ewb_update_details");
        t.locked = uiText("ewb_locked_notice");
        t.unlock = uiText("unlock_invoice");
        return t;
    };
    b.isViewMode = [s] { return s->isViewMode(); };
    b.isLocked = [s] { return s->eway()._isInvoiceLocked; };
    // The flows are coroutines and their tasks are not awaited here: a click starts one, and the
    // handler returns at its first real wait while the rest goes on later.
    b.generate = [s] { s->_showEwayBillJsonDialog(); };
    b.update = [s] { s->_updateEwayBillDetails(); };
    b.unlock = [s] { s->_confirmUnlockInvoice(); };
    b.paste = [s](const QString& text) { s->_pasteEwayBillNo(text); };
    b.today = [] { return QDate::currentDate(); };
    return b;
}

SaleBillEwaySection::SaleBillEwaySection(SaleBillScreenState& state, QWidget* parent)
    : SaleBillEwaySection(EwaySectionBinding::of(state), parent) {}

// The binding must be complete before it is passed in, because refresh() at the end already calls
// texts() and reads through the transporter, vehicle and distance pointers.
SaleBillEwaySection::SaleBillEwaySection(EwaySectionBinding binding, QWidget* parent)
    : QFrame(parent), b_(std::move(binding)) {
    setObjectName(QStringLiteral("card"));
    setStyleSheet(kCard);
    heading_ = label(this, kHeading);
    badge_ =
        label(this, QStringLiteral("background-color: #FFF3E0; color: #BF360C; border: 1px solid "
                                   "#FFB74D; border-radius: 10px; padding: 3px 10px; "
                                   "font-size: 12px; font-weight: 600;"));
    // label() turns wrapping on; the badge is a rounded pill and has to stay on one line.
    badge_->setWordWrap(false);
    transporterLabel_ = label(this, kLabel);
    vehicleLabel_ = label(this, kLabel);
    distanceLabel_ = label(this, kLabel);
    transporter_ = field(this);
    vehicle_ = field(this);
    distance_ = field(this);
    // Limits typing to whole numbers of at most five digits. A validator does not check setText(),
    // so a distance coming from the voucher is shown as it stands.
    distance_->setValidator(new QIntValidator(0, 99999, distance_));
    distance_->setInputMethodHints(Qt::ImhDigitsOnly);
    generate_ = new QPushButton(this);
    generate_->setMinimumHeight(40);
    generate_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; border-radius: 6px; font-weight: 600; "
        "padding: 8px 16px; } QPushButton:disabled { background: #94A3B8; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(heading_);
    top->addStretch(1);
    top->addWidget(badge_);
    layout->addLayout(top);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addLayout(column(transporterLabel_, transporter_), 1);
    pair->addLayout(column(vehicleLabel_, vehicle_), 1);
    layout->addLayout(pair);
    layout->addLayout(column(distanceLabel_, distance_));
    layout->addWidget(generate_);

    // textEdited fires for the user's typing and not for setText(), so refresh() filling a box
    // does not write back into the voucher. The three boxes store their text directly, without a
    // redraw.
    connect(transporter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { *b_.transporter = text; });
    connect(vehicle_, &QLineEdit::textEdited, this,
            [this](const QString& text) { *b_.vehicle = text; });
    connect(distance_, &QLineEdit::textEdited, this,
            [this](const QString& text) { *b_.distance = text; });
    connect(generate_, &QPushButton::clicked, this, [this] { b_.generate(); });
    refresh();
}

void SaleBillEwaySection::refresh() {
    const EwaySectionBinding::Texts t = b_.texts();
    heading_->setText(t.heading);
    badge_->setText(t.badge);
    transporterLabel_->setText(t.transporter);
    vehicleLabel_->setText(t.vehicle);
    distanceLabel_->setText(t.distance);
    generate_->setText(t.generate);
    // setText() moves the cursor to the end and clears the undo history, so a box that already
    // shows the voucher's text is left alone. Without the test, a redraw during typing in the
    // middle of a word would make the cursor jump.
    if (transporter_->text() != *b_.transporter) transporter_->setText(*b_.transporter);
    if (vehicle_->text() != *b_.vehicle) vehicle_->setText(*b_.vehicle);
    if (distance_->text() != *b_.distance) distance_->setText(*b_.distance);
}

SaleBillEwayNumberSection::SaleBillEwayNumberSection(SaleBillScreenState& state, QWidget* parent)
    : SaleBillEwayNumberSection(EwaySectionBinding::of(state), parent) {}

// Besides texts(), the first refresh() needs isViewMode and the number and date pointers, so these
// must be set. numberError and setDate may be left out; both are tested before use.
SaleBillEwayNumberSection::SaleBillEwayNumberSection(EwaySectionBinding binding, QWidget* parent)
    : QFrame(parent), b_(std::move(binding)) {
    setObjectName(QStringLiteral("card"));
    setStyleSheet(kCard);
    heading_ = label(this, kHeading);
    note_ = label(this, QStringLiteral("font-size: 12px; color: #475569;"));
    numberLabel_ = label(this, kLabel);
    dateLabel_ = label(this, kLabel);
    numberError_ = label(this, QStringLiteral("font-size: 11px; color: #C62828;"));
    number_ = field(this);
    // The length limit also cuts text put in by setText(), while the digits-only validator below
    // acts on what the user enters.
    number_->setMaxLength(12);
    number_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}")), number_));
    number_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The action sits inside the field at its right-hand end. The standard arrow is used when the
    // icon theme has no paste icon.
    QAction* paste = number_->addAction(
        QIcon::fromTheme(QStringLiteral("edit-paste"), style()->standardIcon(QStyle::SP_ArrowDown)),
        QLineEdit::TrailingPosition);
    paste->setObjectName(QStringLiteral("paste"));
    paste->setToolTip(uiText("paste"));
    date_ = new QPushButton(this);
    date_->setMinimumHeight(32);
    date_->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; border: 1px solid #CBD5E1; border-radius: 4px; "
        "padding: 6px; background: white; color: #1A1A1A; font-weight: 500; } "
        "QPushButton:focus { border: 2px solid #3B82F6; }"));
    update_ = new QPushButton(this);
    update_->setMinimumHeight(40);
    update_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #16A34A; color: white; border-radius: 6px; font-weight: 600; "
        "padding: 8px 16px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(heading_);
    layout->addWidget(note_);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    auto* numberColumn = column(numberLabel_, number_);
    numberColumn->addWidget(numberError_);
    numberColumn->addStretch(1);
    pair->addLayout(numberColumn, 1);
    auto* dateColumn = column(dateLabel_, date_);
    dateColumn->addStretch(1);
    pair->addLayout(dateColumn, 1);
    layout->addLayout(pair);
    layout->addWidget(update_);

    // Typing a new number makes the old error out of date, so the stored message is cleared along
    // with the label. Hiding the label alone would let the next refresh() bring the message back.
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& text) {
        *b_.number = text;
        if (b_.numberError) b_.numberError->clear();
        numberError_->hide();
    });
    connect(paste, &QAction::triggered, this, [this] { pasteFromClipboard(); });
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(update_, &QPushButton::clicked, this, [this] { b_.update(); });
    refresh();
}

// Safe to call repeatedly: it reads the voucher and writes only to widgets. The heading and the
// error label are hidden when their text is empty, so they leave no gap in the card.
void SaleBillEwayNumberSection::refresh() {
    const EwaySectionBinding::Texts t = b_.texts();
    heading_->setText(t.numberHeading);
    heading_->setVisible(!t.numberHeading.isEmpty());
    note_->setText(t.numberNote);
    numberLabel_->setText(t.numberLabel);
    dateLabel_->setText(t.dateLabel);
    update_->setText(t.update);
    // Offered only in view mode, where the bill is already stored and its number and date can be
    // updated by themselves.
    update_->setVisible(b_.isViewMode());
    if (number_->text() != *b_.number) number_->setText(*b_.number);
    const QString error = b_.numberError ? *b_.numberError : QString();
    numberError_->setText(error);
    numberError_->setVisible(!error.isEmpty());
    // The outer star follows the binding's pointer and the inner one the optional; a date not yet
    // set shows as dashes.
    date_->setText(*b_.date ? date_text::unpadded(*(*b_.date))
                            : QStringLiteral("--/--/----"));
}

// The paste goes to the voucher, not to the field, so the voucher decides what is kept of the
// text. The refresh then brings the result into the box; if the voucher took nothing, the old
// number stays in view.
void SaleBillEwayNumberSection::pasteFromClipboard() {
    b_.paste(QGuiApplication::clipboard()->text());
    refresh();
}

// Runs a modal calendar and returns when a day is chosen or the dialog is closed. Closing it
// without a choice leaves the date as it was, set or unset.
void SaleBillEwayNumberSection::pickDate() {
    QDialog dialog(this);
    dialog.setWindowTitle(b_.texts().dateLabel);
    auto* calendar = new QCalendarWidget(&dialog);
    const QDate today = b_.today();
    const auto [first, last] = SaleBillScreenState::datePickerRange(today);
    // The range is set before the selected day, and both come from the same value of today, so the
    // start day lies inside the range even if midnight passes between the calls.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(
        SaleBillScreenState::datePickerStart(b_.date->value_or(today), today));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    // One click on a day is enough to accept it; activated covers choosing with the Enter key.
    // There are no OK and Cancel buttons.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    connect(calendar, &QCalendarWidget::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted) return;
    // A voucher with its own setter gets the date through it and can react to the change; for the
    // others the date is written straight into the field.
    if (b_.setDate)
        b_.setDate(calendar->selectedDate());
    else
        *b_.date = calendar->selectedDate();
    refresh();
}

SaleBillLockBanner::SaleBillLockBanner(SaleBillScreenState& state, QWidget* parent)
    : SaleBillLockBanner(EwaySectionBinding::of(state), parent) {}

// The first refresh() asks texts, isLocked and isViewMode, so a binding for the banner needs these
// three; unlock is called only at a click.
SaleBillLockBanner::SaleBillLockBanner(EwaySectionBinding binding, QWidget* parent)
    : QFrame(parent), b_(std::move(binding)) {
    setObjectName(QStringLiteral("lockBanner"));
    setStyleSheet(
        QStringLiteral("QFrame#lockBanner { background: #FFEBEE; border: 1px solid #E57373; "
                       "border-radius: 8px; }"));
    auto* icon = new QLabel(QStringLiteral("🔒"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 18px;"));
    text_ = label(this, QStringLiteral("color: #B71C1C; font-weight: 600; font-size: 13px;"));
    unlock_ = new QPushButton(this);
    unlock_->setMinimumHeight(36);
    unlock_->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #C62828; border: 1px solid #C62828; "
        "border-radius: 6px; font-weight: 600; padding: 6px 16px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text_, 1);
    layout->addLayout(row);
    layout->addWidget(unlock_);
    connect(unlock_, &QPushButton::clicked, this, [this] { b_.unlock(); });
    refresh();
}

// The banner hides itself rather than being removed, so the same widget comes back when the bill
// is locked again. In view mode it stays hidden even if the bill is marked as locked.
void SaleBillLockBanner::refresh() {
    const EwaySectionBinding::Texts t = b_.texts();
    text_->setText(t.locked);
    unlock_->setText(t.unlock);
    setVisible(b_.isLocked() && !b_.isViewMode());
}

// Works on the sale bill's state directly instead of through a binding, and keeps a reference to
// it, so the state must outlive the button.
SaleBillChallanScanButton::SaleBillChallanScanButton(SaleBillScreenState& state, QWidget* parent)
    : QPushButton(parent), state_(state) {
    setFixedHeight(42);
    setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setStyleSheet(QStringLiteral(
        "QPushButton { background: white; color: #1A365D; border: 1px solid #1A365D; "
        "border-radius: 6px; font-weight: 600; } QPushButton:disabled { color: #64748B; "
        "border-color: #94A3B8; }"));
    // The click only starts the scan. The text and the disabled look follow at the next refresh(),
    // which has to come from outside both when the scan begins and when it ends.
    connect(this, &QPushButton::clicked, this, [this] { state_._scanChallanFromImage(); });
    refresh();
}

// Being disabled during a scan keeps a second click from starting another one. Whether the button
// shows at all is decided by the state.
void SaleBillChallanScanButton::refresh() {
    setText(state_.scan()._isScanning ? uiText("scanning_progress") : uiText("scan_challan_ocr"));
    setEnabled(!state_.scan()._isScanning);
    setVisible(state_.showsChallanScan());
}

// Switches the direct children only; Qt passes the disabled state on to what they hold. With a
// null `exempt` no child is on a path and all of them follow `locked`. The region itself is not
// touched, so it must be enabled for the exempt control to work.
void lockBillRegion(QWidget* region, bool locked, QWidget* exempt) {
    // A disabled parent disables all it holds, so the path down to the exempt control stays
    // enabled and everything beside that path is switched one by one.
    const auto children = region->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const bool onPath = exempt && (child == exempt || child->isAncestorOf(exempt));
        // Goes one level down for the box that holds the exempt control. If a region has A and B,
        // and B holds C and the exempt D, locking disables A and C and leaves B and D enabled.
        if (onPath && child != exempt) {
            child->setEnabled(true);
            lockBillRegion(child, locked, exempt);
        } else if (child == exempt) {
            child->setEnabled(true);
        } else {
            // Unlocking enables the child without regard to why it was disabled before, so a
            // control with a reason of its own to be disabled has to be set again after this call.
            child->setEnabled(!locked);
        }
    }
}

}  // namespace orvanta
