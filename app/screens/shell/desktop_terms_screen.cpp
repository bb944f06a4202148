/*
 * Shows the terms above a tick box and a Next button, and turns an accepted tick into a stored
 * preference and the move to the home shell. Input on the tick box, its label or Next goes to
 * state_ first; refresh then copies state_ to the controls, so a handler that changes it must call
 * refresh afterwards. Wording takes a separate path: the constructor and each LanguageChange event
 * call retranslate, which sets the labels and has fillTerms build a new document. The card sits in
 * a column that resizeEvent places by hand, over a gradient drawn in paintEvent.
 */
#include "screens/shell/desktop_terms_screen.h"

#include "screens/desktop/desktop_home_shell.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <exception>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "screens/shell/desktop_entry_gate_state.h"
#include "services/prefs/preference_store.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

constexpr QRgb kGradientTopLeft = 0xFF7DB3F5;
constexpr QRgb kGradientBottomRight = 0xFF1E3A8A;
constexpr QRgb kNavy = 0xFF1A365D;
constexpr int kLogoSize = 64;
constexpr int kColumnWidth = 560;
// Upper limits for the column; in a smaller window resizeEvent shrinks it to keep the two margins.
constexpr int kColumnHeight = 720;
constexpr int kMarginX = 24;
constexpr int kMarginY = 20;

// The product logo cut to a circle; a navy square with a receipt when the image is missing.
QPixmap headerLogo(qreal ratio) {
    // Sized in device pixels: at a ratio of 1.5 the pixmap is 96 x 96. With the ratio set before
    // the painter opens, the drawing below works in 64 x 64 units.
    QPixmap out(QSize(kLogoSize, kLogoSize) * ratio);
    out.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and nothing later paints the corners outside the
    // circle.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QPixmap logo = assetImage(QStringLiteral("assets/orvanta_logo.png"), kLogoSize, ratio);
    const QRectF box(0, 0, kLogoSize, kLogoSize);
    if (logo.isNull()) {
        p.fillRect(box, QColor::fromRgba(kNavy));
        // An inset of 14 on each side leaves the icon 64 - 28 = 36 units square.
        paintLineIcon(p, LineIcon::receipt, box.adjusted(14, 14, -14, -14), Qt::white);
        return out;
    }
    QPainterPath circle;
    circle.addEllipse(box);
    p.setClipPath(circle);
    // The source rectangle is in the image's own pixels, so the whole image is scaled into the box
    // whatever its size.
    p.drawPixmap(box, logo, QRectF(logo.rect()));
    return out;
}

}  // namespace

