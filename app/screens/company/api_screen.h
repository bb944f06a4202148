#pragma once
// The AI provider and key settings: the provider chosen from a list, its key typed or pasted into
// a hidden field, a link to the provider's key page, Save and Skip. Both close the page with the
// result true (Esc too, as Skip); Enter in the key field saves. It draws ApiScreenState.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include "screens/company/api_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
struct MakerContact;

class ApiScreen final : public QWidget {
    Q_OBJECT
  public:
    // `sources` give the preferences the provider's choice is kept in; `keyPages` where each
    // provider's keys are made; `maker` whose contacts the footer shows. Tests hand in their own
    // browser through `hooks`.
    ApiScreen(ItemBillSources sources, AiKeyPages keyPages, const MakerContact& maker,
              ApiScreenHooks hooks = {}, QWidget* parent = nullptr);

    const ApiScreenState& state() const { return state_; }
    QComboBox* providerList() const { return provider_; }
    QLineEdit* keyField() const { return key_; }
    QPushButton* saveButton() const { return save_; }

    // The buttons' actions, as a click runs them.
    QCoro::Task<> _saveConfiguration();
    void _pasteFromClipboard();
    QCoro::Task<> _openKeyPage();
    void _skip();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void build(const MakerContact& maker);
    QCoro::Task<> _loadSavedKey();
    void chooseProvider(int index);
    void showSaving();
    void retranslate();
    void leave(const QString& noticeKey, int tone);

    ApiScreenState state_;
    AppBar* bar_ = nullptr;
    QPushButton* skipTop_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* providerLabel_ = nullptr;
    QComboBox* provider_ = nullptr;
    QLabel* keyLabel_ = nullptr;
    QLineEdit* key_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* link_ = nullptr;
    QPushButton* save_ = nullptr;
    CircularProgressIndicator* saveProgress_ = nullptr;
    QPushButton* skipBottom_ = nullptr;
};

}  // namespace orvanta
