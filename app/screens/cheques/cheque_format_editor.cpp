/*
 * Lets the user lay out a cheque format, with a scaled preview on the left and a panel of inputs
 * on the right. Both work on the one ChequeFormatEditorState: inputs write to it and repaint the
 * preview, while dragging in the preview writes to it and emits changed(), which makes refresh()
 * update the panel. The printer list, the image choice and the test print run as coroutines that
 * keep() holds until they finish. Each of them checks that the editor still exists before touching
 * it after a wait.
 */
#include "screens/cheques/cheque_format_editor.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "documents/cheque_pdf.h"
#include "documents/pdf_canvas.h"
#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "platform/message_channel.h"
#include "screens/cheques/cheque_print_dialog.h"
#include "utils/data_error.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {
namespace {

using Number = ChequeFormatEditorState::Number;

// The field list's rows: dark text on the card, the selected one in blue on pale blue (the
// theme's navy button face does not show through).
QString chequeFieldRowStyle(bool selected) {
    return selected ? QStringLiteral(
                          "QPushButton { text-align: left; padding: 3px 6px; background: #DBEAFE; "
                          "color: #1E3A8A; font-weight: bold; border: none; }")
                    : QStringLiteral(
                          "QPushButton { text-align: left; padding: 3px 6px; background: "
                          "transparent; color: #1A1A1A; border: none; } QPushButton:focus { "
                          "background: #EFF6FF; }");
}

// Appends a titled white card to `into` and returns the card's own layout for the caller to fill.
// `heading` may be null; when given, it receives the title label so that its text can be changed
// later.
QVBoxLayout* _card(QWidget* parent, QVBoxLayout* into, QLabel** heading, const QString& title) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("chequeCard"));
    // The #chequeCard selector limits the border and background to the card itself; a bare rule
    // would also apply to the widgets inside it.
    card->setStyleSheet(QStringLiteral(
        "#chequeCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    auto* h = new QLabel(title, card);
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    v->addWidget(h);
    if (heading) *heading = h;
    into->addWidget(card);
    return v;
}

// The label takes its parent from `input`, which must therefore have its own parent already. The
// row is returned so that _numRow() can add the unit behind the input.
QHBoxLayout* _labelled(QVBoxLayout* card, const QString& label, QWidget* input) {
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(label, input->parentWidget());
    l->setMinimumWidth(130);
    l->setBuddy(input);
    row->addWidget(l);
    row->addWidget(input, 1);
    card->addLayout(row);
    return row;
}

// Asks the platform channel for the printers. A failed call or a reply that is not a list gives an
// empty list, and entries without a text name are skipped.
QCoro::Task<QStringList> installedPrinters() {
    const ChannelResult r =
        co_await MessageChannel(QStringLiteral("print")).call(QStringLiteral("printers"));
    QStringList names;
    if (r.ok && r.value.is_array())
        for (const Json& p : r.value)
            if (p.is_object() && p.contains("name") && p["name"].is_string())
                names << QString::fromStdString(p["name"].get<std::string>());
    co_return names;
}

// Builds the dialog's arguments as an object whose "filters" is a list holding one filter with a
// name and its extensions.
Json imageFilter() {
    Json filter = Json::object();
    filter["name"] = "Image";
    filter["extensions"] = Json::array({"jpg", "jpeg", "png"});
    Json args = Json::object();
    args["filters"] = Json::array({filter});
    return args;
}

}  // namespace

