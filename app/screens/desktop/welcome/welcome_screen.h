#pragma once
// The page of the route "/welcome": an app bar with the active company and its financial year,
// six tiles and the New Bill button over the maker's footer. Without an active company it gives
// way to the control panel, when it opens and whenever a page it opened closes.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

#include "screens/desktop/desktop_sources.h"
#include "screens/desktop/welcome/welcome_state.h"

class QLabel;
class QPushButton;

namespace orvanta {

class ElidedLabel;

class WelcomeScreen final : public QWidget {
    Q_OBJECT
  public:
    // The active company and its year from the preferences of `sources`; the year is made
    // active on its books.
    explicit WelcomeScreen(const DesktopSources& sources, QWidget* parent = nullptr);

    const WelcomeState& state() const { return state_; }
    // The six tiles in table order, then the New Bill button.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    QString shownName() const;
    QString shownYear() const;

    // Loads the active company again (see WelcomeState::load); without one the page is
    // replaced by "/control_panel" on its navigator.
    void reload();

  protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void retranslate();
    void showYear();
    static QCoro::Task<> open(QPointer<WelcomeScreen> self, QString route, bool withCompany);

    WelcomeState state_;
    WelcomeState::DatabaseSource database_;
    std::function<PreferenceStore&()> prefs_;
    std::vector<QPushButton*> buttons_;
    QLabel* title_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* year_ = nullptr;
};

}  // namespace orvanta
