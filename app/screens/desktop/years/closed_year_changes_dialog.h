#pragma once
// The changes made in closed years: one modal dialog per changed year, older years first, each
// opening after the one before was closed. The tracker forgets what it reported, so the same
// changes are shown once.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QDialog>

#include <memory>
#include <vector>

#include "services/fy/fy_change_report.h"

class QPushButton;

namespace orvanta {

class SqliteDatabase;

class ClosedYearChangesDialog final : public QDialog {
    Q_OBJECT
  public:
    // `lastSession`: the changes were made while the company was last open.
    ClosedYearChangesDialog(const FyChangeReport& report, bool lastSession,
                            QWidget* parent = nullptr);

    QPushButton* okButton() const { return ok_; }

    // Collects the changes of every closed year before `fyStartYear` and shows them. A failure of
    // the tracker goes to the debug output ("ClosedYearChangesDialog error: ") and shows nothing,
    // so the caller goes on with the change of year.
    static QCoro::Task<> checkAndShow(QWidget* context, std::shared_ptr<SqliteDatabase> db,
                                      QString companyId, int fyStartYear, bool lastSession = false);
    // Shows the reports in turn over `context`; stops when the context is gone or hidden.
    static QCoro::Task<> showReports(QWidget* context, std::vector<FyChangeReport> reports,
                                     bool lastSession);

  private:
    QPushButton* ok_;
};

}  // namespace orvanta
