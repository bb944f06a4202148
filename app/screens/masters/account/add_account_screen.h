#pragma once
// The account master screen: a new account, or the one `accountCode` names. It draws
// AddAccountState and turns typing and clicks into calls on it; the bill-wise breakdown, the
// uncleared cheques, the group sheets and the existing-accounts list are its dialogs.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "screens/masters/account/add_account_state.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace orvanta {

class AppBar;
class CustomRequiredField;
class DuplicateNameGuard;

class AddAccountScreen final : public QWidget {
    Q_OBJECT
  public:
    // Receives the saved name.
    using OnSaved = std::function<void(const QString& name)>;
    // The GSTIN verification: shows its dialog for `gstin` and gives the taxpayer found (with
    // the result dialog to show after the fills), or nothing when the user closed it. Set once
    // at start-up by the verification code; while none is set the Verify button is not shown.
    using GstinVerifier =
        std::function<QCoro::Task<std::optional<AddAccountState::VerifiedTaxpayer>>(QWidget* parent,
                                                                                    QString gstin)>;
    static void setGstinVerifier(GstinVerifier verifier);

    // `sources` the company's books, preferences and PIN-code look-up.
    AddAccountScreen(ItemBillSources sources, QString companyId, QString initialName = QString(),
                     OnSaved onSaved = {}, std::optional<QString> accountCode = std::nullopt,
                     QWidget* parent = nullptr);
    ~AddAccountScreen() override;

    const QString& companyId() const { return state_->companyId; }
    const QString& initialName() const { return initialName_; }
    const OnSaved& onSaved() const { return onSaved_; }
    const std::optional<QString>& accountCode() const { return state_->editAccountCode; }

    AddAccountState& state() { return *state_; }
    AppBar* appBar() const { return bar_; }
    // Resolves once the start-up load has finished.
    QCoro::Task<> loaded();

    QCoro::Task<> _saveAccount();
    QCoro::Task<> _showExistingAccountsSheet();
    QCoro::Task<> _openManageGroupsSheet();
    QCoro::Task<> _showOpeningBalanceBreakdownDialog();
    QCoro::Task<> _showBankBreakdownDialog();
    // Redraws every field from the state.
    void refresh();

  Q_SIGNALS:
    // The start-up load has finished (the form is usable, or the screen is closing).
    void loadFinished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class ScreenRef;
    struct Row {
        QWidget* box = nullptr;
        QLabel* error = nullptr;
    };
    QLineEdit* addLine(const char* name, const char* labelKey, int maxLength = 0);
    QWidget* fieldRow(QWidget* field, const char* name, const char* labelKey = nullptr);
    void buildForm();
    void retranslate();
    void refreshGroupList();
    void pickHighlightedGroup();
    void showFieldErrors(const QMap<QString, QString>& errors);
    // Scrolls to and focuses the first field in error, in page order.
    void focusFirstError(const QMap<QString, QString>& errors);
    QCoro::Task<> _startUp();
    QCoro::Task<> _showActionOptions(QVariantMap row);
    QCoro::Task<> _confirmDeleteAccount(QString code);
    QCoro::Task<> _openAddGroupSheet();
    QCoro::Task<> _verifyGstin();
    // Over `over` (the breakdown dialog it is asked from), so that it is modal over that one and
    // hands the focus back to it; over the screen when null.
    QCoro::Task<std::optional<OpeningBill>> _showAddSingleBillDialog(QPointer<QWidget> over);
    QCoro::Task<std::optional<UnclearedBankItem>> _showAddBankItemDialog(QPointer<QWidget> over);
    void notice(const QString& text, bool isError);
    void closeWith(bool result);

    std::unique_ptr<AddAccountState> state_;
    QString initialName_;
    OnSaved onSaved_;
    bool loaded_ = false;
    AppBar* bar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* banner_ = nullptr;
    CustomRequiredField* name_ = nullptr;
    DuplicateNameGuard* guard_ = nullptr;
    QLineEdit* group_ = nullptr;
    QListWidget* groupList_ = nullptr;
    QToolButton* manage_ = nullptr;
    QLineEdit* gstin_ = nullptr;
    QLabel* gstinNote_ = nullptr;
    QPushButton* verify_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* assetType_ = nullptr;
    QLabel* rateNote_ = nullptr;
    QPushButton* purchaseDate_ = nullptr;
    QLabel* halfRate_ = nullptr;
    QLabel* jobWorkPaid_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* pan_ = nullptr;
    QLabel* panNote_ = nullptr;
    QLabel* jobWorkerTds_ = nullptr;
    QCheckBox* transporter_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* pincode_ = nullptr;
    QLineEdit* city_ = nullptr;
    QLineEdit* stateField_ = nullptr;
    QCheckBox* msme_ = nullptr;
    QLineEdit* msmeNo_ = nullptr;
    QLineEdit* paymentTerms_ = nullptr;
    QLabel* paymentTermsLabel_ = nullptr;
    QLineEdit* opening_ = nullptr;
    QComboBox* side_ = nullptr;
    QLabel* fixedSide_ = nullptr;
    QPushButton* billRow_ = nullptr;
    QPushButton* bankRow_ = nullptr;
    QLineEdit* accountNo_ = nullptr;
    QLineEdit* ifsc_ = nullptr;
    QLineEdit* netBanking_ = nullptr;
    QLineEdit* branch_ = nullptr;
    QPushButton* save_ = nullptr;
    std::map<QString, Row> rows_;
    QTimer* longPress_ = nullptr;
    QTimer* groupLongPress_ = nullptr;
    bool refreshing_ = false;
    bool closing_ = false;
};

}  // namespace orvanta
