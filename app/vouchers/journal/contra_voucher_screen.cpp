/*
 * Adds the contra-specific widgets to the shared debit and credit voucher screen: a notice above
 * the grid when there is no cash or bank account, and a mode choice with a reference field below
 * it. User edits go from the widgets straight into state_, and refreshOwn copies the state back
 * into the widgets. The builders must have run before refreshOwn or retranslateOwn, which use the
 * pointers they store.
 */
#include "vouchers/journal/contra_voucher_screen.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "models/inst_type.h"
#include "theme/app_colors.h"
#include "vouchers/common/voucher_form_parts.h"

namespace orvanta {

namespace {

// The Mode choices in the order offered.
const char* const kModes[] = {InstType::kDigital, InstType::kCheque, InstType::kCash};

}  // namespace

// The row count of 2 fits the rule in firstRefusal that a save needs exactly one debit and one
// credit line.
ContraVoucherScreen::ContraVoucherScreen(ItemBillSources sources, QString companyId, QString mode,
                                         std::optional<int> voucherId, QWidget* parent,
                                         std::shared_ptr<VoucherDialogs> dialogs)
    : DcVoucherScreen({.name = QStringLiteral("contra"),
                       .voucherType = QStringLiteral("CONTRA"),
                       .barColor = AppColors::contraBar,
                       .rowCount = 2,
                       .newAccountInRow = false},
                      voucherId, parent, std::move(dialogs)) {
    setUpState(state_, std::move(sources), std::move(companyId), mode);
}

void ContraVoucherScreen::addAboveGrid(QWidget* form, QVBoxLayout* layout) {
    noAccounts_ = new QFrame(form);
    noAccounts_->setObjectName(QStringLiteral("contraNoAccounts"));
    // The selector names this frame because QLabel is itself a QFrame: a bare QFrame rule would
    // draw the border round the text label too. It must match the object name set above.
    noAccounts_->setStyleSheet(
        QStringLiteral("QFrame#contraNoAccounts { background: #FFF8E1; border: 1px solid #FFC107; "
                       "border-radius: 8px; }"));
    auto* noticeLayout = new QHBoxLayout(noAccounts_);
    noticeLayout->setContentsMargins(12, 10, 12, 10);
    noAccountsText_ = new QLabel(uiText("contra_no_bank_cash_account"), noAccounts_);
    noAccountsText_->setWordWrap(true);
    noAccountsText_->setStyleSheet(QStringLiteral("color: #8D6E00;"));
    noticeLayout->addWidget(noAccountsText_);
    layout->addWidget(noAccounts_);
}

void ContraVoucherScreen::addBelowGrid(QWidget* form, QVBoxLayout* layout) {
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(16);
    mode_ = new QComboBox();
    mode_->setObjectName(QStringLiteral("contraMode"));
    mode_->setMinimumHeight(36);
    // The visible text is translated, while the item data holds the code that the state stores and
    // refreshOwn searches for.
    for (const char* code : kModes)
        mode_->addItem(InstType::label(QString::fromLatin1(code)), QString::fromLatin1(code));
    // activated fires for a user's choice and not for setCurrentIndex, so refreshOwn can select an
    // item without calling back into the state.
    connect(mode_, &QComboBox::activated, this,
            [this](int index) { state_->setInstType(mode_->itemData(index).toString()); });
    ref_ = new QLineEdit();
    ref_->setObjectName(QStringLiteral("contraRefNo"));
    ref_->setMinimumHeight(36);
    // textEdited, unlike textChanged, is not emitted by setText, so a refresh does not write back
    // into the state.
    connect(ref_, &QLineEdit::textEdited, this,
            [this](const QString& text) { state_->_instNoController = text; });
    modeRow->addWidget(voucher_form::labelled(uiText("contra_mode_label"), mode_, form, &modeLabel_), 1);
    refBox_ = voucher_form::labelled(uiText("contra_ref_cheque_no_label"), ref_, form, &refLabel_);
    // Hidden for cash, the field keeps its place: the Mode stays half the row.
    QSizePolicy keep = refBox_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    refBox_->setSizePolicy(keep);
    modeRow->addWidget(refBox_, 1);
    layout->addLayout(modeRow);
}

void ContraVoucherScreen::refreshOwn(bool view) {
    const ContraVoucherScreenState& st = *state_;
    ref_->setReadOnly(view);
    mode_->setEnabled(!view);
    // Set only when different, because setText moves the cursor to the end and would disturb
    // typing in the middle of the text.
    if (ref_->text() != st._instNoController) ref_->setText(st._instNoController);
    const int modeIndex = mode_->findData(st._instType);
    // findData returns -1 for a code that is not among the choices; the box then keeps its current
    // item rather than being cleared.
    if (modeIndex >= 0 && mode_->currentIndex() != modeIndex) mode_->setCurrentIndex(modeIndex);
    refBox_->setVisible(st.showsRefField());
    // The account list is also empty before it has been read, so started() holds the notice back
    // until then.
    noAccounts_->setVisible(started() && st._bankCashAccounts.empty());
}

void ContraVoucherScreen::retranslateOwn() {
    noAccountsText_->setText(uiText("contra_no_bank_cash_account"));
    modeLabel_->setText(uiText("contra_mode_label"));
    refLabel_->setText(uiText("contra_ref_cheque_no_label"));
    // Changes only the item texts in place; codes and the current selection survive a language
    // switch, and no choice is reported to the state.
    for (int i = 0; i < mode_->count(); ++i)
        mode_->setItemText(i, InstType::label(mode_->itemData(i).toString()));
}

}  // namespace orvanta
