#pragma once
// The keyboard-driven company picker: a searchable table of the companies with one highlighted
// row. The arrow and page keys move the highlight while typing goes into the search field;
// Enter, a double click or Select hands the highlighted company to the caller, which decides
// what happens to it.
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "screens/desktop/companies/desktop_company_list_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace orvanta {

class DesktopCompanyListPage final : public QWidget {
    Q_OBJECT
  public:
    using OnSelect = std::function<void(const DesktopCompanyRow&)>;

    // `subtitle` shows between "( " and " )" under the title.
    DesktopCompanyListPage(std::vector<DesktopCompanyRow> rows, const QString& subtitle,
                           OnSelect onSelect, QWidget* parent = nullptr);

    // The caller rebuilds with new rows or a new loading flag; search and highlight stay.
    void setRows(std::vector<DesktopCompanyRow> rows);
    void setLoading(bool loading);

    const DesktopCompanyListState& state() const { return state_; }
    QLineEdit* searchField() const { return search_; }
    QScrollArea* table() const { return scroll_; }
    QLabel* emptyLabel() const { return empty_; }
    QLabel* recordLabel() const { return record_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* quitButton() const { return quit_; }

    // Moves the highlight as the keys do and scrolls it into view.
    void move(int step);
    // Hands the highlighted company to the caller (nothing when no row matches).
    void select();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    friend class CompanyTableBody;
    void refresh();
    void ensureVisible();

    DesktopCompanyListState state_;
    OnSelect onSelect_;
    bool loading_ = false;
    QLineEdit* search_;
    QStackedWidget* bodyStack_;
    QScrollArea* scroll_;
    QWidget* body_;
    QLabel* empty_;
    QWidget* progress_;
    QLabel* record_;
    QPushButton* select_;
    QPushButton* quit_;
};

}  // namespace orvanta
