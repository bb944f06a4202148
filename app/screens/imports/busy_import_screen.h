#pragma once
// The import of the other program's books: the plan in three tabs (accounts, groups, items),
// each master beside its match in the company or marked new, ticks and targets changed from the
// keyboard, and one import. It draws BusyImportScreenState; the tabs are views over models of
// the plan. It leaves with true after an import and with false from Close.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "screens/imports/busy_import_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace orvanta {

class ImportPreviewPage;

class BusyImportScreen final : public QWidget {
    Q_OBJECT
  public:
    // The state reads and imports through `sources`.
    BusyImportScreen(const ItemBillSources& sources, QString companyId, BusyData data,
                     QWidget* parent = nullptr);
    // Tests hand in their own dialogs.
    BusyImportScreen(const ItemBillSources& sources, QString companyId, BusyData data,
                     std::unique_ptr<BusyImportDialogs> dialogs, QWidget* parent = nullptr);
    ~BusyImportScreen() override;

    BusyImportScreenState& state() { return *state_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableView* accountsView() const { return accountsView_; }
    QTableView* groupsView() const { return groupsView_; }
    QTableView* itemsView() const { return itemsView_; }

    // The picker, the failure and the result as modal panels over `parent`.
    static std::unique_ptr<BusyImportDialogs> standardDialogs(QWidget* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    void refresh();
    void retranslate();
    void keep(QCoro::Task<> task);
    void leave(bool imported);

    QString companyId_;
    BusyImportScreenState* state_;
    QStackedWidget* pages_ = nullptr;
    QWidget* busyPage_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* error_ = nullptr;
    ImportPreviewPage* review_ = nullptr;
    QLabel* warning_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* onlyNew_ = nullptr;
    QCheckBox* showEmpty_ = nullptr;
    QCheckBox* showUnused_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableView* accountsView_ = nullptr;
    QTableView* groupsView_ = nullptr;
    QTableView* itemsView_ = nullptr;
    QCheckBox* itemsAll_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* import_ = nullptr;
    QPointer<QWidget> focusBeforeBusy_;
    bool started_ = false;
    bool wasBusy_ = false;
    std::vector<QCoro::Task<>> running_;
};

}  // namespace orvanta
