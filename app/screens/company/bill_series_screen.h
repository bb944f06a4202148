#pragma once
// The bill series of a company: the list (the company itself first, then each further trade
// name) and the form that adds, edits and deletes one.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include <map>
#include <optional>

#include "screens/company/bill_series_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class BillSeriesScreen final : public QWidget {
    Q_OBJECT
  public:
    // `sources` the company's preferences and books.
    BillSeriesScreen(ItemBillSources sources, QString companyId, bool openNew,
                     QWidget* parent = nullptr);

    const BillSeriesListState& state() const { return state_; }
    QPushButton* addButton() const { return add_; }
    // Opens the form for `series`, or for a new one when none is given, and waits until it
    // closes; the list is read again then.
    QCoro::Task<> _edit(std::optional<BillSeries> series = std::nullopt);

  private:
    void _load();
    void rebuildList();

    BillSeriesListState state_;
    bool openNew_;
    bool firstLoad_ = true;
    QVBoxLayout* cards_ = nullptr;
    QLabel* companyCard_ = nullptr;
    QPushButton* add_ = nullptr;
};

class _BillSeriesForm final : public QWidget {
    Q_OBJECT
  public:
    _BillSeriesForm(ItemBillSources sources, QString companyId, BillSeries series, bool isNew,
                    QStringList reservedNames, QWidget* parent = nullptr);

    const BillSeriesFormState& state() const { return state_; }
    QLineEdit* field(const QString& key) const;
    QToolButton* deleteButton() const { return delete_; }

    void _loadCompany();
    QCoro::Task<> _pickLogo();
    void _save();
    QCoro::Task<> _delete();

  private:
    void showLogo();
    void showError(const BillSeriesFormState::Result& result);

    BillSeriesFormState state_;
    std::map<QString, QLineEdit*> fields_;
    QPlainTextEdit* terms_ = nullptr;
    QLabel* legal_ = nullptr;
    QPushButton* logo_ = nullptr;
    QCheckBox* jobWorker_ = nullptr;
    QRadioButton* same_ = nullptr;
    QRadioButton* own_ = nullptr;
    QWidget* numbering_ = nullptr;
    QLabel* usedNote_ = nullptr;
    QToolButton* delete_ = nullptr;
};

}  // namespace orvanta