DesktopTermsScreen::DesktopTermsScreen(DesktopSources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("desktopTermsScreen"));

    // The column is placed by resizeEvent: centred, at most 560 x 720.
    auto* column = new QWidget(this);
    // Kept because no layout on this widget manages the column; resizeEvent moves it through this
    // pointer.
    column_ = column;

    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* logo = new QLabel(column);
    logo->setObjectName(QStringLiteral("termsLogo"));
    logo->setPixmap(headerLogo(devicePixelRatioF()));
    logo->setFixedSize(kLogoSize, kLogoSize);
    v->addWidget(logo, 0, Qt::AlignHCenter);
    v->addSpacing(6);
    heading_ = new QLabel(column);
    heading_->setFont(TextStyle{24, QFont::Bold, 0xFFFFFFFF, 0}.font());
    // A font carries no colour, so the white has to come from the style sheet.
    heading_->setStyleSheet(QStringLiteral("color: white;"));
    heading_->setAlignment(Qt::AlignCenter);
    v->addWidget(heading_);
    subheading_ = new QLabel(column);
    subheading_->setFont(TextStyle{14, QFont::Medium, 0xFFFFFFFF, 0}.font());
    subheading_->setStyleSheet(QStringLiteral("color: white;"));
    subheading_->setAlignment(Qt::AlignCenter);
    v->addWidget(subheading_);
    v->addSpacing(10);

    auto* card = new QFrame(column);
    card->setObjectName(QStringLiteral("termsCard"));
    card->setProperty("card", true);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(20, 18, 20, 18);
    c->setSpacing(12);
    text_ = new QTextBrowser(card);
    text_->setObjectName(QStringLiteral("termsText"));
    text_->setFrameShape(QFrame::NoFrame);
    // A click on a link must not load its target in place of the terms.
    text_->setOpenLinks(false);
    text_->setStyleSheet(
        QStringLiteral("QTextBrowser { border: none; padding: 0px; "
                       "background: white; }"
                       // It scrolls by keys: its focus shows as a ring.
                       "QTextBrowser:focus { border: 2px solid #F59E0B; }"));
    // The stretch gives spare height to the text, which scrolls, so the tick row and Next keep
    // their place below it.
    c->addWidget(text_, 1);
    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #CBD5E1;"));
    c->addWidget(divider);

    auto* tickRow = new QHBoxLayout();
    tickRow->setSpacing(8);
    tick_ = new QCheckBox(card);
    tick_->setObjectName(QStringLiteral("termsTickBox"));
    tickLabel_ = new QLabel(card);
    tickLabel_->setObjectName(QStringLiteral("termsTickLabel"));
    tickLabel_->setFont(AppTheme::light().bodyMedium.font());
    // A QCheckBox does not wrap its own text, so the wording is in a separate label; eventFilter
    // makes a click on it count as a tick.
    tickLabel_->setWordWrap(true);
    tickLabel_->setCursor(Qt::PointingHandCursor);
    tickLabel_->installEventFilter(this);
    tickRow->addWidget(tick_, 0, Qt::AlignVCenter);
    tickRow->addWidget(tickLabel_, 1, Qt::AlignVCenter);
    c->addLayout(tickRow);

    next_ = new QPushButton(card);
    next_->setObjectName(QStringLiteral("termsNextButton"));
    next_->setFixedHeight(48);
    next_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A layout inside the button keeps the progress ring centred on it at any width.
    auto* inButton = new QGridLayout(next_);
    inButton->setContentsMargins(0, 0, 0, 0);
    nextProgress_ = new CircularProgressIndicator(22, next_);
    nextProgress_->setColor(Qt::white);
    inButton->addWidget(nextProgress_, 0, 0, Qt::AlignCenter);
    c->addWidget(next_);
    v->addWidget(card, 1);

    // Reached when the user changes the box itself; refresh blocks this signal for its own
    // changes.
    connect(tick_, &QCheckBox::toggled, this, [this](bool on) {
        state_.setAccepted(on);
        refresh();
    });
    connect(next_, &QPushButton::clicked, this, [this]() { pressNext(); });

    // Must follow the creation of every control: retranslate and refresh use member pointers that
    // hold no value before that.
    retranslate();
    refresh();
}

// The screen is built before it has its place in a window: it takes the keyboard when it shows,
// in its first control, the text, so that PageDown reads on and Tab goes to the tick box.
void DesktopTermsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows, such as after the window was minimised, leave the focus where the user put it.
    if (!focusTaken_) {
        focusTaken_ = true;
        text_->setFocus(Qt::OtherFocusReason);
    }
}

// Builds the whole document apart from the view and swaps it in at the end. The formats derive
// from body, plain and bold, so a change to one of those reaches the title, headings and
// paragraphs copied from it.
void DesktopTermsScreen::fillTerms(const TermsText& terms) {
    auto* doc = new QTextDocument(text_);
    doc->setDefaultFont(AppTheme::light().bodyMedium.font());
    doc->setDocumentMargin(2);
    QTextCursor cur(doc);

    QTextBlockFormat body;
    body.setAlignment(Qt::AlignJustify);
    body.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    body.setBottomMargin(4);
    QTextCharFormat plain;
    plain.setForeground(QColor::fromRgba(0xFF1A1A1A));
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);

    QTextBlockFormat title = body;
    title.setAlignment(Qt::AlignLeft);
    title.setBottomMargin(8);
    QTextCharFormat titleChars = bold;
    // QTextCharFormat has a setter for point sizes only; a size in pixels goes in as a property.
    titleChars.setProperty(QTextFormat::FontPixelSize, 16);
    // The clipboard symbol comes from the colour emoji face where the system has one.
    titleChars.setFontFamilies(QStringList{QStringLiteral("Noto Sans"),
                                           QStringLiteral("Noto Color Emoji"),
                                           QStringLiteral("Noto Sans Devanagari")});
    titleChars.setForeground(QColor::fromRgba(kNavy));
    // A new document already holds one empty block. The title formats that one; inserting a block
    // here would leave a blank line on top.
    cur.setBlockFormat(title);
    cur.insertText(terms.title, titleChars);

    int number = 1;
    for (const TermsSection& section : terms.sections) {
        QTextBlockFormat heading = body;
        heading.setAlignment(Qt::AlignLeft);
        heading.setTopMargin(10);
        QTextCharFormat headingChars = bold;
        headingChars.setForeground(QColor::fromRgba(kNavy));
        cur.insertBlock(heading);
        // Numbers come from the position in the list: the first section shows as "1. " and its
        // heading, so the headings themselves carry none.
        cur.insertText(QString::number(number++) + QStringLiteral(". ") + section.heading,
                       headingChars);
        for (const QString& paragraph : section.paragraphs) {
            QTextBlockFormat f = body;
            if (paragraph.startsWith(QStringLiteral("• "))) {
                // A hanging indent: the first line starts at 18 - 10 = 8 with the bullet, and
                // wrapped lines start at 18. The bullet stays part of the text.
                f.setLeftMargin(18);
                f.setTextIndent(-10);
            }
            cur.insertBlock(f);
            cur.insertText(paragraph, plain);
        }
    }
    // The browser deletes its previous document when that one was its child.
    text_->setDocument(doc);
}

