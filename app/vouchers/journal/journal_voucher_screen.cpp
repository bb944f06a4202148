/*
 * Builds the widgets above and below the debit/credit grid of a journal and redraws them from the
 * state. Data runs mostly one way: refreshOwn reads the party bill number, the TDS banner and the
 * balance from the state and puts them into the widgets, while the party bill field alone among
 * them writes typed text back. The two add methods create the widgets that refreshOwn and
 * retranslateOwn use without a null check, so they have to run first.
 */
#include "vouchers/journal/journal_voucher_screen.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "theme/app_colors.h"
#include "vouchers/common/voucher_form_parts.h"

namespace orvanta {

JournalVoucherScreen::JournalVoucherScreen(ItemBillSources sources, QString companyId, QString mode,
                                           std::optional<int> voucherId, QWidget* parent,
                                           std::shared_ptr<VoucherDialogs> dialogs)
    : DcVoucherScreen({.name = QStringLiteral("journal"),
                       .voucherType = QStringLiteral("JOURNAL"),
                       .barColor = AppColors::journalBar,
                       .rowCount = 10},
                      voucherId, parent, std::move(dialogs)) {
    // This stands in the body, not in the base constructor, because state_ gets its null initial
    // value only after the base is built; a pointer set earlier would be overwritten.
    setUpState(state_, std::move(sources), std::move(companyId), mode);
}

void JournalVoucherScreen::addAboveGrid(QWidget* form, QVBoxLayout* layout) {
    heading_ = new QLabel(uiText("journal_entries_heading"), form);
    heading_->setStyleSheet(QStringLiteral("color: #1A365D; font-size: 14px; font-weight: 700;"));
    layout->addWidget(heading_);
}

void JournalVoucherScreen::addBelowGrid(QWidget* form, QVBoxLayout* layout) {
    partyBill_ = new QLineEdit();
    partyBill_->setObjectName(QStringLiteral("journalPartyBillNo"));
    partyBill_->setMinimumHeight(36);
    // textEdited fires for typing but not for setText, so filling the field in refreshOwn does not
    // come back here as an edit.
    connect(partyBill_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_partyBillNoController = text; });
    partyBillBox_ = voucher_form::labelled(QString(), partyBill_, form, &partyBillLabel_);
    layout->addWidget(partyBillBox_);

    tdsBanner_ = new QFrame(form);
    tdsBanner_->setObjectName(QStringLiteral("journalTdsBanner"));
    // The object name keeps the border on the banner itself: QLabel derives from QFrame, so a
    // plain QFrame rule would draw a box around both labels too.
    tdsBanner_->setStyleSheet(
        QStringLiteral("QFrame#journalTdsBanner { background: #FFF3E0; border: 1px solid #FFB74D; "
                       "border-radius: 8px; }"));
    auto* bannerLayout = new QVBoxLayout(tdsBanner_);
    bannerLayout->setContentsMargins(12, 10, 12, 10);
    tdsTitle_ = new QLabel(tdsBanner_);
    tdsTitle_->setStyleSheet(QStringLiteral("font-weight: 700; color: #E65100;"));
    tdsTitle_->setWordWrap(true);
    tdsLines_ = new QLabel(tdsBanner_);
    tdsLines_->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    tdsLines_->setWordWrap(true);
    bannerLayout->addWidget(tdsTitle_);
    bannerLayout->addWidget(tdsLines_);
    layout->addWidget(tdsBanner_);

    totals_ = new QFrame(form);
    totals_->setObjectName(QStringLiteral("journalTotals"));
    auto* totalsLayout = new QVBoxLayout(totals_);
    totalsLayout->setContentsMargins(14, 10, 14, 10);
    auto* totalsRow = new QHBoxLayout;
    totalDebit_ = new QLabel(totals_);
    totalCredit_ = new QLabel(totals_);
    totalDebit_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    totalCredit_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    totalsRow->addWidget(totalDebit_);
    totalsRow->addStretch();
    totalsRow->addWidget(totalCredit_);
    totalsLayout->addLayout(totalsRow);
    difference_ = new QLabel(totals_);
    difference_->setStyleSheet(QStringLiteral("color: #E64A19; font-size: 12px;"));
    totalsLayout->addWidget(difference_);
    layout->addWidget(totals_);
}

void JournalVoucherScreen::refreshOwn(bool view) {
    const JournalVoucherScreenState& st = *state_;
    partyBill_->setReadOnly(view);
    // Setting the text moves the cursor to the end, so equal text is left alone; otherwise a
    // redraw would throw the cursor out of the middle of a number being typed.
    if (partyBill_->text() != st._partyBillNoController)
        partyBill_->setText(st._partyBillNoController);

    partyBillBox_->setVisible(st.showsPartyBillNo());
    partyBillLabel_->setText(st.partyBillNoLabel());
    const std::optional<JournalTdsBanner> banner = st._buildTdsBanner();
    tdsBanner_->setVisible(banner.has_value());
    if (banner) {
        tdsTitle_->setText(banner->title);
        tdsLines_->setText(banner->lines.join(QLatin1Char('\n')));
    }

    const bool balanced = st._isBalanced();
    // Green when the sides agree, orange while they differ; the inks darkened to read on their
    // tinted grounds.
    const QColor ground = AppColors::color(balanced ? 0xFFE8F5E9 : 0xFFFFF3E0);
    const QColor ink = AppColors::readableOn(AppColors::color(balanced ? 0xFF2E7D32 : 0xFFE65100),
                                             ground);
    // The totals labels set only a font weight of their own, so they take their colour from the
    // QLabel rule here.
    totals_->setStyleSheet(
        QStringLiteral("QFrame#journalTotals { background: %1; border: 1px solid %2; "
                       "border-radius: 8px; } QLabel { color: %3; }")
            .arg(ground.name(), balanced ? QStringLiteral("#66BB6A") : QStringLiteral("#FFA726"),
                 ink.name()));
    totalDebit_->setText(st.totalDebitText());
    totalCredit_->setText(st.totalCreditText());
    difference_->setText(st.differenceText());
    // The label's own sheet wins over the box's QLabel rule, and its ink is worked out again
    // because the ground changes with the balance.
    difference_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;")
            .arg(AppColors::readableOn(AppColors::color(0xFFD84315), ground).name()));
    difference_->setVisible(!balanced);
}

void JournalVoucherScreen::retranslateOwn() {
    // The heading is the one text among these widgets that refreshOwn does not set.
    heading_->setText(uiText("journal_entries_heading"));
}

}  // namespace orvanta
