#pragma once
// The preview both imports show before they write anything: the summary on a line of its own,
// under it the search and the filter chips ("Only new" first), a tab per list of the plan with
// its rows, and under them the note and the screen's buttons. Space on a row flips its tick where it may change;
// Ctrl+Tab and Ctrl+Shift+Tab go round the tabs. The import's screen adds its own chips,
// buttons and keys, and draws the page from its state. Object names start with the screen's
// prefix ("busyImport", "masterImport").
#include <QtWidgets/QWidget>

#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace orvanta {

class ImportPreviewModel;

class ImportPreviewPage final : public QWidget {
    Q_OBJECT
  public:
    // `searchWidth` in pixels.
    ImportPreviewPage(const char* prefix, int searchWidth, QWidget* parent);

    QLineEdit* search() const { return search_; }
    QCheckBox* onlyNew() const { return onlyNew_; }
    QTabWidget* tabs() const { return tabs_; }
    QLabel* note() const { return note_; }

    // A chip after the last one, named prefix + `name`.
    QCheckBox* addChip(const char* name);
    // A widget between the chips and the tabs.
    void addAboveTabs(QWidget* widget);
    // A tab listing `model`'s rows, `rowHeight` pixels each; `page` (holding the view) when the
    // tab shows more than the view. The view's keys pass `keys` (the screen) first.
    QTableView* addTab(ImportPreviewModel* model, const char* name, int rowHeight, QObject* keys,
                       QWidget* page = nullptr);
    // A button after the note; the primary one is drawn filled.
    QPushButton* addButton(const char* name, bool primary = false);

    // The summary, the search and "Only new" as the state has them.
    void drawFilters(const QString& summary, const QString& searchText, bool onlyNewOn);
    // The tabs' rows drawn again, each view keeping its current row (the last one when its row
    // has gone).
    void drawRows();
    // The tab's view that shows `index`.
    QTableView* view(int index) const;
    // Space on `view`'s current row: its tick flipped when it may change. True when taken.
    bool flipTick(QTableView* view);
    // Ctrl+Tab (Ctrl+Shift+Tab: `back`): the next (previous) tab, its rows focused.
    void turnTab(bool back);
    // The frame of an import's screen, filling `screen`: the app bar titled by the string
    // table's `titleKey` over the stack of the screen's pages, which it gives.
    static QStackedWidget* screenPages(QWidget* screen, const QString& titleKey);
    // The busy page of an import: the ring and a line under it named `name`.
    static QWidget* busyPage(QWidget* parent, const char* name, QLabel** line);

  private:
    QString name(const char* part) const;
    void retranslate();
    void changeEvent(QEvent* event) override;

    QString prefix_;
    QLabel* summary_;
    QLineEdit* search_;
    QCheckBox* onlyNew_;
    QHBoxLayout* top_;
    QVBoxLayout* column_;
    QHBoxLayout* bottom_;
    QTabWidget* tabs_;
    QLabel* note_;
    std::vector<QTableView*> views_;
    std::vector<ImportPreviewModel*> models_;
};

}  // namespace orvanta
