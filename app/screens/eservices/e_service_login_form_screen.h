#pragma once
// The portal login form of one company: user ID, password (with its eye), the GSTIN and PAN of
// the company profile read-only for the GST portals, the mobile number, and Save. Its route ends
// with true after a save and with nothing when the user goes back (Esc or the back arrow).
#include <QtWidgets/QWidget>

#include <array>
#include <optional>

#include "screens/eservices/e_service_login_form_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {

class AppBar;

class EServiceLoginFormScreen final : public QWidget {
    Q_OBJECT
  public:
    EServiceLoginFormScreen(QString companyId, EServiceType type,
                            std::optional<EServiceCredential> existing, EServiceLoginStore store,
                            EServiceLoginFormState::PrefReader prefs, QWidget* parent = nullptr);
    ~EServiceLoginFormScreen() override;

    EServiceLoginFormState& state() { return state_; }
    QLineEdit* field(EServiceLoginFormState::Field f) const { return fields_[int(f)]; }
    QLabel* errorLabel(EServiceLoginFormState::Field f) const { return errors_[int(f)]; }
    QToolButton* eyeButton() const { return eye_; }
    QPushButton* saveButton() const { return save_; }

    // Checks, stores and closes the form with true; a failure leaves it open.
    QCoro::Task<> _save();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void retranslate();

    EServiceLoginFormState state_;
    AppBar* bar_ = nullptr;
    QLabel* intro_ = nullptr;
    std::array<QLineEdit*, 5> fields_{};
    std::array<QLabel*, 5> errors_{};
    QToolButton* eye_ = nullptr;
    QPushButton* save_ = nullptr;
    bool loadStarted_ = false;
};

}  // namespace orvanta
