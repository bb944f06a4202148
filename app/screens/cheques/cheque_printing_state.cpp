/*
 * Holds the decisions behind the cheque list and the bank picker, with no widgets. load() replaces
 * the rows and formats together, and the lookups answer from these copies until the next load. A
 * delete goes through the store and then loads again, so that the copies follow it. The picker
 * turns each query into a fresh list of entries and moves a highlight within its bounds.
 */
#include "screens/cheques/cheque_printing_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "services/vouchers/voucher_db_helper.h"

namespace orvanta {

// Gathers the rows in a local list and moves them in at the end. On an error the rows read so far
// are dropped, so the list is either whole or empty.
void ChequePrintingState::load() {
    std::vector<Row> rows;
    try {
        for (const QVariantMap& r : VoucherDbHelper::getBankCashAccounts(companyId_)) {
            // The group code must match exactly; accounts of other groups in the result are passed
            // over.
            if (r.value(QStringLiteral("group_code")).toString() !=
                QLatin1String("GRP_BANK_ACCOUNTS"))
                continue;
            const QString code = r.value(QStringLiteral("account_code")).toString();
            const QString name = r.value(QStringLiteral("name_en")).toString();
            // Trimming only tests for a blank name: "   " shows the code, while " Axis " keeps its
            // spaces.
            rows.push_back({code, name.trimmed().isEmpty() ? code : name});
        }
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("Cheque printing: bank accounts load error: ") +
                                  e.message();
        rows.clear();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Cheque printing: bank accounts load error: ") +
                                  QString::fromUtf8(e.what());
        rows.clear();
    }
    rows_ = std::move(rows);
    // Runs after a failed query too, so formatOf() still answers when there are no rows.
    formats_ = ChequeFormatStore::loadAll(companyId_);
    loading_ = false;
}

// Returns a copy of the first match, which stays valid when a later load replaces formats_.
std::optional<ChequeFormat> ChequePrintingState::formatOf(const QString& accountCode) const {
    for (const auto& [code, format] : formats_)
        if (code == accountCode) return format;
    return std::nullopt;
}

QString ChequePrintingState::subtitle(const Row& row) const {
    const auto format = formatOf(row.accountCode);
    if (!format) return AppStrings::of(QStringLiteral("chq_format_not_set"));
    return AppStrings::template_(QStringLiteral("chq_format_of_template"),
                                 {{QStringLiteral("name"), format->bankName}});
}

void ChequePrintingState::deleteFormat(const QString& accountCode) {
    // If this or the flush raises, load() is skipped and the rows and formats stay as they were.
    ChequeFormatStore::remove(companyId_, accountCode);
    CompanyDataStore::flush(companyId_);
    load();
}

// Built on first use and shared from then on. This order is also the order of the matches in the
// picker, and the names are not translated.
const QStringList& BankPickerState::banks() {
    static const QStringList list{QStringLiteral("Axis Bank"),
                                  QStringLiteral("Bank of Baroda"),
                                  QStringLiteral("Bank of India"),
                                  QStringLiteral("Canara Bank"),
                                  QStringLiteral("Federal Bank"),
                                  QStringLiteral("HDFC Bank"),
                                  QStringLiteral("ICICI Bank"),
                                  QStringLiteral("IDFC FIRST Bank"),
                                  QStringLiteral("Indian Bank"),
                                  QStringLiteral("IndusInd Bank"),
                                  QStringLiteral("Kotak Mahindra Bank"),
                                  QStringLiteral("Punjab National Bank"),
                                  QStringLiteral("State Bank of India"),
                                  QStringLiteral("Union Bank of India"),
                                  QStringLiteral("YES Bank")};
    return list;
}

// Matches anywhere in the name, ignoring case and outer spaces. "bank of" finds four banks and
// adds itself as a new one, five entries in all; "axis bank " finds only Axis Bank. An empty text
// is contained in every name, so it lists all banks and offers no new one.
std::vector<BankPickerState::Entry> BankPickerState::build(const QString& text) {
    const QString typed = text.trimmed();
    const QString query = typed.toLower();
    std::vector<Entry> out;
    bool exact = false;
    for (const QString& bank : banks()) {
        if (bank.toLower().contains(query)) out.push_back({bank, false});
        exact = exact || bank.toLower() == query;
    }
    // Goes last, so a listed match comes before it and Enter takes the new name first only when no
    // bank matches.
    if (!typed.isEmpty() && !exact) out.push_back({typed, true});
    return out;
}

void BankPickerState::setQuery(const QString& text) {
    entries_ = build(text);
    // Each query puts the highlight back on top, since the old position may lie beyond the new
    // list.
    highlighted_ = entries_.empty() ? -1 : 0;
}

void BankPickerState::moveDown() {
    // Stops at the last entry without wrapping: with five entries the highlight ends at 4.
    if (highlighted_ + 1 < int(entries_.size())) ++highlighted_;
}

void BankPickerState::moveUp() {
    // Leaves both 0 and -1 as they are.
    if (highlighted_ > 0) --highlighted_;
}

std::optional<QString> BankPickerState::choose() const {
    if (entries_.empty()) return std::nullopt;
    return entries_[size_t(highlighted_ < 0 ? 0 : highlighted_)].name;
}

QString BankPickerState::text(const Entry& entry) {
    if (!entry.isNew) return entry.name;
    return AppStrings::template_(QStringLiteral("chq_add_new_bank_template"),
                                 {{QStringLiteral("name"), entry.name}});
}

}  // namespace orvanta
