/*
 * Lists the ledger lines behind one profit and loss heading and opens the page that belongs to a
 * chosen line. The constructor builds the total strip and the list, then fill writes one entry per
 * line of the state, in the state's order. That order matters because a click or Enter passes the
 * row number to _openItem, which uses it as the line number when asking the state for a target.
 */
#include "reports/profitloss/pl_group_drill_down_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_view_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "utils/report_format.h"

namespace orvanta {

// The base class is initialised before state_, so heading.title is read before the heading is
// moved away.
PlGroupDrillDownScreen::PlGroupDrillDownScreen(ReportSources sources, QString companyId,
                                               PLHeading heading, QString fromDate, QString toDate,
                                               QWidget* parent)
    // The heading's title is fixed English; as a key it finds no text and shows as given.
    : ReportPage(QStringLiteral("plGroupDrillDownScreen"), heading.title, AppScreen::reports,
                 parent, 0, AppBar::Leading::backArrow, Body::fills),
      sources_(std::move(sources)),
      state_(std::move(companyId), std::move(heading), std::move(fromDate), std::move(toDate)) {
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* column = this->column();
    total_ = new QLabel(state_.totalText(), body());
    total_->setObjectName(QStringLiteral("plDrillTotal"));
    total_->setStyleSheet(
        QStringLiteral("background: #E5E7EB; font-weight: 700; padding: 10px 16px;"));
    column->addWidget(total_);
    list_ = new QListWidget(body());
    list_->setObjectName(QStringLiteral("plDrillList"));
    list_->setStyleSheet(QStringLiteral(
        "QListWidget { border: none; background: white; } QListWidget::item { border-bottom: 1px "
        "solid #E5E7EB; } QListWidget::item:selected { background: #DBEAFE; }"));
    // Lets eventFilter see key presses before the list handles them, which is how Enter opens an
    // entry.
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { _openItem(list_->row(item)); });
    column->addWidget(list_, 1);
    fill();
}

void PlGroupDrillDownScreen::fill() {
    // Read before clear, which drops the current row. On the first fill it is -1, so the choice at
    // the end falls to row 0; on a language change the same row is selected again.
    const int current = list_->currentRow();
    list_->clear();
    const auto& lines = state_.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const PLLineItem& line = lines[i];
        auto* entry = new QWidget(list_);
        auto* rows = new QVBoxLayout(entry);
        rows->setContentsMargins(16, 8, 16, 8);
        rows->setSpacing(2);
        auto* top = new QHBoxLayout();
        auto* name = new QLabel(line.nameEn, entry);
        top->addWidget(name, 1);
        auto* amount = new QLabel(ReportFormat::formatIndianAmount(line.amount), entry);
        amount->setObjectName(QStringLiteral("plDrillAmount"));
        amount->setStyleSheet(QStringLiteral("font-weight: 600;"));
        top->addWidget(amount);
        rows->addLayout(top);
        if (line.isDepreciation) {
            auto* note = new QLabel(uiText("pl_opens_depreciation_schedule"), entry);
            note->setObjectName(QStringLiteral("plDrillNote"));
            note->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
            rows->addWidget(note);
        }
        // Constructing the item with the list as parent appends it, so row i stands for line i.
        // Skipping or sorting entries here would make _openItem open the wrong line.
        auto* item = new QListWidgetItem(list_);
        // The labels draw the entry and the item has no text of its own, so the name is given
        // separately for screen readers.
        item->setData(Qt::AccessibleTextRole, line.nameEn);
        // Measured only after the labels are in the layout, so an entry with the depreciation note
        // gets the height for its second line.
        item->setSizeHint(entry->sizeHint());
        list_->setItemWidget(item, entry);
    }
    if (list_->count() > 0) list_->setCurrentRow(current >= 0 && current < list_->count() ? current : 0);
}

void PlGroupDrillDownScreen::_openItem(int line) {
    const std::optional<PlDrillTarget> target = state_.targetOf(line);
    NavigatorStack* nav = NavigatorStack::of(this);
    // A line without a target, or a page outside a navigator stack, opens nothing.
    if (!target || !nav) return;
    // The schedule needs just the company, whereas a ledger is opened with its account and the
    // period of this page.
    if (target->kind == PlDrillTarget::Kind::depreciationSchedule) {
        nav->push(new DepreciationScheduleScreen(sources_, target->companyId));
        return;
    }
    nav->push(new LedgerViewScreen(sources_, target->companyId, target->accountCode,
                                   target->accountName, target->fromDate, target->toDate, false));
}

bool PlGroupDrillDownScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            _openItem(list_->currentRow());
            // The key counts as handled here, so the list does not process it again; Up, Down and
            // the other keys pass through.
            return true;
        }
    }
    return ReportPage::eventFilter(watched, event);
}

// Naming the list as first focus lets the arrow keys and Enter work on the entries without a click
// beforehand.
QWidget* PlGroupDrillDownScreen::firstFocus() const {
    return list_;
}

}  // namespace orvanta
