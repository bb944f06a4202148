#pragma once
// The three wide buttons under a report's result: print (with the caller's label), save as
// PDF, export to Excel. Each runs the report's print routine with its own output kind in
// force (ReportOutputScope); without a routine every button is disabled.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "documents/report_output.h"

class QPushButton;

namespace orvanta {

// Starts `action` with `kind` as the ambient output kind; the run goes on by itself and its
// result is not awaited. Nothing happens without an action.
void runReportActionAs(ReportOutput kind, const std::function<QCoro::Task<>()>& action);

class ReportOutputBar final : public QWidget {
    Q_OBJECT
  public:
    using Action = std::function<QCoro::Task<>()>;

    ReportOutputBar(Action action, QString printLabel, QWidget* parent = nullptr);

    void setAction(Action action);
    // The print button's text (the caller's, in the current language).
    void setPrintLabel(const QString& label);
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* excelButton() const { return excel_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    Action action_;
    QString printLabel_;
    QPushButton* print_;
    QPushButton* pdf_;
    QPushButton* excel_;
};

}  // namespace orvanta
