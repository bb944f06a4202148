#pragma once
// The cheque formats of the company's bank ledgers: each row shows its format or that it has
// none, and adds one (bank picker first), opens the format editor, or deletes one after a
// confirmation. Keys: Up/Down move, Enter configures or adds, Delete deletes.
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "screens/cheques/cheque_printing_state.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace orvanta {

class PreferenceStore;

class ChequePrintingScreen final : public QWidget {
    Q_OBJECT
  public:
    // The format editors it opens read the firm name from `prefs`.
    ChequePrintingScreen(std::function<PreferenceStore&()> prefs, QString companyId,
                         QWidget* parent = nullptr);

    const QString& companyId() const { return state_.companyId(); }
    const ChequePrintingState& state() const { return state_; }
    QListWidget* list() const { return list_; }

    // Configure (a stored format) or Add Format (the picker first) on the row; the list loads
    // again when the editor closes.
    QCoro::Task<> _configure(int row);
    // The confirmation, then the delete; the list loads again.
    QCoro::Task<> _delete(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void _load();
    void rebuild();
    // Keeps a started action alive until it ends.
    void keep(QCoro::Task<> task);

    std::function<PreferenceStore&()> prefs_;
    ChequePrintingState state_;
    std::vector<QCoro::Task<>> running_;
    QLabel* note_ = nullptr;
    QLabel* empty_ = nullptr;
    QListWidget* list_ = nullptr;
};

// "Select Bank": a search field over the fifteen banks, and a new bank by its typed name.
class BankPickerDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit BankPickerDialog(QWidget* parent = nullptr);
    const BankPickerState& state() const { return state_; }
    QLineEdit* search() const { return search_; }
    QListWidget* list() const { return list_; }
    // The bank chosen when the dialog was accepted.
    const std::optional<QString>& chosen() const { return chosen_; }

    // Opens the picker over `context`; the chosen or typed bank, or nothing when cancelled.
    static QCoro::Task<std::optional<QString>> pick(QWidget* context);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refill();
    void take(int index);

    BankPickerState state_;
    QLineEdit* search_;
    QListWidget* list_;
    std::optional<QString> chosen_;
};

}  // namespace orvanta