ChequeFormatEditor::ChequeFormatEditor(std::function<PreferenceStore&()> prefs, QString companyId,
                                       QString accountCode, QString displayName,
                                       const ChequeFormat& format, QWidget* parent)
    : QWidget(parent),
      prefs_(std::move(prefs)),
      state_(std::move(companyId), std::move(accountCode), std::move(displayName), format) {
    setObjectName(QStringLiteral("chequeFormatEditor"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The title is already a text: a "key" the table lacks shows as it is.
    root->addWidget(
        new AppBar(state_.title(), AppScreen::welcome, AppBar::Leading::backArrow, this));
    auto* main = new QHBoxLayout;
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(12);
    root->addLayout(main, 1);

    auto* previewScroll = new QScrollArea(this);
    previewScroll->setWidgetResizable(true);
    previewScroll->setFrameShape(QFrame::NoFrame);
    // No sideways scrolling is needed, as the preview computes its scale from the width it is
    // given.
    previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* previewBody = new QWidget(previewScroll);
    auto* pv = new QVBoxLayout(previewBody);
    pv->setContentsMargins(0, 0, 0, 0);
    preview_ = new ChequePreview(state_, previewBody);
    pv->addWidget(preview_);
    previewNote_ = new QLabel(previewBody);
    previewNote_->setObjectName(QStringLiteral("chequePreviewNote"));
    previewNote_->setWordWrap(true);
    pv->addWidget(previewNote_);
    pv->addStretch(1);
    previewScroll->setWidget(previewBody);
    main->addWidget(previewScroll, 1);
    main->addWidget(_sidePanel());
    connect(preview_, &ChequePreview::changed, this, &ChequeFormatEditor::refresh);
    // Fills the page at once from the format; _loadExtras() calls refresh() again when the firm
    // name and printers are known. Both the preview and the side panel must exist by now, since
    // refresh() writes to widgets of each.
    refresh();
    keep(_loadExtras());
}

// Drops finished tasks from running_ before adding the new one, so the list does not grow with
// every click. A task that ended without waiting is not stored. Inside the lambda, uiText is the
// task being tested and hides the function of that name.
void ChequeFormatEditor::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& uiText) { return uiText.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

// Builds the cards for the format settings, the field list and the selected field, then the
// buttons. Most inputs start without a value; refresh() fills them from the state, finding the
// number inputs and field rows through the maps filled here.
QWidget* ChequeFormatEditor::_sidePanel() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("chequeSidePanel"));
    scroll->setFixedWidth(340);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 8, 0);
    v->setSpacing(10);

    QVBoxLayout* settings = _card(body, v, nullptr, uiText("chq_format_settings"));
    name_ = new QLineEdit(state_.format().bankName, body);
    name_->setObjectName(QStringLiteral("chequeFormatName"));
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_.setBankName(text); });
    _labelled(settings, uiText("chq_bank_format_name"), name_);
    printer_ = new QComboBox(body);
    printer_->setObjectName(QStringLiteral("chequePrinter"));
    // activated fires for a choice by the user and not for setCurrentIndex(), so refresh() can
    // rebuild this list without writing to the state.
    connect(printer_, &QComboBox::activated, this,
            [this](int index) { state_.choosePrinter(printer_->itemData(index).toString()); });
    _labelled(settings, uiText("chq_printer"), printer_);
    mode_ = new QComboBox(body);
    mode_->setObjectName(QStringLiteral("chequeMode"));
    // Portrait must stay first and landscape second, because refresh() selects them by index 0 and
    // 1.
    mode_->addItem(uiText("chq_portrait"), false);
    mode_->addItem(uiText("chq_landscape"), true);
    connect(mode_, &QComboBox::activated, this,
            [this](int index) { state_.setLandscape(mode_->itemData(index).toBool()); });
    _labelled(settings, uiText("chq_print_mode"), mode_);
    for (Number n :
         {Number::topMargin, Number::leftMargin, Number::chequeHeight, Number::chequeWidth})
        _numRow(settings, n);
    auto* imageRow = new QHBoxLayout;
    auto* image = new QPushButton(uiText("chq_cheque_image"), body);
    image->setObjectName(QStringLiteral("chequeImage"));
    image->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(image, &QPushButton::clicked, this, [this] { keep(_pickImage()); });
    removeImage_ = new QToolButton(body);
    removeImage_->setObjectName(QStringLiteral("chequeRemoveImage"));
    removeImage_->setText(QStringLiteral("✕"));
    removeImage_->setToolTip(uiText("chq_remove_image"));
    connect(removeImage_, &QToolButton::clicked, this, [this] {
        state_.clearImage();
        refresh();
    });
    imageRow->addWidget(image, 1);
    imageRow->addWidget(removeImage_);
    settings->addLayout(imageRow);

    QVBoxLayout* items = _card(body, v, nullptr, uiText("chq_fields"));
    for (ChequeFieldId id : ChequeFieldIds::all) {
        auto* row = new QHBoxLayout;
        auto* box = new QCheckBox(body);
        box->setObjectName(QStringLiteral("chequeVisible_") + ChequeFieldIds::storageKey(id));
        // toggled also fires when code changes the box, which is why refresh() blocks the signals
        // while it sets the tick.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            state_.setVisible(id, on);
            preview_->update();
        });
        auto* pick = new QPushButton(uiText(ChequeFieldIds::labelKey(id).toLatin1().constData()), body);
        pick->setObjectName(QStringLiteral("chequeItem_") + ChequeFieldIds::storageKey(id));
        pick->setFlat(true);
        pick->setStyleSheet(chequeFieldRowStyle(false));
        // A new selection changes the heading, the number inputs, the alignment and the font
        // style, so the whole panel is refreshed and not just the preview.
        connect(pick, &QPushButton::clicked, this, [this, id] {
            state_.select(id);
            refresh();
        });
        row->addWidget(box);
        row->addWidget(pick, 1);
        items->addLayout(row);
        visible_[id] = box;
        rows_[id] = pick;
    }

    // The heading starts empty and takes the name of the selected field in refresh(). The inputs
    // of this card are shared by all fields and show whichever is selected.
    QVBoxLayout* item = _card(body, v, &itemHeading_, QString());
    for (Number n : {Number::top, Number::left, Number::width, Number::height, Number::fontSize})
        _numRow(item, n);
    align_ = new QComboBox(body);
    align_->setObjectName(QStringLiteral("chequeAlign"));
    // The item data are the letters kept in the field's align: refresh() looks them up and
    // paintEvent() compares against them.
    align_->addItem(uiText("chq_align_left"), QStringLiteral("L"));
    align_->addItem(uiText("chq_align_center"), QStringLiteral("C"));
    align_->addItem(uiText("chq_align_right"), QStringLiteral("R"));
    connect(align_, &QComboBox::activated, this, [this](int index) {
        state_.setAlign(align_->itemData(index).toString());
        preview_->update();
    });
    _labelled(item, uiText("chq_prop_align"), align_);
    style_ = new QComboBox(body);
    style_->setObjectName(QStringLiteral("chequeFontStyle"));
    // Bold must stay first, because refresh() picks index 0 for bold and 1 for regular.
    style_->addItem(uiText("chq_font_bold"), true);
    style_->addItem(uiText("chq_font_regular"), false);
    connect(style_, &QComboBox::activated, this, [this](int index) {
        state_.setBold(style_->itemData(index).toBool());
        preview_->update();
    });
    _labelled(item, uiText("chq_prop_font_style"), style_);

    auto* setDefault = new QPushButton(uiText("chq_set_default"), body);
    setDefault->setObjectName(QStringLiteral("chequeSetDefault"));
    connect(setDefault, &QPushButton::clicked, this, &ChequeFormatEditor::_setDefault);
    v->addWidget(setDefault);
    auto* test = new QPushButton(uiText("chq_test_print"), body);
    test->setObjectName(QStringLiteral("chequeTestPrint"));
    test->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    connect(test, &QPushButton::clicked, this, [this] { keep(_testPrint()); });
    v->addWidget(test);
    auto* note = new QLabel(uiText("chq_test_print_note"), body);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
    v->addWidget(note);
    auto* save = new QPushButton(uiText("chq_save_format"), body);
    save->setObjectName(QStringLiteral("chequeSave"));
    save->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; padding: 8px; border-radius: 6px; }"));
    connect(save, &QPushButton::clicked, this, &ChequeFormatEditor::_save);
    v->addWidget(save);
    v->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Adds a labelled number input with its unit and records it in numbers_, where refresh() finds it.
// The input is not rewritten while the user types.
QLineEdit* ChequeFormatEditor::_numRow(QVBoxLayout* card, Number n) {
    auto* input = new QLineEdit(card->parentWidget());
    input->setObjectName(QStringLiteral("chequeNumber_") + ChequeFormatEditorState::labelKey(n));
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(input, &QLineEdit::textEdited, this, [this, n](const QString& text) {
        // The preview and its note are updated only when the state reports that it took the text;
        // otherwise the typed text stays in the input and the drawing is left alone.
        if (state_.setText(n, text)) {
            preview_->updateGeometry();
            preview_->update();
            previewNote_->setText(state_.previewNote());
        }
    });
    QHBoxLayout* row =
        _labelled(card, uiText(ChequeFormatEditorState::labelKey(n).toLatin1().constData()), input);
    row->addWidget(new QLabel(ChequeFormatEditorState::unit(n), card->parentWidget()));
    numbers_[n] = input;
    return input;
}

// Copies the state into the side panel and the preview. It is called after a selection, a drag, a
// load or an image change, so it must not set off the handlers that write to the state.
void ChequeFormatEditor::refresh() {
    const ChequeFormat& f = state_.format();
    for (auto& [n, input] : numbers_) {
        const QString identity = state_.identity(n);
        // An input is rewritten only when the state's identity for that number differs from the
        // one last shown. Otherwise a refresh for another reason would replace text the user is
        // still typing.
        if (shownIdentity_[n] == identity) continue;
        shownIdentity_[n] = identity;
        input->setText(state_.shownText(n));
    }
    printer_->clear();
    printer_->addItem(uiText("chq_printer_ask"), QString());
    for (const QString& p : state_.printers()) printer_->addItem(p, p);
    // findData() gives -1 for a printer that is not in the list, and max() turns that into 0, the
    // entry that asks for the printer.
    printer_->setCurrentIndex(std::max(0, printer_->findData(state_.shownPrinter())));
    mode_->setCurrentIndex(f.landscape ? 1 : 0);
    removeImage_->setVisible(!f.imagePath.isEmpty());
    const ChequeFieldId sel = state_.selected();
    for (ChequeFieldId id : ChequeFieldIds::all) {
        // setChecked() would otherwise fire toggled and call setVisible() on the state in the
        // middle of the refresh.
        const QSignalBlocker block(visible_[id]);
        visible_[id]->setChecked(state_.field(id).visible);
        rows_[id]->setStyleSheet(chequeFieldRowStyle(id == sel));
    }
    itemHeading_->setText(uiText(ChequeFieldIds::labelKey(sel).toLatin1().constData()));
    const ChequeField& item = state_.field(sel);
    const int a = align_->findData(item.align);
    // An align value that is not in the list is shown as left, which matches how paintEvent()
    // draws it.
    align_->setCurrentIndex(a < 0 ? 0 : a);
    style_->setCurrentIndex(item.bold ? 0 : 1);
    previewNote_->setText(state_.previewNote());
    preview_->updateGeometry();
    preview_->update();
}

