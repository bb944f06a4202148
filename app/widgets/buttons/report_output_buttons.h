#pragma once
// The compact form of a report's output row: three icon buttons (print, save as PDF, export
// to Excel) with tooltips, for narrow places such as a title bar or the strip above a
// statement. Same effect as ReportOutputBar; without a routine every button is disabled.
// The icon and label given at construction are kept for the caller but change nothing shown.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <optional>

#include "widgets/bars/report_output_bar.h"

class QToolButton;

namespace orvanta {

class ReportOutputButtons final : public QWidget {
    Q_OBJECT
  public:
    using Action = ReportOutputBar::Action;

    ReportOutputButtons(Action action, std::optional<QColor> iconColor = std::nullopt,
                        QIcon icon = {}, QString label = {}, QWidget* parent = nullptr);

    void setAction(Action action);
    QToolButton* printButton() const { return print_; }
    QToolButton* pdfButton() const { return pdf_; }
    QToolButton* excelButton() const { return excel_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    Action action_;
    std::optional<QColor> iconColor_;
    QIcon icon_;
    QString label_;
    QToolButton* print_;
    QToolButton* pdf_;
    QToolButton* excel_;
};

}  // namespace orvanta
