#pragma once
// The page every report screen stands on: its title bar, the body on the page's ground (a
// column that scrolls, or one as tall as the page whose own list or table scrolls), and the
// parts a report takes from here — the date or range bar, the View button with its progress
// ring (the loading state), the note shown while nothing is loaded (the empty state), the
// output bar and the brand footer. The page closes on Esc, clicks View on Enter,
// writes its texts again on a language change (retranslate()) and, opened in a navigator,
// gives the focus to its first control (firstFocus()). A screen derives from it, adds its own
// parts to column() in order, and calls these helpers where its parts stand.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

#include "navigation/app_bar.h"
#include "reports/report_date_bar.h"
#include "widgets/bars/app_screen.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;

namespace orvanta {

class CircularProgressIndicator;
struct MakerContact;
class ReportOutputBar;

class ReportPage : public QWidget {
    Q_OBJECT
  public:
    // The page's View button (null until added).
    QPushButton* viewButton() const { return view_; }
    // The page's output bar (null until added).
    ReportOutputBar* outputBar() const { return output_; }

  protected:
    // How the body stands below the title bar.
    enum class Body {
        scrolls,  // a column with the reports' margins that scrolls as a whole
        fills,    // a column without margins as tall as the page: a part of it scrolls itself
    };

    // A page named `objectName` under the title of `titleKey` with the `leading` mark at the
    // title's left; `spacing` between its parts.
    ReportPage(const QString& objectName, const QString& titleKey, AppScreen screen,
               QWidget* parent, int spacing = 12,
               AppBar::Leading leading = AppBar::Leading::logo, Body body = Body::scrolls);
    // A page that draws a title bar of its own and puts it on top of outerColumn().
    ReportPage(const QString& objectName, QWidget* parent, Body body, int spacing = 0);

    // The page's title bar (null on a page that draws its own).
    AppBar* appBar() const { return bar_; }
    // The page's own column: the title bar, then the body (a part may stand between).
    QVBoxLayout* outerColumn() const { return outer_; }
    // The body's scroll area (null on a page whose body fills it).
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* body() const { return body_; }
    QVBoxLayout* column() const { return column_; }

    // Adds a date or range bar to the column; its calendars offer first..last.
    ReportDateBar* addDateBar(QDate first, QDate last,
                              ReportDateBar::Flow flow = ReportDateBar::Flow::sideBySide);
    // Adds a range bar over `state`: its boxes, named `fromName` and `toName` under their
    // headings, show state.fromDate() and state.toDate() and hand a chosen date to
    // setFromDate() and setToDate(); its calendars offer State's first..last pickable dates.
    template <class State>
    ReportDateBar* addRangeBar(State& state, const QString& fromName, const QString& fromHeading,
                               const QString& toName, const QString& toHeading,
                               ReportDateBar::Flow flow = ReportDateBar::Flow::sideBySide) {
        ReportDateBar* bar = addDateBar(State::firstPickableDate(), State::lastPickableDate(), flow);
        bar->addDate(
            fromName, fromHeading, [&state] { return state.fromDate(); },
            [&state](const QDate& d) { state.setFromDate(d); });
        bar->addDate(
            toName, toHeading, [&state] { return state.toDate(); },
            [&state](const QDate& d) { state.setToDate(d); });
        return bar;
    }
    // Adds the View button (navy, grey while disabled) and the progress ring below it.
    QPushButton* addViewButton(const QString& objectName, std::function<void()> view);
    // Adds the progress ring alone (a page whose own buttons start its work), hidden.
    CircularProgressIndicator* addProgress();
    // Adds the empty state: a grey centred note, shown by the screen while nothing is loaded.
    QLabel* addEmptyNote(const QString& objectName);
    // Adds the output bar, its print button labelled by `printKey`, hidden until shown.
    ReportOutputBar* addOutputBar(std::function<QCoro::Task<>()> print, const char* printKey);
    // Closes the column: the stretch (on a body that scrolls), then the brand footer with the
    // contacts of `maker`.
    void addFooter(const MakerContact& maker);
    // Gives `table` (already in the column) the room the page has: it is as tall as the page's
    // view, the page scrolls to show it whole while it has the keys, so its current row is
    // always in sight, and Home and End go to its first and last row.
    // REQUIRES: a body that scrolls.
    void fitTableToPage(QTableView* table);

    // Draws the loading state: the ring shown and View disabled while `loading`, View enabled
    // as `canView` after it. View holding the focus when disabled leaves it on the page (a
    // disabled button's focus would pass out of the page) and gets it back once loaded.
    void showLoading(bool loading, bool canView);
    void showLoading(bool loading) { showLoading(loading, !loading); }
    // Posts the state's notice in the red bar once, when it changes to another text.
    void postNotice(const QString& notice);
    // Posts `message` in the red bar.
    void postError(const QString& message);

    // Enter or Return without modifiers pressed on a push button `watched`: clicks it when it is
    // enabled and answers true (the key is used up, also on a disabled one); false otherwise.
    static bool clickOnEnter(QObject* watched, QEvent* event);

    // Writes the page's own texts in the current language; called on each language change.
    virtual void retranslate() {}
    // What takes the focus when the page is opened in a navigator (View by default).
    virtual QWidget* firstFocus() const;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Lays out the bar (when there is one) above the body.
    void frame(const QString& objectName, Body body, int spacing);
    void fitTableHeights();
    void showTableWhole(QTableView* table);
    static bool moveToEndRow(QTableView* table, QKeyEvent* key);

    AppBar* bar_ = nullptr;
    QVBoxLayout* outer_;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_;
    QVBoxLayout* column_;
    QPushButton* view_ = nullptr;
    CircularProgressIndicator* progress_ = nullptr;
    ReportOutputBar* output_ = nullptr;
    const char* printKey_ = nullptr;
    std::vector<QTableView*> fitted_;
    QString lastNotice_;
    bool viewRefocus_ = false;
};

}  // namespace orvanta
