/*
 * Builds the widgets of a preview page and redraws them from values its owner hands in; no import
 * state is kept here. The owner adds chips, tabs and buttons after construction, then calls
 * drawFilters and drawRows to show its state. Keys pressed in a table go first to the owner's
 * event filter, which can call back flipTick and turnTab. Tab i, views_[i] and models_[i] belong
 * together, so tabs have to be added through addTab.
 */
#include "screens/imports/import_preview_page.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "screens/imports/import_preview_model.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

ImportPreviewPage::ImportPreviewPage(const char* prefix, int searchWidth, QWidget* parent)
    : QWidget(parent), prefix_(QString::fromLatin1(prefix)) {
    column_ = new QVBoxLayout(this);
    top_ = new QHBoxLayout();
    summary_ = new QLabel(this);
    summary_->setObjectName(name("Summary"));
    search_ = new QLineEdit(this);
    search_->setObjectName(name("Search"));
    search_->setFixedWidth(searchWidth);
    onlyNew_ = new QCheckBox(this);
    onlyNew_->setObjectName(name("OnlyNew"));
    // The summary has a line of its own above the search and the chips, and wraps there: on a
    // row beside them a long one was cut off.
    summary_->setWordWrap(true);
    column_->addWidget(summary_);
    top_->addWidget(search_);
    top_->addWidget(onlyNew_);
    top_->addStretch(1);
    column_->addLayout(top_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(name("Tabs"));
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    column_->addWidget(tabs_, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(name("Bottom"));
    // The rule is bound to the frame's object name, so the name must be set first; a bare rule
    // would put the border on the note and the buttons as well.
    bottom->setStyleSheet(QStringLiteral("#") + bottom->objectName() +
                          QStringLiteral(" { border-top: 1px solid #CBD5E1; }"));
    bottom_ = new QHBoxLayout(bottom);
    note_ = new QLabel(bottom);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    bottom_->addWidget(note_, 1);
    column_->addWidget(bottom);
    retranslate();
}

QString ImportPreviewPage::name(const char* part) const { return prefix_ + QString::fromLatin1(part); }

// The stretch has to stay last to keep the chips together at the start of the row. With search,
// "Only new" and stretch the count is 3, so the first chip goes in at 2 and the next at 3.
QCheckBox* ImportPreviewPage::addChip(const char* part) {
    auto* chip = new QCheckBox(this);
    chip->setObjectName(name(part));
    top_->insertWidget(top_->count() - 1, chip);  // before the stretch
    return chip;
}

void ImportPreviewPage::addAboveTabs(QWidget* widget) {
    column_->insertWidget(column_->indexOf(tabs_), widget);
}

// The view does not own the model, so the caller has to keep it alive. With a `page`, the caller
// must put the returned view into it, since the page then becomes the tab. The title starts empty.
QTableView* ImportPreviewPage::addTab(ImportPreviewModel* model, const char* part, int rowHeight,
                                      QObject* keys, QWidget* page) {
    auto* v = new QTableView(tabs_);
    v->setObjectName(name(part));
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setVisible(false);
    v->verticalHeader()->setDefaultSectionSize(rowHeight);
    v->setTextElideMode(Qt::ElideRight);
    v->setWordWrap(false);
    v->setTabKeyNavigation(false);
    v->installEventFilter(keys);
    auto* header = v->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // A section must exist before it gets a mode of its own, so this follows setModel. Column 0
    // holds the tick and keeps its 40 pixels; the others share the rest.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 40);
    tabs_->addTab(page ? page : v, QString());
    views_.push_back(v);
    models_.push_back(model);
    return v;
}

QPushButton* ImportPreviewPage::addButton(const char* part, bool primary) {
    auto* b = new QPushButton(note_->parentWidget());
    b->setObjectName(name(part));
    b->setAutoDefault(true);
    if (primary)
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: #1A365D; color: white; padding: 8px 18px; border-radius: 6px; }"
            "QPushButton:disabled { background: #B0BEC5; } QPushButton:focus { border: 2px solid "
            "#F59E0B; }"));
    bottom_->addWidget(b);
    return b;
}

void ImportPreviewPage::drawFilters(const QString& summary, const QString& searchText, bool onlyNewOn) {
    summary_->setText(summary);
    // Writing an equal text again would move the cursor to the end while the user is typing.
    if (search_->text() != searchText) search_->setText(searchText);
    // setChecked emits toggled, which would reach the owner as if the user had clicked; the
    // blocker drops it.
    const QSignalBlocker block(onlyNew_);
    onlyNew_->setChecked(onlyNewOn);
}

// The current cell is read before reload, and afterwards just its row and column numbers are used.
// Row 4 of a list shortened to 3 rows becomes row 2; a view with no current cell starts at row 0,
// column 1, beside the tick.
void ImportPreviewPage::drawRows() {
    for (std::size_t i = 0; i < views_.size(); ++i) {
        QTableView* v = views_[i];
        ImportPreviewModel* m = models_[i];
        const QModelIndex current = v->currentIndex();
        m->reload();
        const int rows = m->rowCount();
        if (rows == 0) continue;
        if (current.isValid())
            v->setCurrentIndex(m->index(current.row() < rows ? current.row() : rows - 1, current.column()));
        else
            v->setCurrentIndex(m->index(0, 1));
    }
}

QTableView* ImportPreviewPage::view(int index) const {
    return index >= 0 && index < int(views_.size()) ? views_[std::size_t(index)] : nullptr;
}

// True also comes back when the tick may not change, so that Space is used up on such a row; false
// means no plan row is current and the key may go on.
bool ImportPreviewPage::flipTick(QTableView* v) {
    const QModelIndex current = v->currentIndex();
    auto* model = static_cast<ImportPreviewModel*>(v->model());
    if (model->planRow(current.row()) < 0) return false;
    const QModelIndex tick = model->index(current.row(), 0);
    if (model->flags(tick) & Qt::ItemIsEnabled && model->flags(tick) & Qt::ItemIsUserCheckable)
        model->setData(tick, model->data(tick, Qt::CheckStateRole) == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                       Qt::CheckStateRole);
    return true;
}

// Going back adds n - 1 rather than -1, as % would give a negative result from tab 0: with 3 tabs,
// (0 + 2) % 3 is 2. There must be at least one tab.
void ImportPreviewPage::turnTab(bool back) {
    const int n = tabs_->count();
    tabs_->setCurrentIndex((tabs_->currentIndex() + (back ? n - 1 : 1)) % n);
    view(tabs_->currentIndex())->setFocus();
}

QStackedWidget* ImportPreviewPage::screenPages(QWidget* screen, const QString& titleKey) {
    auto* root = new QVBoxLayout(screen);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(titleKey, AppScreen::welcome, AppBar::Leading::logo, screen));
    auto* pages = new QStackedWidget(screen);
    root->addWidget(pages, 1);
    return pages;
}

// `name` is the whole object name, with no prefix added. The label written to `*line` belongs to
// the page and goes with it.
QWidget* ImportPreviewPage::busyPage(QWidget* parent, const char* name, QLabel** line) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(new CircularProgressIndicator(40, page), 0, Qt::AlignCenter);
    *line = new QLabel(page);
    (*line)->setObjectName(QString::fromLatin1(name));
    column->addWidget(*line, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

void ImportPreviewPage::retranslate() {
    search_->setPlaceholderText(uiText("bimp_search"));
    onlyNew_->setText(uiText("bimp_only_new"));
}

void ImportPreviewPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
