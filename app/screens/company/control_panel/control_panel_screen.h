#pragma once
// The control panel: the companies of this computer, to open, add, edit and delete, their years
// to close or delete, and the drive backup of the active one. Built as the card layout when no
// view is given (the "/control_panel" route), else as one of the desktop shell's views.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "screens/company/control_panel/control_panel_desktop_view.h"
#include "screens/company/control_panel/control_panel_state.h"
#include "services/config/deployment_settings.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class DesktopCompanyListPage;

class ControlPanelScreen final : public QWidget, public ControlPanelHost {
    Q_OBJECT
  public:
    // No view: the card layout. The rows load as the screen is made, from `sources`; the cards'
    // footer shows the contacts of `maker`.
    ControlPanelScreen(ControlPanelSources sources, MakerContact maker,
                       std::optional<ControlPanelDesktopView> desktopView = std::nullopt,
                       QWidget* parent = nullptr);
    ~ControlPanelScreen() override;

    std::optional<ControlPanelDesktopView> desktopView() const { return desktopView_; }
    static QString viewName(std::optional<ControlPanelDesktopView> view);
    // The view a viewName() names; none (the card layout) for any other text.
    static std::optional<ControlPanelDesktopView> viewNamed(const QString& name);
    // The identifier of the next new company (CompanyDataStore::nextCompanyId).
    // RAISES DataError when the data root cannot be read.
    static QString nextCompanyId();

    ControlPanelState& state() const { return *state_; }
    // The desktop list of the three list views; null otherwise.
    DesktopCompanyListPage* listPage() const { return list_; }
    // The card layout's cards, in order (add, select, edit, delete, profile, backup).
    const std::vector<QPushButton*>& menuCards() const { return cards_; }

    // The card layout's actions.
    void onSelectCompany();
    void onEditCompany();
    void onDeleteCompany();
    void showBackupSheet();

    // ControlPanelHost.
    bool isMounted() const override;
    void notice(const QString& text, PanelTone tone) override;
    void changed() override;
    QCoro::Task<bool> confirmUser(QString companyId, QString reason) override;
    QCoro::Task<> showChangeReport(std::shared_ptr<SqliteDatabase> db, QString companyId,
                                   int startYear) override;
    QCoro::Task<> showClosingSummary(FyClosingResult result) override;
    QCoro::Task<std::optional<FyAnswer>> chooseOpenYear(QString name, OpenFyChoice choice) override;
    std::shared_ptr<PanelShellLink> shell() override;
    void pushWelcome() override;
    QCoro::Task<> openSetup(QString companyId) override;
    QCoro::Task<std::optional<DeleteKind>> askDeleteKind(QString name) override;
    QCoro::Task<> showConfirmDelete(QString companyId, QString name) override;
    QCoro::Task<bool> askDeleteFromThisComputer(bool shared) override;
    QCoro::Task<std::optional<int>> askSingleYear(SingleYearQuestion question) override;
    QCoro::Task<> showMessage(QString text) override;
    QCoro::Task<> showLinkFailed(QString reason) override;

  protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void rebuild();
    void buildCards(QVBoxLayout* column);
    void buildDesktop(QVBoxLayout* column);
    QWidget* buildBackupCard(QWidget* parent);
    void refreshBackupCards();
    void onListSelect(const QString& companyId);
    // A dialog listing one card per company; `pick` gets the chosen identifier.
    void showCompanyChooser(const char* objectName, const QString& title, bool red,
                            const std::function<void(const QString&)>& pick);
    void showSelectCompanyDialog();

    std::optional<ControlPanelDesktopView> desktopView_;
    MakerContact maker_;
    CompanyBooks* books_;  // the company's password is checked on these
    std::shared_ptr<ControlPanelState> state_;
    QWidget* content_ = nullptr;
    DesktopCompanyListPage* list_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* progressLine_ = nullptr;  // what a running year tool is doing
    std::vector<QPushButton*> cards_;
    // Every backup card shown (the page's and an open sheet's), redrawn on each change.
    std::vector<QPointer<QWidget>> backupCards_;
};

}  // namespace orvanta
