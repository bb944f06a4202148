#pragma once
// Further account lines of a payment or receipt beside its main account: per line an account
// drop-down, an amount field and a remove button, then an add button and an optional closing
// text. The lines belong to the host; the section changes them in place and calls onChanged
// after every change. Adding or removing a line or changing its account rebuilds the rows; an
// amount edit keeps its field, focus and cursor.
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "services/vouchers/stores/voucher_extra_line.h"

class QVBoxLayout;

namespace orvanta {

class VoucherExtraLinesSection final : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        std::vector<VoucherExtraLine>* lines = nullptr;  // the host's; must outlive the section
        std::vector<QVariantMap> accounts;               // "account_code", "name_en"
        std::function<QString(const QString& code)> accountName;
        QString accountLabel;
        QString addLabel;
        std::optional<QString> totalText;
        bool readOnly = false;
        bool canAdd = true;
        std::function<void()> onChanged;
    };

    explicit VoucherExtraLinesSection(Options options, QWidget* parent = nullptr);

    // The host changed its lists or its decisions: shows them afresh.
    void setAccounts(std::vector<QVariantMap> accounts);
    void setTotalText(std::optional<QString> text);
    void setCanAdd(bool canAdd);
    void rebuild();

  private:
    void changed();

    Options options_;
    QVBoxLayout* column_;
    QWidget* box_ = nullptr;
};

}  // namespace orvanta
