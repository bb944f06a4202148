#include "legibility.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace orvanta::test {

namespace {

constexpr double kDisabledMinimum = 3.0;

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb) {
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double ratio(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) > 6 || std::abs(qGreen(a) - qGreen(b)) > 6 ||
           std::abs(qBlue(a) - qBlue(b)) > 6;
}

// The area of `from` as it paints it, or an empty picture for an empty area: the toolkit takes
// a rectangle of no height (or no width) that lies inside the widget for one to grab, makes no
// picture for it and then paints the whole widget with no painter behind it (a line edit's
// cursor reads through the missing painter).
QImage grabbed(QWidget* from, const QRect& area) {
    if (area.isEmpty()) return {};
    return from->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The widget as its window paints it, parents' backgrounds and overlapping siblings included.
QImage asPainted(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QImage image = grabbed(window, area);
    if (image.isNull()) return image;
    return image.scaled(widget->size());  // one pixel per device-independent pixel
}

// The widget painted by itself, no parent behind it.
QImage alone(QWidget* widget) {
    return grabbed(widget, widget->rect());
}

// Empties the widget's text, signals blocked; the returned function puts it back. Nothing
// returned for a widget without a text of its own.
std::function<void()> blankText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString text = label->text();
        if (text.isEmpty()) return {};
        label->setText(QString());
        return [label, text] { label->setText(text); };
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QString text = button->text();
        if (text.isEmpty()) return {};
        const QSignalBlocker quiet(button);
        button->setText(QString());
        return [button, text] {
            const QSignalBlocker again(button);
            button->setText(text);
        };
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QString text = edit->text();
        if (text.isEmpty()) return {};
        const QString placeholder = edit->placeholderText();
        const int cursor = edit->cursorPosition();
        const QSignalBlocker quiet(edit);
        edit->setPlaceholderText(QString());
        edit->setText(QString());
        return [edit, text, placeholder, cursor] {
            const QSignalBlocker again(edit);
            edit->setText(text);
            edit->setPlaceholderText(placeholder);
            edit->setCursorPosition(cursor);
        };
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const int index = combo->currentIndex();
        if (combo->isEditable() || index < 0) return {};  // an editable one's field is measured
        const QString text = combo->itemText(index);
        if (text.isEmpty()) return {};
        const QSignalBlocker quiet(combo);
        combo->setItemText(index, QString());
        return [combo, index, text] {
            const QSignalBlocker again(combo);
            combo->setItemText(index, text);
        };
    }
    return {};
}

// Whether the widget may paint a text itself: no label, button, field or drop-down, and no
// child widgets shown.
bool mayPaintItsText(QWidget* widget) {
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
        qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget))
        return false;
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) return false;
    return true;
}

// A widget that paints its text itself (mayPaintItsText): its text is what changes when its
// font is made too small to draw. The returned function puts the font back; nothing for a widget
// with children.
std::function<void()> blankPaintedText(QWidget* widget) {
    if (!mayPaintItsText(widget)) return {};
    const bool ownFont = widget->testAttribute(Qt::WA_SetFont);
    const QFont font = widget->font();
    QFont tiny = font;
    tiny.setPixelSize(1);
    widget->setFont(tiny);
    // The font it had comes back as it was drawn (a style sheet's size included), inherited
    // again when it was.
    return [widget, ownFont, font] {
        widget->setFont(font);
        if (!ownFont) widget->setAttribute(Qt::WA_SetFont, false);
    };
}

QString shown(const QString& text) {
    QString one = text;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return one.size() > 40 ? one.left(39) + QChar(0x2026) : one;
}

QString describe(QWidget* widget) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) text = combo->currentText();
    const QString name =
        widget->objectName().isEmpty() ? QStringLiteral("-") : widget->objectName();
    return name + QStringLiteral(" (") + QString::fromLatin1(widget->metaObject()->className()) +
           QStringLiteral(") \"") + shown(text) + QStringLiteral("\"");
}

// A button's "&" before a blank or a sign (not a letter or digit) is no meant shortcut: the
// toolkit hides it and underlines what follows ("Save & Print" shows "Save _Print").
bool strayMnemonic(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            ++i;  // "&&" is a drawn "&"
            continue;
        }
        if (i + 1 == text.size() || !text[i + 1].isLetterOrNumber()) return true;
    }
    return false;
}

// The ancestor (a scroll area's viewport, a box too small) that cuts the widget off, or null.
QWidget* cutOffBy(QWidget* widget) {
    QRect rect(QPoint(0, 0), widget->size());
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        rect.translate(w->pos());
        QWidget* parent = w->parentWidget();
        if (!parent) break;
        if (!QRect(QPoint(0, 0), parent->size()).contains(rect)) return parent;
    }
    return nullptr;
}

// Whether the ancestor is a scroll area's viewport: what it cuts off is scrolled out of sight.
bool scrolls(QWidget* ancestor) {
    return ancestor->parentWidget() &&
           qobject_cast<QAbstractScrollArea*>(ancestor->parentWidget()) != nullptr;
}

// Empty when a text's bounding rectangle fits a room that wide and that high.
QString fits(const QRect& text, int width, int height) {
    if (text.width() <= width && text.height() <= height) return {};
    return QStringLiteral("text %1×%2 in room %3×%4")
        .arg(text.width())
        .arg(text.height())
        .arg(std::max(0, width))
        .arg(std::max(0, height));
}

// How many pixels differ between the two pictures.
qint64 inkPixels(const QImage& with, const QImage& without) {
    qint64 n = 0;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < std::min(with.width(), without.width()); ++x) n += differs(a[x], b[x]);
    }
    return n;
}

// The contrast the text's pixels (those that differ between the two pictures) reach against the
// same pixels without the text: the most any of them reaches, a pixel wholly inside a glyph and
// so of the text's own colour (smoothed edges lie between it and the background). 0 when fewer
// than four pixels differ.
double inkContrast(const QImage& with, const QImage& without) {
    std::vector<double> ratios;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x)
            if (differs(a[x], b[x])) ratios.push_back(ratio(a[x], b[x]));
    }
    if (ratios.size() < 4) return 0;
    return *std::max_element(ratios.begin(), ratios.end());
}

// The colour most pixels of the rectangle have: a cell's ground.
QRgb groundOf(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) ++counts[line[x] | 0xFF000000u];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The highest contrast a pixel of the rectangle reaches against its ground; 0 when none
// differs from the ground.
double contrastOnGround(const QImage& image, const QRect& rect) {
    const QRgb ground = groundOf(image, rect);
    double best = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (differs(line[x], ground)) best = std::max(best, ratio(line[x], ground));
    }
    return best;
}

QString viewName(QWidget* view) {
    QWidget* named = view;
    // A header is named after its table.
    if (qobject_cast<QHeaderView*>(view) && view->parentWidget() &&
        view->objectName().isEmpty())
        named = view->parentWidget();
    const QString name = named->objectName().isEmpty() ? QStringLiteral("-") : named->objectName();
    return name + QStringLiteral(" (") + QString::fromLatin1(view->metaObject()->className()) +
           QStringLiteral(")");
}

// The faults of one painted cell: `room` in the viewport's picture, `text` its display text.
void cellFaults(QStringList& faults, const QImage& picture, QRect room, const QString& text,
                const QFont& font, bool measureBlank, const QString& where, double minimum) {
    room = room.intersected(picture.rect());
    // The grid lines and the header's border lie on the cell's edge, not in its text.
    room.adjust(1, 1, -1, -1);
    if (room.width() < 4 || room.height() < 4) return;
    if (text.isEmpty() && !measureBlank) return;
    const double contrast = contrastOnGround(picture, room);
    const QString what = where + QStringLiteral(" \"") + shown(text) + QStringLiteral("\"");
    if (contrast == 0) {
        if (!text.trimmed().isEmpty()) faults << what + QStringLiteral(": no text drawn");
        return;
    }
    if (contrast < minimum)
        faults << what + QStringLiteral(": contrast %1").arg(contrast, 0, 'f', 2);
    if (!text.isEmpty() && !text.contains(QLatin1Char('\n'))) {
        const int high = QFontMetrics(font).height();
        if (high > room.height() + 2)
            faults << what +
                          QStringLiteral(": clipped, a line %1 high in a cell %2 high")
                              .arg(high)
                              .arg(room.height() + 2);
    }
}

void headerFaults(QStringList& faults, QHeaderView* header, double minimum) {
    QAbstractItemModel* model = header->model();
    if (!model || !header->isVisible()) return;
    const QImage picture = asPainted(header->viewport());
    for (int i = 0; i < header->count() && i < 60; ++i) {
        const int logical = header->logicalIndex(i);
        if (header->isSectionHidden(logical)) continue;
        const int at = header->sectionViewportPosition(logical);
        const int size = header->sectionSize(logical);
        const QRect room = header->orientation() == Qt::Horizontal
                               ? QRect(at, 0, size, header->viewport()->height())
                               : QRect(0, at, header->viewport()->width(), size);
        if (!room.intersects(picture.rect())) continue;
        const QString text =
            model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        cellFaults(faults, picture, room, text, header->font(), false,
                   viewName(header) + QStringLiteral(" section %1").arg(logical), minimum);
    }
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    return ratio(a.rgb(), b.rgb());
}

double textContrast(QWidget* widget) {
    const QImage with = asPainted(widget);
    const auto restore = blankText(widget);
    if (!restore) return -1;
    const QImage without = asPainted(widget);
    restore();
    return inkContrast(with, without);
}

double textContrast(QWidget* widget, const std::function<void()>& blank,
                    const std::function<void()>& restore) {
    const QImage with = asPainted(widget);
    blank();
    const QImage without = asPainted(widget);
    restore();
    return inkContrast(with, without);
}

double inkShown(QWidget* widget, const std::function<void()>& blank,
                const std::function<void()>& restore) {
    const QImage aloneWith = alone(widget);
    const QImage placedWith = asPainted(widget);
    blank();
    const QImage aloneWithout = alone(widget);
    const QImage placedWithout = asPainted(widget);
    restore();
    const qint64 alone = inkPixels(aloneWith, aloneWithout);
    return alone == 0 ? 1.0 : double(inkPixels(placedWith, placedWithout)) / double(alone);
}

double highlightedEntryContrast(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex entry = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    view->setCurrentIndex(entry);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QRect area = view->visualRect(entry);
    const QImage with = grabbed(view->viewport(), area);
    const QString text = combo->itemText(index);
    {
        const QSignalBlocker quiet(combo);
        combo->setItemText(index, QString());
    }
    const QImage without = grabbed(view->viewport(), area);
    {
        const QSignalBlocker quiet(combo);
        combo->setItemText(index, text);
    }
    combo->hidePopup();
    return inkContrast(with, without);
}

void bringIntoView(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(widget, 0, 0);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool saveScreenshot(QWidget* widget, const QString& name) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return widget->grab().toImage().save(QDir(dir).filePath(name));
}

QString textClipping(QWidget* widget) {
    const QFontMetrics fm(widget->font());
    const QRect whole(QPoint(0, 0), widget->size());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return {};
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        int flags = int(label->alignment());
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        // A wrapped text must keep inside its room; a single line may use the whole height.
        const QRect needed = fm.boundingRect(room, flags, text);
        return fits(needed, room.width(), label->wordWrap() ? room.height() : whole.height());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QString text = button->text();
        if (text.isEmpty()) return {};
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            element = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton*>(button))
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
            if (push->menu()) option.features |= QStyleOptionButton::HasMenu;
            if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
            if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        QRect room = button->style()->subElementRect(element, &option, button);
        if (!option.icon.isNull() && element == QStyle::SE_PushButtonContents)
            room.setLeft(room.left() + option.iconSize.width() + 4);
        const QRect needed = fm.boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, text);
        // Sideways the text must keep inside the contents; up and down it may use the padding.
        return fits(needed, room.width(), whole.height());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->contentsRect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        const QMargins margins = edit->textMargins();
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(margins);
        // A line edit draws its text in the font's full height, clipped to this rectangle.
        if (fm.height() <= room.height()) return {};
        return QStringLiteral("a line %1 high in room %2 high").arg(fm.height()).arg(room.height());
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable() || combo->currentText().isEmpty()) return {};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.currentText = combo->currentText();
        option.subControls = QStyle::SC_All;
        const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, combo);
        const QRect needed =
            fm.boundingRect(room, Qt::AlignLeft | Qt::AlignVCenter, combo->currentText());
        return fits(needed, room.width(), whole.height());
    }
    return {};
}

QStringList itemViewFaults(QAbstractItemView* view, double minimum) {
    QStringList faults;
    if (auto* header = qobject_cast<QHeaderView*>(view)) {
        headerFaults(faults, header, minimum);
        return faults;
    }
    QAbstractItemModel* model = view->model();
    if (!model || !view->isVisible()) return faults;
    const QImage picture = asPainted(view->viewport());
    const QModelIndex root = view->rootIndex();
    // A delegate of the view's own draws lines from roles of its own, the display text blank.
    const bool ownDelegate =
        view->itemDelegate() &&
        view->itemDelegate()->metaObject() != &QStyledItemDelegate::staticMetaObject;
    int rowsSeen = 0;
    for (int row = 0; row < model->rowCount(root) && rowsSeen < 40; ++row) {
        bool seen = false;
        for (int col = 0; col < model->columnCount(root) && col < 40; ++col) {
            const QModelIndex index = model->index(row, col, root);
            const QRect room = view->visualRect(index);
            if (!room.isValid() || !room.intersects(view->viewport()->rect())) continue;
            seen = true;
            // A cell the view has scrolled partly out of sight shows what the scroll leaves of
            // it: only a cell shown whole is judged.
            if (!view->viewport()->rect().contains(room)) continue;
            if (view->indexWidget(index)) continue;
            const QVariant fontRole = index.data(Qt::FontRole);
            const QFont font = fontRole.isValid() ? fontRole.value<QFont>() : view->font();
            const bool delegated = ownDelegate || (view->itemDelegateForRow(row) != nullptr &&
                                                   view->itemDelegateForRow(row) !=
                                                       view->itemDelegate()) ||
                                   (view->itemDelegateForColumn(col) != nullptr &&
                                    view->itemDelegateForColumn(col) != view->itemDelegate());
            cellFaults(faults, picture, room, index.data(Qt::DisplayRole).toString(), font,
                       delegated,
                       viewName(view) + QStringLiteral(" row %1 col %2").arg(row).arg(col),
                       minimum);
        }
        rowsSeen += seen;
    }
    return faults;
}

namespace {

// Whether `w` is the one control under root that Tab stops at: a scroll area around it does
// not count, for Tab passes over an area that holds a control.
bool onlyTabStop(const QWidget* root, const QWidget* w) {
    for (const QWidget* other : root->findChildren<QWidget*>()) {
        if (other == w || !other->isVisible() || !other->isEnabled() || other->focusProxy() ||
            (other->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        const auto* area = qobject_cast<const QScrollArea*>(other);
        if (area && area->widget() && area->widget()->isAncestorOf(w)) continue;
        return false;
    }
    return true;
}

}  // namespace

QStringList unseenFocusStops(QWidget* root, int stops, bool backwards, double minimum,
                             bool mustStay) {
    QStringList faults;
    QWidget* window = root->window();
    const QWidget* first = QApplication::focusWidget();
    const auto inRoot = [root](const QWidget* w) {
        return w && (w == root || root->isAncestorOf(w)) && w->window() == root->window();
    };
    for (int i = 0; i < stops; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from) break;
        QCoreApplication::processEvents();
        QImage before = alone(window);
        const QPoint fromAt = from->mapTo(window, QPoint(0, 0));
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
        QWidget* to = QApplication::focusWidget();
        if (!inRoot(to)) {
            if (mustStay)
                faults << QStringLiteral("%1 %2 leaves for ")
                                  .arg(backwards ? QStringLiteral("Shift+Tab")
                                                 : QStringLiteral("Tab"))
                                  .arg(i + 1) +
                              (to ? describe(to) : QStringLiteral("nothing"));
            break;
        }
        if (to == first) break;
        QImage after = alone(window);
        if (to == from) {
            // The key stayed in the widget (a grid's next cell, a text's next link): it must
            // show something new there too, unless the widget is the only stop there is (the
            // focus has nowhere else to go: the walk is done).
            const bool unchanged = inkPixels(before, after) == 0;
            if (unchanged && onlyTabStop(root, to)) break;
            if (unchanged)
                faults << QStringLiteral("%1 %2 in ")
                                  .arg(backwards ? QStringLiteral("Shift+Tab")
                                                 : QStringLiteral("Tab"))
                                  .arg(i + 1) +
                              describe(to) + QStringLiteral(": the key shows nothing");
            continue;
        }
        if (from->isVisible() && from->mapTo(window, QPoint(0, 0)) != fromAt) {
            // The key scrolled the page: the picture before it shows something else where the
            // stop is now. The focus goes back to where it was, the page left where it stands,
            // for a picture without the stop's focus.
            from->setFocus(Qt::OtherFocusReason);
            for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
            before = alone(window);
            to->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
            after = alone(window);
        }
        const qreal scale = after.devicePixelRatio();
        const auto inPicture = [&](const QWidget* w) {
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            return QRect(r.topLeft() * scale, r.size() * scale).adjusted(-4, -4, 4, 4);
        };
        const QRect around = inPicture(to).intersected(after.rect());
        // What the stop left as it lost the focus is no sign of the new one's: the pixels around
        // the stop before are left out, unless the new stop lies inside it.
        QImage a = before.copy(around), b = after.copy(around);
        if (const QRect left = from->isVisible() ? inPicture(from) : QRect();
            !left.contains(around)) {
            const QRect gone = left.intersected(around).translated(-around.topLeft());
            for (int y = gone.top(); y <= gone.bottom(); ++y)
                for (int x = gone.left(); x <= gone.right(); ++x) b.setPixel(x, y, a.pixel(x, y));
        }
        const QString stop = QStringLiteral("%1 %2 to ")
                                 .arg(backwards ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"))
                                 .arg(i + 1) +
                             describe(to);
        if (inkPixels(a, b) == 0) faults << stop + QStringLiteral(": the focus shows nothing");
        QStringList focused;
        if (auto* view = qobject_cast<QAbstractItemView*>(to))
            focused = itemViewFaults(view, minimum);
        else
            focused = legibilityFaults(to, minimum);
        for (const QString& f : focused) faults << stop + QStringLiteral(", focused: ") + f;
    }
    return faults;
}

QStringList legibilityFaults(QWidget* root, double minimum) {
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible()) continue;
        // A disabled control's text need only be told from its ground.
        const double least = w->isEnabled() ? minimum : std::min(minimum, kDisabledMinimum);
        QWidget* cut = cutOffBy(w);
        if (cut && w != root && scrolls(cut)) {
            // Scrolled out of sight: scrolled into it, as the user would, and judged there.
            bringIntoView(w);
            cut = cutOffBy(w);
        }
        if (cut) {
            if (w == root) {
                faults << describe(w) + QStringLiteral(": cut off from sight");
            } else if (!scrolls(cut) && textContrast(w) > 0) {
                // A text that runs past the box it stands in is cut where the user reads it.
                faults << describe(w) + QStringLiteral(": runs past the edge of ") +
                              describe(cut);
            }
            continue;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            faults << itemViewFaults(view, least);
            continue;
        }
        double contrast = textContrast(w);
        if (contrast < 0) {
            if (!mayPaintItsText(w)) continue;
            // Pictured as it is before the font shrinks.
            const QImage with = asPainted(w);
            const auto restore = blankPaintedText(w);
            // The font is put back before anything else can paint with it.
            const QImage without = [&] {
                const QImage picture = asPainted(w);
                restore();
                return picture;
            }();
            contrast = inkContrast(with, without);
            if (contrast == 0) continue;  // it paints no text in its font
        }
        if (contrast == 0) {
            faults << describe(w) + QStringLiteral(": no text drawn");
            continue;
        }
        if (contrast < least)
            faults << describe(w) + QStringLiteral(": contrast %1").arg(contrast, 0, 'f', 2);
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button && strayMnemonic(button->text()))
            faults << describe(w) + QStringLiteral(": an \"&\" drawn as a mnemonic");
        const QString clipped = textClipping(w);
        if (!clipped.isEmpty()) faults << describe(w) + QStringLiteral(": clipped, ") + clipped;
    }
    return faults;
}

}  // namespace orvanta::test
