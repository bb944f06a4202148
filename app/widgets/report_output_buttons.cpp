#include "report_output_buttons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"

namespace orvanta {

namespace {

// The style's icon painted over in one colour, keeping its shape (alpha).
QIcon tintedOutputIcon(const QIcon& icon, const std::optional<QColor>& color) {
    if (!color) return icon;
    QIcon tinted;
    for (const int side : {16, 20, 24, 32}) {
        QPixmap pixmap = icon.pixmap(side, side);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *color);
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}

}  // namespace

ReportOutputButtons::ReportOutputButtons(Action action, std::optional<QColor> iconColor, QIcon icon,
                                         QString label, QWidget* parent)
    : QWidget(parent),
      action_(std::move(action)),
      iconColor_(std::move(iconColor)),
      icon_(std::move(icon)),
      label_(std::move(label)) {
    setObjectName(QStringLiteral("reportOutputButtons"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const auto button = [this, row](const char* name, QStyle::StandardPixmap pixmap) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(tintedOutputIcon(style()->standardIcon(pixmap), iconColor_));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(b);
        return b;
    };
    print_ = button("reportOutputPrint", QStyle::SP_FileDialogDetailedView);
    pdf_ = button("reportOutputPdf", QStyle::SP_FileIcon);
    excel_ = button("reportOutputExcel", QStyle::SP_FileDialogListView);
    connect(print_, &QToolButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::print, action_); });
    connect(pdf_, &QToolButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::pdf, action_); });
    connect(excel_, &QToolButton::clicked, this,
            [this] { runReportActionAs(ReportOutput::excel, action_); });
    setAction(action_);
    retranslate();
}

void ReportOutputButtons::setAction(Action action) {
    action_ = std::move(action);
    for (QToolButton* b : {print_, pdf_, excel_}) b->setEnabled(static_cast<bool>(action_));
}

void ReportOutputButtons::retranslate() {
    print_->setToolTip(uiText("rpt_out_print"));
    pdf_->setToolTip(uiText("rpt_out_pdf"));
    excel_->setToolTip(uiText("rpt_out_excel"));
    // The tooltip doubles as the accessible name: an icon button has no text of its own.
    print_->setAccessibleName(print_->toolTip());
    pdf_->setAccessibleName(pdf_->toolTip());
    excel_->setAccessibleName(excel_->toolTip());
}

void ReportOutputButtons::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
