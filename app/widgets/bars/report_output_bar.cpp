/*
 * Builds three buttons that run one shared routine, each under its own output kind. A click goes
 * through runReportActionAs, which has ReportOutputScope::run call the routine with that kind.
 * setAction both stores the routine and decides whether the buttons can be pressed, and
 * retranslate fills in the texts at construction and at each language change.
 */
#include "report_output_bar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "language/app_strings.h"
#include "documents/report_output.h"
#include "widgets/icons/style_icon.h"

namespace orvanta {

void runReportActionAs(ReportOutput kind, const std::function<QCoro::Task<>()>& action) {
    if (!action) return;
    std::function<QCoro::Task<>()> call = action;
    QCoro::Task<> run =
        ReportOutputScope::run(kind, [&call](ReportOutputScope::Carry) { return call(); });
    (void)run;
}

ReportOutputBar::ReportOutputBar(Action action, QString printLabel, QWidget* parent)
    : QWidget(parent), action_(std::move(action)), printLabel_(std::move(printLabel)) {
    setObjectName(QStringLiteral("reportOutputBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Makes a button without text, which retranslate sets later; the equal stretch of 1 shares the
    // row's width among the three.
    const auto button = [this, row](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(styleIcon(this, icon), QString(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b, 1);
        return b;
    };
    print_ = button("reportOutputPrint", QStyle::SP_FileDialogDetailedView);
    pdf_ = button("reportOutputPdf", QStyle::SP_FileIcon);
    excel_ = button("reportOutputExcel", QStyle::SP_FileDialogListView);
    // Each click reads action_ afresh, so a routine changed by setAction needs no new connection.
    connect(print_, &QPushButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::print, action_); });
    connect(pdf_, &QPushButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::pdf, action_); });
    connect(excel_, &QPushButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::excel, action_); });
    // Stores the same routine again for the sake of enabling or disabling the buttons, which must
    // exist by now.
    setAction(action_);
    retranslate();
}

void ReportOutputBar::setAction(Action action) {
    action_ = std::move(action);
    for (QPushButton* b : {print_, pdf_, excel_}) b->setEnabled(static_cast<bool>(action_));
}

void ReportOutputBar::setPrintLabel(const QString& label) {
    // Kept because retranslate writes it back; on a language change the caller has to hand over
    // the new wording.
    printLabel_ = label;
    print_->setText(printLabel_);
}

void ReportOutputBar::retranslate() {
    print_->setText(printLabel_);
    pdf_->setText(uiText("rpt_out_pdf"));
    excel_->setText(uiText("rpt_out_excel"));
}

void ReportOutputBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