QCoro::Task<> ChequeFormatEditor::_loadExtras() {
    // The QPointer becomes null when the editor is destroyed, so the test after the wait tells
    // whether the members may still be used.
    QPointer<ChequeFormatEditor> self(this);
    // The firm name is read before the wait, while the editor and its preferences are still at
    // hand.
    const QString firm = _firmName(prefs_(), state_.companyId());
    const QStringList printers = co_await installedPrinters();
    if (!self) co_return;
    state_.setLoaded(firm, printers);
    refresh();
}

QCoro::Task<> ChequeFormatEditor::_pickImage() {
    QPointer<ChequeFormatEditor> self(this);
    const ChannelResult r = co_await MessageChannel(QStringLiteral("file_dialog"))
                                .call(QStringLiteral("chooseFileToOpen"), imageFilter());
    // A closed editor, a failed call and an empty or non-text reply all leave the format
    // unchanged. The order matters: get<std::string>() would throw on a value that is not a
    // string.
    if (!self || !r.ok || !r.value.is_string() || r.value.get<std::string>().empty()) co_return;
    state_.adoptImage(QString::fromStdString(r.value.get<std::string>()));
    // paintEvent() reloads the picture only when its path differs from the cached one, so the
    // cache is cleared in case the new picture has the same path.
    preview_->dropImage();
    refresh();
}

