#pragma once
// The date or range bar of a report page: a column per date, each a heading over a field box
// that shows the date and opens the calendar, side by side or one under another. A column may
// hold another field (a group or a bank choice) beside the dates. Enter on a box, like a click,
// opens its calendar, bounded by the report's pickable dates; the chosen date goes to the
// report's state, and the focus comes back to the box.
#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace orvanta {

class ReportDateBar final : public QWidget {
    Q_OBJECT
  public:
    enum class Flow { sideBySide, stacked };
    using Read = std::function<QDate()>;
    using Choose = std::function<void(const QDate&)>;
    using Shown = std::function<QString(const QDate&)>;

    ReportDateBar(Flow flow, QWidget* parent);

    // Adds a date box named `objectName` under `heading` (settable later with setHeading); the
    // calendar is titled by the heading shown, opens on read()'s date and hands a chosen date
    // to choose.
    QPushButton* addDate(const QString& objectName, const QString& heading, Read read,
                         Choose choose);
    // Adds `field` (owned by the bar from here) under `heading` as the bar's next column.
    void addField(QWidget* field, const QString& heading);
    // The first and last dates the calendars offer.
    void setBounds(QDate first, QDate last);
    // How a box writes its date (dd/MM/yyyy unless set).
    void setShown(Shown shown);
    void setHeading(int column, const QString& text);
    // Writes each box's date afresh from its read().
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct DateBox {
        QPushButton* box;
        QLabel* heading;
        Read read;
        Choose choose;
    };
    QLabel* addColumn(QWidget* field, const QString& heading);
    QCoro::Task<> pick(size_t index);

    Flow flow_;
    QGridLayout* grid_;
    std::vector<QLabel*> headings_;
    std::vector<DateBox> dates_;
    QDate first_;
    QDate last_;
    Shown shown_;
};

}  // namespace orvanta