void DesktopTermsScreen::retranslate() {
    heading_->setText(AppStrings::of(QStringLiteral("dterms_heading")));
    subheading_->setText(AppStrings::of(QStringLiteral("dterms_subheading")));
    tickLabel_->setText(AppStrings::of(QStringLiteral("dterms_checkbox_label")));
    fillTerms(DesktopTermsState::textFor(appLanguageNotifier().value()));
    // The text on Next depends on the saving flag, so refresh sets it rather than this method.
    refresh();
}

void DesktopTermsScreen::refresh() {
    const bool saving = state_.saving();
    {
        // After a click on the label this call changes the box; unblocked, toggled would run
        // setAccepted and refresh again from inside this refresh. The braces end the block right
        // after the one call.
        const QSignalBlocker block(tick_);
        tick_->setChecked(state_.accepted());
    }
    tick_->setEnabled(state_.tickBoxEnabled());
    tickLabel_->setEnabled(state_.tickBoxEnabled());
    next_->setEnabled(state_.nextEnabled());
    // While saving, the ring takes the place of the text.
    next_->setText(saving ? QString() : AppStrings::of(QStringLiteral("dterms_next_button")));
    nextProgress_->setVisible(saving);
}

void DesktopTermsScreen::pressNext() {
    // The guard matters because the key path calls this without asking whether Next is enabled. It
    // also lets a second press do nothing.
    if (!state_.beginSave()) return;
    refresh();
    try {
        sources_.prefs().setBool(QString::fromLatin1(DesktopEntryGateState::kTermsAcceptedKey),
                                 true);
    } catch (const std::exception& e) {
        // The terms show again at the next start; this start goes on to the shell.
        qDebug().noquote() << QStringLiteral("DesktopTermsScreen error: ") +
                                  QString::fromUtf8(e.what());
    }
    // Kept last, since the replacement takes this screen out of the navigator; no member is used
    // after it. With no navigator above, the screen stays as it is, in the saving state.
    if (NavigatorStack* navigator = NavigatorStack::of(this))
        navigator->pushReplacement(new DesktopHomeShell(sources_));
}

void DesktopTermsScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    // The white heading stands on the gradient: its light end darkened (its hue kept) so that
    // the white reads everywhere on it.
    g.setColorAt(0, AppColors::groundUnderWhite(QColor::fromRgba(kGradientTopLeft)));
    g.setColorAt(1, QColor::fromRgba(kGradientBottomRight));
    p.fillRect(rect(), g);
}

void DesktopTermsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 1280 x 800 the column gets its full 560 x 720 at (360, 40). At 500 x 600 it gets 452 x
    // 560 at (24, 20).
    const int w = qMin(kColumnWidth, width() - 2 * kMarginX);
    const int h = qMin(kColumnHeight, height() - 2 * kMarginY);
    // Below 48 wide or 40 high the size works out negative, so it is held at zero.
    column_->setGeometry((width() - w) / 2, (height() - h) / 2, qMax(0, w), qMax(0, h));
}

void DesktopTermsScreen::changeEvent(QEvent* event) {
    // MyApp::rebuildTexts sends this event to every widget after a change of language; the tick
    // and the saving flag survive it, as they live in state_.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Enter on the focused Next button presses it, as Space does.
void DesktopTermsScreen::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The key arrives here only if the focused child left it unhandled. With the focus on the tick
    // box, for example, it goes on to QWidget.
    if (enter && focusWidget() == next_) {
        pressNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DesktopTermsScreen::eventFilter(QObject* watched, QEvent* event) {
    // A filter sees mouse events even for a disabled label, hence the test for enabled.
    if (watched == tickLabel_ && event->type() == QEvent::MouseButtonRelease &&
        tickLabel_->isEnabled()) {
        state_.toggleAccepted();
        refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta
