/*
 * Builds three widgets: a modal window around an embedded portal page, a window that reports the
 * taxpayer found, and a row pairing a text field with a button. The first window leaves the rules
 * to a state object: it repaints on that object's changed signal, and stores the taxpayer and
 * accepts itself on the accepted signal. Showing the window starts the preparation, and the web
 * view is asked for once the state is ready and the window visible, since it needs a native window
 * id and a laid-out rectangle. The two coroutines open a dialog, wait for its finished signal and
 * then schedule its deletion.
 */
#include "screens/masters/gst_verify_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/masters/gst_verify_dialog_state.h"
#include "services/gst_lookup/gst_portal_scripts.h"
#include "theme/app_theme.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

const QColor kHeaderBlue(0x1A, 0x36, 0x5D);
const QColor kHintGround(0xE0, 0xF2, 0xFE);
const QColor kErrorGround(0xFF, 0xED, 0xD5);
const QColor kGreen(0x15, 0x80, 0x3D);
const QColor kRed(0xB9, 0x1C, 0x1C);
const QColor kGrey(0x64, 0x74, 0x8B);

// Draws the pixmap for the parent's device pixel ratio, so `parent` must not be null.
QLabel* iconLabel(LineIcon icon, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(lineIconPixmap(icon, size, color, parent->devicePixelRatioF()));
    return label;
}

}  // namespace

// Passes the text on as given. The dialog's own runs use the state's trimmed and upper-cased
// GSTIN.
QString GstVerifyDialog::fillScript(const QString& gstin) {
    return GstPortalScripts::fillScript(gstin);
}

// The window starts on the spinner with the hint in the strip, because refresh() at the end runs
// before the state has been prepared.
GstVerifyDialog::GstVerifyDialog(const QString& gstin, const QUrl& portal, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    state_ = new GstVerifyDialogState(gstin, portal, this);
    setObjectName(QStringLiteral("gstVerifyDialog"));
    setModal(true);
    // The web view gets its rectangle once, in openViewWhenReady(), and nothing here moves it
    // afterwards, so the size must stay fixed.
    setFixedSize(980, 680);
    // The id selector keeps the border and rounding on the dialog; a bare declaration would reach
    // its child widgets too.
    setStyleSheet(QStringLiteral(
        "#gstVerifyDialog { background: white; border: 1px solid #CBD5E1; border-radius: 14px; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("gstVerifyHeader"));
    header->setStyleSheet(QStringLiteral("#gstVerifyHeader { background: %1; }"
                                         "#gstVerifyHeader QLabel { color: white; }")
                              .arg(kHeaderBlue.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 8, 10);
    headerRow->setSpacing(10);
    headerRow->addWidget(iconLabel(LineIcon::verifiedUser, 22, Qt::white, header));
    // The GSTIN is read back from the state, not from the parameter, so the title shows the form
    // that answers are compared with: " 27ab" appears as "27AB".
    auto* title = new QLabel(
        AppStrings::of(QStringLiteral("gstv_title")) + QStringLiteral("  ") + state_->gstin(),
        header);
    title->setObjectName(QStringLiteral("gstVerifyTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.1);
    title->setFont(bold);
    headerRow->addWidget(title, 1);
    close_ = new QToolButton(header);
    close_->setObjectName(QStringLiteral("gstVerifyClose"));
    close_->setIcon(QIcon(lineIconPixmap(LineIcon::close, 18, Qt::white, devicePixelRatioF())));
    close_->setToolTip(AppStrings::of(QStringLiteral("close")));
    close_->setAutoRaise(true);
    // reject() ends in done(), so this button also disposes of the web view.
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close_);
    column->addWidget(header);

    // Of fixed height, so the web view below never has to move when the text changes.
    strip_ = new QLabel(this);
    strip_->setObjectName(QStringLiteral("gstVerifyStrip"));
    strip_->setWordWrap(true);
    strip_->setFixedHeight(54);
    strip_->setContentsMargins(16, 6, 16, 6);
    column->addWidget(strip_);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("gstVerifyBody"));
    bodyStack_ = new QStackedLayout(body_);
    auto* waiting = new QWidget(body_);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new CircularProgressIndicator(36, waiting), 0, Qt::AlignCenter);
    // The order of these two pages matters: refresh() selects the spinner as index 0 and the blank
    // page as index 1.
    bodyStack_->addWidget(waiting);
    bodyStack_->addWidget(new QWidget(body_));  // the web view lies over it
    column->addWidget(body_, 1);

    // This signal comes when the state gets ready and again on each portal error, so
    // openViewWhenReady() has to tolerate repeated calls.
    connect(state_, &GstVerifyDialogState::changed, this, [this]() {
        refresh();
        openViewWhenReady();
    });
    connect(state_, &GstVerifyDialogState::accepted, this, [this](const GstTaxpayer& t) {
        // Store a copy first: accept() leads to finished, after which the waiting show() reads
        // taxpayer_.
        taxpayer_ = t;
        accept();
    });
    refresh();
}

// Destroying the dialog without closing it still releases the web view, because the state is a
// child and its destructor calls close().
GstVerifyDialog::~GstVerifyDialog() = default;

// Brings the strip and the page stack in line with the state. An error takes the place of the hint
// and its colour; the state replaces an error with a later one but does not clear it, so the hint
// does not come back.
void GstVerifyDialog::refresh() {
    const auto& error = state_->errorText();
    strip_->setText(error ? AppStrings::template_(QStringLiteral("gstv_portal_error"),
                                                  {{QStringLiteral("error"), *error}})
                          : AppStrings::of(QStringLiteral("gstv_hint")));
    strip_->setStyleSheet(QStringLiteral("#gstVerifyStrip { background: %1; color: #1E293B; }")
                              .arg((error ? kErrorGround : kHintGround).name()));
    bodyStack_->setCurrentIndex(state_->ready() ? 1 : 0);
}

void GstVerifyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The task is not awaited; its outcome arrives through changed. The direct call below covers a
    // state that was ready before this show.
    if (!state_->ready()) state_->prepare();
    openViewWhenReady();
}

void GstVerifyDialog::openViewWhenReady() {
    if (viewAsked_ || !state_->ready() || !isVisible()) return;
    // Set before the call, so that a later changed signal, such as one for a portal error, cannot
    // create a second view.
    viewAsked_ = true;
    // Forces any pending layout now; otherwise body_ could still have its size from before the
    // layout ran.
    layout()->activate();
    // The rectangle is relative to the dialog, whose window id goes with it. With a header 44
    // high, for example, the body starts at y 98 (44 + 54 for the strip) and is 582 high (680 -
    // 98).
    const QRect area(body_->mapTo(this, QPoint(0, 0)), body_->size());
    state_->openView(static_cast<quint64>(winId()), area);
}

// Accepting, rejecting, Escape and closing the window all pass through here. The state is closed
// first, so the view's disposal is requested before the base class hides the window and emits
// finished.
void GstVerifyDialog::done(int result) {
    state_->close();
    QDialog::done(result);
}

// The arguments are taken by value because the coroutine outlives the call expression; references
// could dangle after the wait.
QCoro::Task<std::optional<GstTaxpayer>> GstVerifyDialog::show(QWidget* context, QString gstin,
                                                              QUrl portal) {
    QPointer<GstVerifyDialog> dialog(new GstVerifyDialog(gstin, portal, context));
    // open() returns at once, so the wait runs on the normal event loop, not a nested one.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // Destroying `context` during the wait destroys the dialog with it, which leaves this pointer
    // null.
    if (!dialog) co_return std::nullopt;
    std::optional<GstTaxpayer> taxpayer = dialog->taxpayer();
    // Deletion is deferred because this may resume from within the accepted signal of the state, a
    // child of the dialog that is still emitting.
    dialog->deleteLater();
    co_return taxpayer;
}

GstVerifyResultDialog::GstVerifyResultDialog(const GstTaxpayer& t, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("gstVerifyResult"));
    setModal(true);
    setStyleSheet(QStringLiteral("#gstVerifyResult { background: white; border-radius: 14px; }"));
    // This one flag picks the icon, the title, the colour of the status value and whether the
    // warning appears.
    const bool active = t.isActive();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    titleRow->addWidget(active ? iconLabel(LineIcon::verifiedUser, 26, kGreen, this)
                               : iconLabel(LineIcon::warning, 26, kRed, this));
    auto* title = new QLabel(
        AppStrings::of(active ? QStringLiteral("gstv_ok_title") : QStringLiteral("gstv_bad_title")),
        this);
    title->setObjectName(QStringLiteral("gstVerifyResultTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.25);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* content = new QWidget(this);
    content->setFixedWidth(520);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    if (!active) {
        auto* warning = new QLabel(AppStrings::template_(QStringLiteral("gstv_not_active"),
                                                         {{QStringLiteral("status"), t.status}}),
                                   content);
        warning->setObjectName(QStringLiteral("gstVerifyNotActive"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kRed.name()));
        contentColumn->addWidget(warning);
    }
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnStretch(1, 1);
    // Each key serves twice: as the string-table key of the label and, after "value_", as the
    // object name of the value. The array order is the order on screen.
    const std::pair<const char*, QString> rows[] = {
        {"gstv_gstin", t.gstin},
        {"gstv_legal_name", t.legalName},
        {"gstv_trade_name", t.tradeName},
        {"gstv_status", t.status},
        {"gstv_type", t.taxpayerType},
        {"gstv_constitution", t.constitution},
        {"gstv_registered_on", t.registeredOn},
        {"gstv_cancelled_on", t.cancelledOn},
        {"gstv_address", t.address},
    };
    int row = 0;
    for (const auto& [key, value] : rows) {
        // Empty values take no grid row, since `row` advances only for shown ones: without a trade
        // name, the status moves from row 3 to row 2.
        if (value.isEmpty()) continue;
        auto* label = new QLabel(AppStrings::of(QString::fromLatin1(key)), content);
        label->setFixedWidth(130);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(kGrey.name()));
        auto* shown = new QLabel(value, content);
        shown->setObjectName(QStringLiteral("value_") + QString::fromLatin1(key));
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QString style = QStringLiteral("font-weight: bold;");
        // The views compare the characters; comparing the two pointers would compare addresses.
        if (QByteArrayView(key) == QByteArrayView("gstv_status"))
            style += QStringLiteral(" color: %1;").arg((active ? kGreen : kRed).name());
        shown->setStyleSheet(style);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(shown, row, 1);
        ++row;
    }
    contentColumn->addLayout(grid);
    auto* note = new QLabel(AppStrings::of(QStringLiteral("gstv_filled_note")), content);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(kGrey.name()));
    contentColumn->addWidget(note);
    column->addWidget(content);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = new QPushButton(AppStrings::of(QStringLiteral("ok")), this);
    ok->setObjectName(QStringLiteral("gstVerifyResultOk"));
    ok->setDefault(true);
    // The result code makes no difference to showGstVerifyResult(), which waits for finished
    // however the dialog is closed.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    ok->setFocus();
}

