#include "voucher_extra_lines_section.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace orvanta {

VoucherExtraLinesSection::VoucherExtraLinesSection(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("voucherExtraLines"));
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void VoucherExtraLinesSection::setAccounts(std::vector<QVariantMap> accounts) {
    options_.accounts = std::move(accounts);
    rebuild();
}

void VoucherExtraLinesSection::setTotalText(std::optional<QString> text) {
    options_.totalText = std::move(text);
    rebuild();
}

void VoucherExtraLinesSection::setCanAdd(bool canAdd) {
    options_.canAdd = canAdd;
    rebuild();
}

void VoucherExtraLinesSection::changed() {
    if (options_.onChanged) options_.onChanged();
}

void VoucherExtraLinesSection::rebuild() {
    if (box_) {
        // Built again from a signal of one of its own controls: the old box goes later.
        box_->hide();
        box_->deleteLater();
        box_ = nullptr;
    }
    std::vector<VoucherExtraLine>& lines = *options_.lines;
    const bool showAdd = !options_.readOnly && options_.canAdd;
    if (lines.empty() && !showAdd) return;  // nothing, and no space taken
    auto* box = new QFrame(this);
    box_ = box;
    box->setObjectName(QStringLiteral("voucherExtraLinesBox"));
    box->setStyleSheet(
        QStringLiteral("#voucherExtraLinesBox { border: 1px solid #CBD5E1; "
                       "border-radius: 6px; }"));
    auto* rows = new QVBoxLayout(box);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        VoucherExtraLine& line = lines[static_cast<size_t>(i)];
        auto* row = new QHBoxLayout();
        auto* combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("vx_") + QString::number(i) + QLatin1Char('_') +
                             line.accountCode);
        combo->setPlaceholderText(options_.accountLabel);
        combo->setToolTip(options_.accountLabel);
        bool offered = false;
        for (const QVariantMap& a : options_.accounts)
            offered =
                offered || a.value(QStringLiteral("account_code")).toString() == line.accountCode;
        // A line always shows its own account, even one that is not offered.
        if (!line.accountCode.isEmpty() && !offered)
            combo->addItem(
                options_.accountName ? options_.accountName(line.accountCode) : line.accountCode,
                line.accountCode);
        for (const QVariantMap& a : options_.accounts)
            combo->addItem(a.value(QStringLiteral("name_en")).toString(),
                           a.value(QStringLiteral("account_code")).toString());
        combo->setCurrentIndex(line.accountCode.isEmpty() ? -1 : combo->findData(line.accountCode));
        combo->setEnabled(!options_.readOnly);
        connect(combo, &QComboBox::activated, this, [this, i, combo](int index) {
            std::vector<VoucherExtraLine>& ls = *options_.lines;
            if (i >= static_cast<int>(ls.size())) return;
            ls[static_cast<size_t>(i)].accountCode =
                index < 0 ? QString() : combo->itemData(index).toString();
            changed();
            rebuild();
        });
        row->addWidget(combo, 3);

        auto* amount = new QLineEdit(line.amountText, box);
        amount->setObjectName(QStringLiteral("vx_amount_") + QString::number(i));
        amount->setPlaceholderText(QStringLiteral("Amount"));
        amount->setToolTip(QStringLiteral("Amount"));
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        amount->setAlignment(Qt::AlignRight);
        amount->setReadOnly(options_.readOnly);
        connect(amount, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            std::vector<VoucherExtraLine>& ls = *options_.lines;
            if (i >= static_cast<int>(ls.size())) return;
            ls[static_cast<size_t>(i)].amountText = text;
            changed();
        });
        row->addWidget(amount, 2);

        if (!options_.readOnly) {
            auto* remove = new QToolButton(box);
            remove->setObjectName(QStringLiteral("vx_remove_") + QString::number(i));
            remove->setText(QStringLiteral("✕"));
            remove->setAutoRaise(true);
            remove->setStyleSheet(QStringLiteral("color: #DC2626;"));
            connect(remove, &QToolButton::clicked, this, [this, i] {
                std::vector<VoucherExtraLine>& ls = *options_.lines;
                if (i >= static_cast<int>(ls.size())) return;
                ls[static_cast<size_t>(i)].dispose();
                ls.erase(ls.begin() + i);
                changed();
                rebuild();
            });
            row->addWidget(remove);
        }
        rows->addLayout(row);
    }
    if (showAdd) {
        auto* add = new QPushButton(QStringLiteral("+  ") + options_.addLabel, box);
        add->setObjectName(QStringLiteral("vx_add"));
        connect(add, &QPushButton::clicked, this, [this] {
            options_.lines->push_back(VoucherExtraLine());
            changed();
            rebuild();
        });
        rows->addWidget(add, 0, Qt::AlignLeft);
    }
    if (options_.totalText) {
        auto* total = new QLabel(*options_.totalText, box);
        total->setObjectName(QStringLiteral("vx_total"));
        total->setAlignment(Qt::AlignRight);
        QFont f = total->font();
        f.setBold(true);
        total->setFont(f);
        rows->addWidget(total);
    }
    column_->addWidget(box);
    box->show();  // at once, not on the next turn, so the rows never flicker empty
}

}  // namespace orvanta
