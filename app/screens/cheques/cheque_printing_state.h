#pragma once
// What the cheque printing list and its bank picker decide, apart from their widgets: the
// company's bank ledgers with their formats, the delete of a format, and the picker's entries.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

#include "services/cheques/cheque_format_store.h"

namespace orvanta {

class ChequePrintingState {
  public:
    struct Row {
        QString accountCode;
        QString displayName;  // name_en, or the code when the name is blank
    };

    explicit ChequePrintingState(QString companyId) : companyId_(std::move(companyId)) {}

    // The company's ledgers under GRP_BANK_ACCOUNTS by name, and all formats. A failing
    // query leaves no rows ("Cheque printing: bank accounts load error: ..." on the debug
    // output). Never raises.
    void load();
    bool loading() const { return loading_; }
    const QString& companyId() const { return companyId_; }
    const std::vector<Row>& rows() const { return rows_; }
    std::optional<ChequeFormat> formatOf(const QString& accountCode) const;
    // "Format: <bank name>" or "Format not set", in the language now.
    QString subtitle(const Row& row) const;
    // Removes the format, flushes the company's settings file and loads again. The account's
    // scan stays in the company folder. RAISES DataError when the preference cannot be written.
    void deleteFormat(const QString& accountCode);

  private:
    QString companyId_;
    std::vector<Row> rows_;
    ChequeFormats formats_;
    bool loading_ = true;
};

class BankPickerState {
  public:
    struct Entry {
        QString name;  // the bank as listed, or the typed name trimmed
        bool isNew = false;
    };
    // The fifteen banks offered, in their order.
    static const QStringList& banks();

    void setQuery(const QString& text);
    const std::vector<Entry>& entries() const { return entries_; }
    // The entry Enter takes; -1 while the list is empty.
    int highlighted() const { return highlighted_; }
    void moveDown();
    void moveUp();
    // The highlighted entry's name (the first when none is), or nothing for an empty list.
    std::optional<QString> choose() const;
    // Display text of an entry: the bank, or 'Add new bank "<name>"'.
    static QString text(const Entry& entry);

  private:
    std::vector<Entry> entries_ = build(QString());
    int highlighted_ = 0;
    static std::vector<Entry> build(const QString& text);
};

}  // namespace orvanta
