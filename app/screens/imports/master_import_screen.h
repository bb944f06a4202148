#pragma once
// The spreadsheet import of masters: a start page with the template and the file to choose,
// then every row of the file in two tabs (accounts, items) beside its match in the company,
// ticks and targets changed from the keyboard, and one import. It draws
// MasterImportScreenState; the rows are views over models of the plan.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "screens/imports/master_import_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace orvanta {

class ImportPreviewPage;

class MasterImportScreen final : public QWidget {
    Q_OBJECT
  public:
    explicit MasterImportScreen(QString companyId, QWidget* parent = nullptr);
    // Tests hand in their own dialogs.
    MasterImportScreen(QString companyId, std::unique_ptr<MasterImportDialogs> dialogs,
                       QWidget* parent = nullptr);
    ~MasterImportScreen() override;

    const QString& companyId() const { return companyId_; }
    MasterImportScreenState& state() { return *state_; }
    QTableView* accountsView() const { return accountsView_; }
    QTableView* itemsView() const { return itemsView_; }
    QTabWidget* tabs() const { return tabs_; }

    // The standard dialogs of the program: file dialogs through the platform channel, the
    // picker and the message as modal panels over `parent`.
    static std::unique_ptr<MasterImportDialogs> standardDialogs(QWidget* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // On the start page Tab and Shift+Tab take the focus from one of its two buttons to the
    // other, never to a control of a hidden page or out of the screen.
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    void refresh();
    void retranslate();
    void keep(QCoro::Task<> task);

    QString companyId_;
    MasterImportScreenState* state_;
    QStackedWidget* pages_ = nullptr;
    QWidget* start_ = nullptr;
    QWidget* busyPage_ = nullptr;
    QLabel* busyText_ = nullptr;  // the share of the file read
    ImportPreviewPage* review_ = nullptr;
    QLabel* intro_ = nullptr;
    QLabel* steps_ = nullptr;
    QPushButton* template_ = nullptr;
    QPushButton* choose_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* onlyNew_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableView* accountsView_ = nullptr;
    QTableView* itemsView_ = nullptr;
    QPushButton* other_ = nullptr;
    QPushButton* import_ = nullptr;
    bool wasBusy_ = false;
    std::vector<QCoro::Task<>> running_;
};

}  // namespace orvanta