// Prints sample data with the format held in the editor, so a layout can be tried before it is
// saved. The error text is collected first and shown after the try block, provided the editor
// still exists.
QCoro::Task<> ChequeFormatEditor::_testPrint() {
    QPointer<ChequeFormatEditor> self(this);
    QString error;
    try {
        co_await ChequePdf::print(state_.format(), ChequePrintData::sample(state_.firmName()),
                                  true);
    } catch (const DataError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (self && !error.isEmpty())
        NoticeBar::of(this)->post(QStringLiteral("Print error: ") + error, NoticeBar::Tone::error);
}

void ChequeFormatEditor::_save() {
    // save() returns an error text on failure. The page then stays open with its edits; on success
    // the notice is posted and the page leaves the stack.
    if (const auto error = state_.save()) {
        NoticeBar::of(this)->post(
            AppStrings::template_(QStringLiteral("chq_format_save_failed_template"),
                                  {{QStringLiteral("error"), *error}}),
            NoticeBar::Tone::error);
        return;
    }
    NoticeBar::of(this)->post(uiText("chq_format_saved"), NoticeBar::Tone::success);
    if (auto* nav = NavigatorStack::of(this)) nav->pop();
}

void ChequeFormatEditor::_setDefault() {
    state_.setDefault();
    refresh();
}

ChequePreview::ChequePreview(ChequeFormatEditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("chequePreview"));
    // Without tracking, move events would arrive only while a button is held, and the cursor could
    // not change when it passes over a field.
    setMouseTracking(true);
    // The height is fixed because resizeEvent() derives it from the width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Gives the pixels per unit of the format's lengths. Drawing, hit testing and dragging all use it,
// so they agree on where a field lies.
double ChequePreview::scale() const {
    return state_.previewScale(width() - 2);  // room for the border
}

QSize ChequePreview::sizeHint() const {
    // Uses a width of at least 600, as the widget may still be narrow before its first layout. At
    // a scale of 3, a cheque of 200 by 90 gives a hint of 602 by 272, including the border.
    const double s = state_.previewScale(std::max(width(), 600));
    return QSize(int(state_.format().chequeWidth * s) + 2,
                 int(state_.format().chequeHeight * s) + 2);
}

void ChequePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = int(state_.format().chequeHeight * scale()) + 2;
    // setFixedHeight() causes another resize event. The scale depends on the width, so that second
    // event computes the same height and the test ends the cycle.
    if (height() != h) setFixedHeight(h);
}

void ChequePreview::dropImage() {
    imagePath_.clear();
    image_ = QImage();
    update();
}

// Turns the field's position into widget pixels, moved by the 1-pixel border: at a scale of 3, a
// left of 10 lies at x = 31.
QRectF ChequePreview::boxOf(const ChequeField& f) const {
    const double s = scale();
    return QRectF(1 + f.left * s, 1 + f.top * s, f.width * s, f.height * s);
}

// Keeps the last match, because paintEvent() draws in the same order and a later field lies on top
// where two overlap. Hidden fields cannot be hit.
std::optional<ChequeFieldId> ChequePreview::itemAt(QPointF point) const {
    std::optional<ChequeFieldId> hit;
    for (ChequeFieldId id : ChequeFieldIds::all) {
        const ChequeField& f = state_.field(id);
        if (f.visible && boxOf(f).contains(point)) hit = id;
    }
    return hit;
}

