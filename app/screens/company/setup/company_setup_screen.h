#pragma once
// The company set-up screen: creates a company's profile and edits it later. It reads its
// route argument itself as the company identifier; the form's values and rules live in
// CompanySetupState, and this widget only draws them and turns keys and clicks into its calls.
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <memory>

#include "screens/company/setup/company_setup_sources.h"
#include "screens/company/setup/company_setup_state.h"
#include "services/config/deployment_settings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class CircularProgressIndicator;
class CustomRequiredField;
class GstinVerifyRow;

class CompanySetupScreen final : public QWidget {
    Q_OBJECT
  public:
    // The state and the look-ups of the dialogs use `sources`; their common part is handed on to
    // the pages it opens (the bill series). A GSTIN is verified on the portal's search page
    // `gstPortal`; the footer shows the contacts of `maker`.
    CompanySetupScreen(CompanySetupSources sources, QUrl gstPortal, MakerContact maker,
                       QVariant routeArgument,
                       QWidget* parent = nullptr);
    ~CompanySetupScreen() override;

    const QVariant& routeArgument() const { return routeArgument_; }
    const ItemBillSources& sources() const { return sources_.common; }
    CompanySetupState& state() { return *state_; }

    // For tests and pictures: the fields by their role.
    QLineEdit* nameField() const;
    QLineEdit* tanField() const { return tan_; }
    QLineEdit* pincodeField() const { return pincode_; }
    QLineEdit* openingField() const { return opening_; }
    QWidget* primaryBankCard() const;

    // The signatory dialog, shown without waiting (the prompt opens it after the current frame).
    // When it closes the keys go to `focusAfter` if given (the prompt gives the field after the
    // PAN, so that typing goes on where it would have without the prompt).
    void _showProprietorDialog(QWidget* focusAfter = nullptr);
    // The add-account dialog, shown without waiting.
    void _showAddBankAccountDialog();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Dialogs;

    void build();
    void refresh();
    void rebuildExtraBanks();
    void save();
    // After a refused save: the first field in error is scrolled to and takes the focus.
    void focusFirstError();
    void askDefault(const QString& code, const QString& name);

    QUrl gstPortal_;
    QVariant routeArgument_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<CompanySetupState> state_;
    CompanySetupSources sources_;
    MakerContact maker_;

    GstinVerifyRow* gstinRow_ = nullptr;
    QLineEdit* gstin_ = nullptr;
    QLabel* gstinHelp_ = nullptr;
    CustomRequiredField* name_ = nullptr;
    QToolButton* signatory_ = nullptr;
    QToolButton* logo_ = nullptr;
    QLineEdit* pan_ = nullptr;
    QLabel* panHelp_ = nullptr;
    QLineEdit* tan_ = nullptr;
    QLabel* tanHelp_ = nullptr;
    QToolButton* tanEdit_ = nullptr;
    QWidget* cinBox_ = nullptr;
    QLineEdit* cin_ = nullptr;
    CustomRequiredField* street_ = nullptr;
    QLineEdit* pincode_ = nullptr;
    CircularProgressIndicator* pinRing_ = nullptr;
    QLineEdit* area_ = nullptr;
    QLineEdit* district_ = nullptr;
    QLineEdit* stateField_ = nullptr;
    QLineEdit* msme_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* emailCaption_ = nullptr;
    QPushButton* link_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QMap<QString, QLabel*> errors_;

    QFrame* primaryCard_ = nullptr;
    QLabel* defaultBadge_ = nullptr;
    QLineEdit* ifsc_ = nullptr;
    CircularProgressIndicator* ifscRing_ = nullptr;
    QLineEdit* bankName_ = nullptr;
    QLineEdit* accountNo_ = nullptr;
    QLineEdit* branch_ = nullptr;
    QLineEdit* opening_ = nullptr;
    QComboBox* side_ = nullptr;
    QWidget* extraBox_ = nullptr;
    QVBoxLayout* extraLayout_ = nullptr;
    int shownExtraCount_ = -1;

    QPlainTextEdit* terms_ = nullptr;
    QComboBox* year_ = nullptr;
    QLabel* yearNote_ = nullptr;
    QPushButton* seriesButton_ = nullptr;
    QCheckBox* addSeries_ = nullptr;
    QCheckBox* importData_ = nullptr;
    QPushButton* save_ = nullptr;

    QPointer<QWidget> pressed_;  // the bank card under a held mouse button
    QTimer* longPress_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace orvanta
