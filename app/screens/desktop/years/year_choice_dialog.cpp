/*
 * Builds a dialog with one button per year and lets a coroutine wait for the answer. The
 * constructor lays out the options of a YearChoices; a click stores its year in chosen_ and
 * accepts the dialog. ask() resumes on finished, reads chosen_ back and disposes of the dialog.
 * Leaving without a click keeps chosen_ empty, which reaches the caller as nullopt.
 */
#include "screens/desktop/years/year_choice_dialog.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"

namespace orvanta {

YearChoiceDialog::YearChoiceDialog(const QString& companyName,
                                   const YearChoices& choices, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("changeFyDialog"));
    setWindowTitle(AppStrings::of(QStringLiteral("dsk_help_change_fy")));
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(AppStrings::of(QStringLiteral("dsk_help_change_fy")), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(heading);
    auto* name = new QLabel(companyName, this);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(name);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    auto addOption = [&](int year, const QString& subtitle, bool current) {
        QString text = QStringLiteral("\U0001F4C5  ") + YearChoices::label(year);
        if (!subtitle.isEmpty()) text += QStringLiteral("\n") + subtitle;
        auto* button = new QPushButton(text, list);
        button->setCheckable(true);
        button->setChecked(current);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        // The year is captured by value because the click comes long after addOption has returned.
        // It is stored before accept(), which emits the finished signal ask() waits for.
        connect(button, &QPushButton::clicked, this, [this, year]() {
            chosen_ = year;
            accept();
        });
        rows->addWidget(button);
        options_.emplace_back(year, button);
        // Lets the keyboard start from the current year.
        if (current) button->setFocus();
    };
    // YearChoices::of() makes this year one later than the newest in the list, so putting it first
    // keeps the order newest first.
    if (choices.newYear)
        addOption(*choices.newYear,
                  AppStrings::template_(QStringLiteral("cp_switch_new_fy_template"),
                                        {{QStringLiteral("range"),
                                          YearChoices::label(*choices.newYear)}}),
                  false);
    for (int year : choices.years) {
        // A year after the current one gets no subtitle: with 2024 current, a stored 2025 shows
        // its label alone.
        const QString subtitle =
            year == choices.current  ? AppStrings::of(QStringLiteral("dsk_fy_current"))
            : year < choices.current ? AppStrings::of(QStringLiteral("cp_switch_older_fy"))
                                     : QString();
        addOption(year, subtitle, year == choices.current);
    }
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* close = new QPushButton(AppStrings::of(QStringLiteral("close")), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
}

QCoro::Task<std::optional<int>> YearChoiceDialog::ask(QWidget* context, QString companyName,
                                                      YearChoices choices) {
    QPointer<YearChoiceDialog> dialog(new YearChoiceDialog(companyName, choices, context));
    // The dialog must survive its closing, because chosen() is read from it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog is a child of context and dies with it; the QPointer is then null and there is no
    // answer to read.
    if (!dialog) co_return std::nullopt;
    const std::optional<int> chosen = dialog->chosen();
    // Deferred, since this may still be running inside the dialog's own finished signal.
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace orvanta
