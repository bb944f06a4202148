#pragma once
// Everything the voucher configuration screen shows and decides, for the company named by
// "active_company_id": one row per voucher type with its numbering, entry and print settings,
// the company's four print switches, the one open card, and the save that writes them.
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class SqliteDatabase;

enum class NumberSource { configurable, referenceBased };

struct VoucherConfigRow {
    QString key;
    QString label;
    QString colour;  // "#2E7D32"
    NumberSource source = NumberSource::configurable;
    QString referenceLabel;
    QString code;
    bool hasPaperSize = false;
    bool hasItemDescription = false;
    bool appGenerated = true;
    qint64 startingNumber = 1001;
    QString prefix;
    bool resetOnFinancialYear = true;
    bool wantToPrint = true;
    int copies = 1;
    QString paperSize = QStringLiteral("A4");
    bool itemDescription = false;

    bool isJournal() const { return key == QLatin1String("journal"); }
    // What the card head shows beneath the label.
    QString preview() const;
    // The tracking reference of a reference-based type: "PUR-26-27/0001".
    QString systemInternalNumber() const;
};

class VoucherNumberingState {
  public:
    // `sources`: the preferences the settings are read from and written to.
    explicit VoucherNumberingState(ItemBillSources sources) : sources_(std::move(sources)) {}
    // What the state was handed.
    const ItemBillSources& sources() const { return sources_; }

    struct SaveResult {
        bool saved = false;
        QString errorKey;  // string-table key of the red notice
        QString detail;    // the failing write's message, when one failed
    };

    // Reads the company identifier and every row and switch from the preferences.
    void load();
    bool loading() const { return loading_; }
    const QString& companyId() const { return companyId_; }

    const std::vector<VoucherConfigRow>& rows() const { return rows_; }
    const VoucherConfigRow& row(int i) const { return rows_.at(static_cast<size_t>(i)); }

    // The open card, none at first. Opening one closes any other; opening the open one closes it.
    std::optional<int> expanded() const { return expanded_; }
    void toggleCard(int index);

    // Edits; each changes only this state until save().
    void setAppGenerated(int index, bool appGenerated);  // ignored for the journal row
    // Digits only, at most 9 of them, become the starting number; any other text (an empty
    // field included) keeps the previous one.
    void setStartingNumberText(int index, const QString& text);
    void setPrefix(int index, const QString& prefix);
    void setResetOnFinancialYear(int index, bool on);
    void setWantToPrint(int index, bool on);
    void incrementCopies(int index);  // at most 9
    void decrementCopies(int index);  // at least 1
    void setPaperSize(int index, const QString& size);
    void setItemDescription(int index, bool on);

    bool showBankDetails() const { return showBankDetails_; }
    bool jobWorker() const { return jobWorker_; }
    bool upiOnBill() const { return upiOnBill_; }
    bool chequePrinting() const { return chequePrinting_; }
    const QString& upiId() const { return upiId_; }
    void setShowBankDetails(bool on) { showBankDetails_ = on; }
    void setJobWorker(bool on) { jobWorker_ = on; }
    void setUpiOnBill(bool on) { upiOnBill_ = on; }
    void setChequePrinting(bool on) { chequePrinting_ = on; }
    void setUpiId(const QString& id) { upiId_ = id; }

    // Checks the UPI id and that a credit or debit note number would be one the GST portal
    // takes (at most 16 letters, digits, "/" and "-"), then writes every stored setting; on a failing write the values written
    // before it are put back, so the stored settings stay as they were. With a company open its
    // print switches are also copied into its `companies` row in `db` (no sync_log row); a
    // failing row update goes to the debug output and the save goes on.
    SaveResult save(SqliteDatabase* db);

  private:
    VoucherConfigRow* edit(int index);

    ItemBillSources sources_;
    bool loading_ = true;
    QString companyId_;
    std::vector<VoucherConfigRow> rows_;
    std::optional<int> expanded_;
    bool showBankDetails_ = true;
    bool jobWorker_ = false;
    bool upiOnBill_ = false;
    bool chequePrinting_ = true;
    QString upiId_;
};

}  // namespace orvanta