// Paints the leaf, then the picture, then the visible fields and finally the outline, each over
// the one before.
void ChequePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ChequeFormat& fmt = state_.format();
    const double s = scale();
    const QRectF leaf(1, 1, fmt.chequeWidth * s, fmt.chequeHeight * s);
    p.fillRect(leaf, Qt::white);
    p.save();
    // Cuts off whatever reaches past the cheque, such as a tall picture or a field placed partly
    // outside.
    p.setClipRect(leaf);
    if (!fmt.imagePath.isEmpty() && QFileInfo::exists(fmt.imagePath)) {
        // The file is loaded once per path, as painting happens on every step of a drag.
        if (imagePath_ != fmt.imagePath) {
            imagePath_ = fmt.imagePath;
            image_ = QImage(fmt.imagePath);
        }
        // A file that cannot be read as a picture gives a null image and is not drawn. Otherwise
        // it fills the leaf's width and keeps its proportions: a picture of 1000 by 500 on a leaf
        // 600 wide becomes 300 high.
        if (!image_.isNull())
            p.drawImage(QRectF(leaf.x(), leaf.y(), leaf.width(),
                               leaf.width() * image_.height() / std::max(1, image_.width())),
                        image_);
    }
    for (ChequeFieldId id : ChequeFieldIds::all) {
        const ChequeField& f = state_.field(id);
        if (!f.visible) continue;
        const bool sel = id == state_.selected();
        const QColor colour = sel ? QColor(0x25, 0x63, 0xEB) : QColor(0x1A, 0x36, 0x5D);
        const QRectF box = boxOf(f);
        QColor fill = colour;
        fill.setAlphaF(0.1);
        p.fillRect(box, fill);
        p.setPen(QPen(colour, sel ? 1.6 : 0.8));
        p.drawRect(box);
        QFont font = PdfCanvas::font(PdfTextStyle{});
        // The text grows with the preview: font size 10 at a scale of 3 gives 10 * 0.3528 * 3 =
        // 10.58, rounded to 11 pixels. The lower bound of 1 is needed because setPixelSize() does
        // not accept 0.
        font.setPixelSize(std::max(1, int(std::lround(f.fontSize * 0.3528 * s))));
        font.setBold(f.bold);
        font.setUnderline(id == ChequeFieldId::acPayee);
        p.setFont(font);
        p.setPen(Qt::black);
        Qt::Alignment h = Qt::AlignLeft;
        if (f.align == QLatin1String("C")) h = Qt::AlignHCenter;
        if (f.align == QLatin1String("R")) h = Qt::AlignRight;
        // The inner save and restore confine the text to its own box and then bring back the clip
        // to the leaf for the next field.
        p.save();
        p.setClipRect(box);
        p.drawText(box, int(h | Qt::AlignVCenter) | Qt::TextSingleLine, state_.sampleText(id));
        p.restore();
    }
    // The clip is lifted before the outline is drawn, since half of the pen's width falls outside
    // the leaf and would be cut away.
    p.restore();
    p.setPen(QPen(QColor(0x1F, 0x29, 0x37), 1.5));
    p.drawRect(leaf);
}

// A press on a field starts a possible drag. A press elsewhere leaves dragging_ empty, so the move
// and release handlers do nothing with it.
void ChequePreview::mousePressEvent(QMouseEvent* event) {
    dragging_ = itemAt(event->position());
    if (!dragging_) return;
    state_.beginDrag(*dragging_);
    last_ = event->position();
    moved_ = false;
    // Lets refresh() bring the side panel in line with the state as soon as the button goes down.
    Q_EMIT changed();
}

void ChequePreview::mouseMoveEvent(QMouseEvent* event) {
    // The cursor is set before the drag test, so it also changes when the mouse merely passes over
    // a field.
    setCursor(itemAt(event->position()) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF delta = event->position() - last_;
    last_ = event->position();
    // Pixels are turned back into the format's units: a move of 6 pixels at a scale of 3 shifts
    // the field by 2. last_ has already advanced, so each event adds just its own step.
    state_.dragBy(delta.x() / scale(), delta.y() / scale());
    moved_ = true;
    // Only the preview is repainted during the drag; the numbers in the side panel follow when the
    // release emits changed().
    update();
}

void ChequePreview::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    // moved_ tells a drag from a plain click: a drag is closed with endDrag(), while a click just
    // selects the field.
    if (moved_)
        state_.endDrag();
    else
        state_.select(*dragging_);
    // Cleared before changed() is emitted, so the slots run when the drag is already over;
    // dragging_ is still needed by select() above.
    dragging_.reset();
    Q_EMIT changed();
}

}  // namespace orvanta
