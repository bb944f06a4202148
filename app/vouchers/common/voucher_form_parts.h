#pragma once
// Pieces the journal and contra screens build their pages from: a labelled input, the date as
// shown and its picker, and the page's full-width action button.
#include <qcoro/qcorotask.h>
#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace orvanta {

class CircularProgressIndicator;

namespace voucher_form {

// A label above `input`, in a box owned by `parent`. The label is returned in `label` when given.
QWidget* labelled(const QString& text, QWidget* input, QWidget* parent, QLabel** label = nullptr);
// The date as the voucher pages show it: dd-mm-yyyy.
QString shownDate(const QDate& date);
// The voucher date picker over `parent`: 1 January 2020 to 1 January 2035, or today + 5 years
// when later; nothing when it is dismissed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate current, QString title);
// The date picker over `parent` limited to first..last (the report screens' 2015-01-01 to
// 2035-01-01); nothing when it is dismissed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate current, QString title,
                                           QDate first, QDate last);

// The page's full-width button with its progress ring: navy to save, red to cancel.
class ActionButton final : public QWidget {
    Q_OBJECT
  public:
    explicit ActionButton(QWidget* parent = nullptr);
    // `cancel` draws the red cancel button with its icon; `busy` shows the ring and disables it.
    void present(const QString& text, bool cancel, bool enabled, bool busy);
    QPushButton* button() const { return button_; }
    bool busy() const;

  private:
    QPushButton* button_;
    CircularProgressIndicator* ring_;
};

}  // namespace voucher_form
}  // namespace orvanta