QCoro::Task<> showGstVerifyResult(QWidget* context, GstTaxpayer taxpayer) {
    QPointer<GstVerifyResultDialog> dialog(new GstVerifyResultDialog(taxpayer, context));
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // A null pointer means the dialog was already destroyed, for example together with its parent.
    if (dialog) dialog->deleteLater();
}

// `field` must not be null. It becomes a child of the row and is deleted with it, so callers must
// not use it after the row is gone.
GstinVerifyRow::GstinVerifyRow(QLineEdit* field, bool showButton, std::function<void()> onVerify,
                               QWidget* parent)
    : QWidget(parent), field_(field) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    field_->setParent(this);
    row->addWidget(field_, 1);
    // The box carries the top margin that lowers the button, so hiding the box removes button and
    // margin together and the field takes the width.
    buttonBox_ = new QWidget(this);
    auto* boxColumn = new QVBoxLayout(buttonBox_);
    boxColumn->setContentsMargins(0, 6, 0, 0);
    button_ = new QPushButton(AppStrings::of(QStringLiteral("gstv_button")), buttonBox_);
    button_->setObjectName(QStringLiteral("gstinVerifyButton"));
    button_->setIcon(QIcon(
        lineIconPixmap(LineIcon::verifiedUser, 18, QColor(0x25, 0x63, 0xEB), devicePixelRatioF())));
    button_->setStyleSheet(QStringLiteral(
        "#gstinVerifyButton { border: 1px solid #2563EB; border-radius: 6px; color: #2563EB;"
        " background: transparent; padding: 6px 12px; }"));
    connect(button_, &QPushButton::clicked, this, [onVerify = std::move(onVerify)]() {
        // An empty callback is allowed; the press then does nothing.
        if (onVerify) onVerify();
    });
    boxColumn->addWidget(button_);
    row->addWidget(buttonBox_, 0, Qt::AlignTop);
    setShowButton(showButton);
}

void GstinVerifyRow::setShowButton(bool show) {
    buttonBox_->setVisible(show);
}

bool GstinVerifyRow::showsButton() const {
    // isHidden() reports the box's own setting. isVisible() would be false until the surrounding
    // form is on screen, even after setShowButton(true).
    return !buttonBox_->isHidden();
}

}  // namespace orvanta
