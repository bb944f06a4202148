/*
 * Shows what has changed in financial years, one modal dialog for each report. checkAndShow()
 * collects the reports from the database and hands them to showReports(), which opens a dialog,
 * waits for it to finish and only then goes on to the next. The dialog builds its contents once in
 * the constructor, from the report alone. Both functions are coroutines, so the event loop keeps
 * running while a dialog is open.
 */
#include "screens/desktop/years/closed_year_changes_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/desktop/years/closed_year_changes_texts.h"
#include "services/fy/fy_change_tracker.h"

namespace orvanta {

namespace {

// `style` is appended to the shared font size, so it has to be a run of plain declarations without
// a selector. The text can be selected with the mouse, for copying.
QLabel* cell(const QString& text, QWidget* parent, const QString& style = {}) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; ") + style);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("font-size: 14px; font-weight: bold; margin-top: 14px; "
                       "margin-bottom: 4px;"));
    return label;
}

}  // namespace

// The report is only read here and not kept. Each section is added only when the report has
// something for it, so no heading stands over an empty table.
ClosedYearChangesDialog::ClosedYearChangesDialog(const FyChangeReport& report, bool lastSession,
                                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("fyChangeDialog"));
    setModal(true);
    setWindowTitle(ClosedYearChangesTexts::title(report.fyStartYear));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(ClosedYearChangesTexts::title(report.fyStartYear), this);
    title->setObjectName(QStringLiteral("fyChangeTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    // Narrower than the scroll area's minimum of 640, which leaves 20 for the vertical bar. With
    // the width fixed and the horizontal bar off, long texts have to wrap.
    body->setFixedWidth(620);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* intro = new QLabel(AppStrings::of(lastSession ? QStringLiteral("fychg_intro_session")
                                                        : QStringLiteral("fychg_intro")),
                             body);
    intro->setWordWrap(true);
    column->addWidget(intro);

    if (report.closingRedone) {
        auto* box = new QLabel(
            AppStrings::of(QStringLiteral("fychg_regenerated")) + QLatin1Char('\n') +
                ClosedYearChangesTexts::netResult(report.fyStartYear, report.netProfitLoss),
            body);
        box->setObjectName(QStringLiteral("fyChangeRegenerated"));
        box->setWordWrap(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->setStyleSheet(
            QStringLiteral("font-size: 12px; background: #DCFCE7; border: 1px solid "
                           "#86EFAC; border-radius: 6px; padding: 8px; margin-top: 8px;"));
        column->addWidget(box);
    }
    if (!report.voucherChanges.empty()) {
        column->addWidget(heading(AppStrings::of(QStringLiteral("fychg_vouchers")), body));
        auto* grid = new QGridLayout();
        // The gaps come from the fixed widths of the first two columns and the left margin of the
        // amount instead.
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(3);
        int row = 0;
        for (const FyVoucherChange& change : report.voucherChanges) {
            QLabel* kind = cell(
                ClosedYearChangesTexts::kind(change.kind), body,
                QStringLiteral("font-weight: 600; color: %1;")
                    .arg(QColor::fromRgba(ClosedYearChangesTexts::kindColor(change.kind)).name()));
            kind->setFixedWidth(78);
            QLabel* date = cell(ClosedYearChangesTexts::date(change.date), body);
            date->setFixedWidth(76);
            QLabel* what = cell(ClosedYearChangesTexts::description(change.voucherType,
                                                                    change.voucherNo, change.party),
                                body);
            what->setWordWrap(true);
            QLabel* amount = cell(
                ClosedYearChangesTexts::voucherAmount(change.oldAmount, change.newAmount), body);
            amount->setObjectName(QStringLiteral("fyChangeAmount"));
            amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            amount->setContentsMargins(8, 0, 0, 0);
            grid->addWidget(kind, row, 0);
            grid->addWidget(date, row, 1);
            grid->addWidget(what, row, 2);
            grid->addWidget(amount, row, 3);
            ++row;
        }
        // The description takes the width the other columns leave, and wraps when a long party
        // name needs more.
        grid->setColumnStretch(2, 1);
        column->addLayout(grid);
    }
    if (!report.balanceChanges.empty()) {
        column->addWidget(heading(AppStrings::of(QStringLiteral("fychg_accounts")), body));
        auto* grid = new QGridLayout();
        grid->setVerticalSpacing(3);
        int row = 0;
        for (const FyBalanceChange& change : report.balanceChanges) {
            QLabel* name = cell(change.ledgerName, body);
            name->setWordWrap(true);
            QLabel* moved =
                cell(ClosedYearChangesTexts::balance(change.oldBalance) + QStringLiteral(" → ") +
                         ClosedYearChangesTexts::balance(change.newBalance),
                     body);
            moved->setObjectName(QStringLiteral("fyChangeBalance"));
            moved->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            moved->setContentsMargins(8, 0, 0, 0);
            grid->addWidget(name, row, 0);
            grid->addWidget(moved, row, 1);
            ++row;
        }
        // The account name takes the spare width, which keeps the balances at the right edge.
        grid->setColumnStretch(0, 1);
        column->addLayout(grid);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    scroll->setMinimumWidth(640);
    // Measured after all sections are in, since the hint comes from the layout. A body of 200
    // gives 204 and shows whole; one of 700 is held at 460 and scrolls.
    scroll->setMinimumHeight(qMin(body->sizeHint().height() + 4, 460));
    outer->addWidget(scroll, 1);

    ok_ = new QPushButton(AppStrings::of(QStringLiteral("ok")), this);
    // As the default button it also answers Enter.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(ok_, 0, Qt::AlignRight);
    ok_->setFocus(Qt::OtherFocusReason);
}

// The reports are taken by value, so that the coroutine owns them across its waits; a reference to
// the caller's vector could be gone by the second dialog.
QCoro::Task<> ClosedYearChangesDialog::showReports(QWidget* context,
                                                   std::vector<FyChangeReport> reports,
                                                   bool lastSession) {
    QPointer<QWidget> guard(context);
    for (const FyChangeReport& report : reports) {
        // Tested before each report, because the context may have been closed or hidden while the
        // previous dialog was open. The remaining reports are then dropped.
        if (!guard || !guard->isVisible()) co_return;
        // The context is the dialog's parent and takes it along when destroyed, hence the guarded
        // pointer and the test after the wait.
        QPointer<ClosedYearChangesDialog> dialog(
            new ClosedYearChangesDialog(report, lastSession, guard));
        // open() returns at once, unlike exec(), and the wait below suspends only this coroutine.
        dialog->open();
        dialog->okButton()->setFocus(Qt::OtherFocusReason);
        // `finished` comes for OK and for Esc alike, so either one leads on to the next report.
        co_await qCoro(dialog.data(), &QDialog::finished);
        if (dialog) dialog->deleteLater();
    }
}

// A failure while collecting is only logged: no dialog appears and the caller gets no exception
// from it. No reports means no dialog either. `context` needs no guard here, as nothing is awaited
// before showReports() makes its own.
QCoro::Task<> ClosedYearChangesDialog::checkAndShow(QWidget* context,
                                                    std::shared_ptr<SqliteDatabase> db,
                                                    QString companyId, int fyStartYear,
                                                    bool lastSession) {
    std::vector<FyChangeReport> reports;
    try {
        reports = FyChangeTracker::collect(*db, companyId, fyStartYear);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("ClosedYearChangesDialog error: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    if (reports.empty()) co_return;
    QCoro::Task<> show = showReports(context, std::move(reports), lastSession);
    co_await std::move(show);
}

}  // namespace orvanta
