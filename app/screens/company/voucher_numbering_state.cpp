/*
 * Holds the voucher settings while they are edited and moves them to and from the preferences.
 * load() takes the open company's id and builds one row per entry of a fixed table, with defaults
 * for what is not stored; it has to come first, because the rows and the preference keys depend on
 * it. The setters here check their input and change memory only. save() makes its checks, then
 * writes the preferences with a way back, and last copies the print switches to the company
 * database, where a failure is logged but does not fail the save.
 */
#include "screens/company/voucher_numbering_state.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>

#include <functional>
#include <utility>

#include "services/cheques/cheque_format_store.h"
#include "services/company/company_setup_store.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "utils/data_error.h"
#include "utils/text/upi_id.h"
#include "vouchers/common/voucher_counter_series.h"

namespace orvanta {

namespace {

// What is fixed about a voucher type. Plain C strings allow a constexpr table; load() turns them
// into QString. The key becomes part of the preference names, so changing one would cut that
// voucher off from its stored settings.
struct RowSpec {
    const char* key;
    const char* label;
    const char* code;
    NumberSource source;
    const char* referenceLabel;
    bool paperSize;
    bool itemDescription;
    const char* colour;
    const char* defaultPrefix;
};

// The order here is the order of the rows, and so of the indexes the setters take. Reference-based
// types leave the default prefix empty and configurable ones leave the reference label empty, as
// neither means anything for that kind.
constexpr RowSpec kRows[] = {
    {"sales", "Sales", "SAL", NumberSource::configurable, "", true, true, "#2E7D32", "SLS-"},
    {"purchase", "Purchase", "PUR", NumberSource::referenceBased, "Supplier Bill Number", false,
     true, "#1565C0", ""},
    {"journal", "Journal Voucher", "JV", NumberSource::configurable, "", false, false, "#37474F",
     "JV-"},
    {"contra", "Contra", "CON", NumberSource::configurable, "", false, false, "#00796B", "CON-"},
    {"debit_note", "Purchase Return", "DN", NumberSource::configurable, "", true, true, "#D32F2F",
     "DEB-"},
    {"credit_note", "Sale Return", "CN", NumberSource::configurable, "", true, true, "#388E3C",
     "CLD-"},
    {"payment", "Payment Advice", "PYMT", NumberSource::referenceBased,
     "Cheque / Transaction Number", true, false, "#EF6C00", ""},
    {"receipt", "Receipt", "RCPT", NumberSource::referenceBased, "Cheque / Transaction Number",
     false, false, "#7B1FA2", ""},
};

// Used while no start is stored: a customized sales voucher with nothing else set previews as
// "SLS-1001".
constexpr qint64 kDefaultStart = 1001;

// Writes preferences and remembers what each key held before, so a failing write can put the
// earlier ones back.
class UndoableWrites {
  public:
    explicit UndoableWrites(PreferenceStore& prefs) : prefs_(prefs) {}

    // The old value is noted before the write, so a key whose own write throws is on the undo list
    // as well.
    void set(const QString& key, const QVariant& value) {
        undo_.emplace_back(key, prefs_.get(key));
        prefs_.set(key, value);
    }
    // This switch is set through ChequeFormatStore and not as a plain key, so its undo is a
    // closure that sets the earlier answer again. There is room for one closure: a second call
    // would replace the first.
    void chequePrinting(const QString& companyId, bool on) {
        const bool before = ChequeFormatStore::isEnabled(prefs_, companyId);
        chequeUndo_ = [this, companyId, before] {
            ChequeFormatStore::setEnabled(prefs_, companyId, before);
        };
        ChequeFormatStore::setEnabled(prefs_, companyId, on);
    }
    // Best effort: the store that just failed may fail again.
    void rollBack() noexcept {
        // Goes from the newest write to the oldest, so a key written twice ends with the value it
        // had before the first write.
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
            // Each step has its own try, so one key that cannot be restored does not stop the
            // others. An exception leaving this noexcept function would end the program.
            try {
                // An invalid old value stands for a key that was not there. Removing the key lets
                // the defaults in load() apply again.
                if (it->second.isValid())
                    prefs_.set(it->first, it->second);
                else
                    prefs_.remove(it->first);
            } catch (const std::exception& e) {
                qWarning().noquote() << "voucher configuration undo error:" << e.what();
            }
        }
        if (chequeUndo_) {
            try {
                chequeUndo_();
            } catch (const std::exception& e) {
                qWarning().noquote() << "voucher configuration undo error:" << e.what();
            }
        }
    }

  private:
    PreferenceStore& prefs_;
    std::vector<std::pair<QString, QVariant>> undo_;
    std::function<void()> chequeUndo_;
};

}  // namespace

// With App Generated, Sales and a start of 7 give "OV/Sales/007": zeros fill up to three digits,
// and 1001 stays as it is. Customized gives "SLS-1001" without padding, or "SAL-1001" when the
// prefix is blank. save() builds the numbers of the two notes by the same rules for its check, so
// both places must change together.
QString VoucherConfigRow::preview() const {
    if (source == NumberSource::referenceBased)
        return QStringLiteral("(") + referenceLabel +
               QStringLiteral(" will be used as Voucher No.)");
    // The notes number as they propose: their own short program prefix and blank fallback.
    const VoucherCounterSeries* note = key == QLatin1String("credit_note")
                                           ? &VoucherCounterSeries::creditNotes()
                                       : key == QLatin1String("debit_note")
                                           ? &VoucherCounterSeries::debitNotes()
                                           : nullptr;
    if (appGenerated)
        return (note ? note->programPrefix : QStringLiteral("OV/") + label + QLatin1Char('/')) +
               QStringLiteral("%1").arg(startingNumber, 3, 10, QLatin1Char('0'));
    // Trimming serves only to test for a blank; any other prefix is used as typed, spaces
    // included.
    const QString head = !prefix.trimmed().isEmpty() ? prefix
                         : note                      ? note->fallbackPrefix
                                                     : code + QLatin1Char('-');
    return head + QString::number(startingNumber);
}

QString VoucherConfigRow::systemInternalNumber() const {
    return code + QStringLiteral("-26-27/0001");
}

// Throws away unsaved edits, since the rows are built afresh and no card stays open.
void VoucherNumberingState::load() {
    PreferenceStore& prefs = sources_.prefs();
    companyId_ = ActiveCompany::id(prefs);
    // The fallback applies only when nothing is stored, so a stored false stays false even where
    // the default is true.
    const auto flag = [&](const char* name, bool fallback) {
        return prefs.getBool(companyId_ + QString::fromLatin1(name)).value_or(fallback);
    };
    // Without a company these switches are not read and keep the values they had; the rows below
    // are still built, with an empty id in their keys.
    if (!companyId_.isEmpty()) {
        showBankDetails_ = flag("_show_bank_details", true);
        jobWorker_ = flag("_is_job_worker", false);
        upiOnBill_ = flag("_show_upi_setup", false);
        chequePrinting_ = ChequeFormatStore::isEnabled(prefs, companyId_);
        upiId_ = prefs.getString(companyId_ + QStringLiteral("_upi_id")).value_or(QString());
    }
    rows_.clear();
    for (const RowSpec& spec : kRows) {
        VoucherConfigRow r;
        r.key = QString::fromLatin1(spec.key);
        r.label = QString::fromLatin1(spec.label);
        r.code = QString::fromLatin1(spec.code);
        r.source = spec.source;
        r.referenceLabel = QString::fromLatin1(spec.referenceLabel);
        r.hasPaperSize = spec.paperSize;
        r.hasItemDescription = spec.itemDescription;
        r.colour = QString::fromLatin1(spec.colour);
        // Must form the same names as the `key` lambda in save(), or a setting would be written in
        // one place and read from another. For the sales prefix the field part is "sales_prefix".
        const auto key = [&](const char* field) {
            return VoucherConfigPrefs::key(companyId_,
                                           r.key + QLatin1Char('_') + QString::fromLatin1(field));
        };
        // Reference-based rows skip this and keep the initial values of these members.
        if (r.source == NumberSource::configurable) {
            r.appGenerated = prefs.getBool(key("app_generated")).value_or(true);
            r.startingNumber = prefs.getInt(key("starting_number")).value_or(kDefaultStart);
            r.prefix =
                prefs.getString(key("prefix")).value_or(QString::fromLatin1(spec.defaultPrefix));
        }
        if (r.hasPaperSize)
            r.paperSize = prefs.getString(key("paper_size")).value_or(QStringLiteral("A4"));
        if (r.hasItemDescription)
            r.itemDescription = prefs.getBool(key("item_description")).value_or(false);
        rows_.push_back(std::move(r));
    }
    expanded_.reset();
    loading_ = false;
}

// The setters below go through this check and do nothing on null, so an index out of range changes
// nothing. The pointer leads into rows_ and holds only until the next load().
VoucherConfigRow* VoucherNumberingState::edit(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<size_t>(index)];
}

// Only one index is kept, so opening a card closes the one open before, and toggling the open card
// leaves none.
void VoucherNumberingState::toggleCard(int index) {
    if (!edit(index)) return;
    if (expanded_ == index)
        expanded_.reset();
    else
        expanded_ = index;
}

// The journal keeps its stored number type even if a caller asks for a change.
void VoucherNumberingState::setAppGenerated(int index, bool appGenerated) {
    if (auto* r = edit(index); r && !r->isJournal()) r->appGenerated = appGenerated;
}

// Accepts one to nine digits and ignores anything else: "" and "12a" leave the earlier number, and
// "007" becomes 7. Nine digits are far below the 64-bit limit, so the conversion cannot overflow.
void VoucherNumberingState::setStartingNumberText(int index, const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (auto* r = edit(index); r && digits.match(text).hasMatch())
        r->startingNumber = text.toLongLong();
}

void VoucherNumberingState::setPrefix(int index, const QString& prefix) {
    if (auto* r = edit(index)) r->prefix = prefix;
}

void VoucherNumberingState::setResetOnFinancialYear(int index, bool on) {
    if (auto* r = edit(index)) r->resetOnFinancialYear = on;
}

void VoucherNumberingState::setWantToPrint(int index, bool on) {
    if (auto* r = edit(index)) r->wantToPrint = on;
}

// Stops at 9, as decrementCopies() stops at 1; a step beyond either end is ignored.
void VoucherNumberingState::incrementCopies(int index) {
    if (auto* r = edit(index); r && r->copies < 9) ++r->copies;
}

void VoucherNumberingState::decrementCopies(int index) {
    if (auto* r = edit(index); r && r->copies > 1) --r->copies;
}

void VoucherNumberingState::setPaperSize(int index, const QString& size) {
    if (auto* r = edit(index); r && (size == QLatin1String("A4") || size == QLatin1String("A5")))
        r->paperSize = size;
}

void VoucherNumberingState::setItemDescription(int index, bool on) {
    if (auto* r = edit(index)) r->itemDescription = on;
}

VoucherNumberingState::SaveResult VoucherNumberingState::save(SqliteDatabase* db) {
    // The trimmed id is the one checked and stored. Its form matters only while UPI is on the
    // bill; with the switch off, a blank or unfinished id is stored as it is.
    const QString upi = upiId_.trimmed();
    if (upiOnBill_ && !UpiId::isWellFormed(upi))
        return {false, QStringLiteral("vnum_upi_id_required"), {}};

    // A note's number goes into the GST return as it stands: the portal takes at most 16
    // characters of letters, digits, "/" and "-". Nothing is written while one would not fit.
    for (const auto& r : rows_) {
        if (r.key != QLatin1String("credit_note") && r.key != QLatin1String("debit_note")) continue;
        const VoucherCounterSeries& series = r.key == QLatin1String("credit_note")
                                                 ? VoucherCounterSeries::creditNotes()
                                                 : VoucherCounterSeries::debitNotes();
        // Builds the number as preview() shows it. "CLD-" and 1001 give "CLD-1001", 8 characters,
        // which fits. A nine-digit start leaves 7 characters for the prefix, and a space in the
        // prefix fails the pattern at any length.
        QString head = r.appGenerated ? series.programPrefix : r.prefix;
        if (!r.appGenerated && head.trimmed().isEmpty()) head = series.fallbackPrefix;
        QString digits = QString::number(r.startingNumber);
        if (r.appGenerated) digits = digits.rightJustified(3, QLatin1Char('0'));
        const QString number = head + digits;
        static const QRegularExpression portalForm(QStringLiteral("^[A-Za-z0-9/-]{1,16}$"));
        if (!portalForm.match(number).hasMatch())
            return {false, QStringLiteral("vnum_note_number_too_long_template"),
                    r.label + QStringLiteral(" \"") + number + QLatin1Char('"')};
    }

    // The checks are over, and from here the preferences change. Each write goes through this
    // object, so the catch below can put the earlier values back.
    UndoableWrites writes(sources_.prefs());
    const auto key = [&](const VoucherConfigRow& r, const char* field) {
        return VoucherConfigPrefs::key(companyId_,
                                       r.key + QLatin1Char('_') + QString::fromLatin1(field));
    };
    try {
        for (const auto& r : rows_) {
            if (r.source != NumberSource::configurable) continue;
            writes.set(key(r, "app_generated"), r.appGenerated);
            writes.set(key(r, "starting_number"), QVariant::fromValue<qint64>(r.startingNumber));
            writes.set(key(r, "prefix"), r.prefix);
        }
        // A loop of its own, because payment has a paper size but is reference-based and was
        // passed over above.
        for (const auto& r : rows_)
            if (r.hasPaperSize) writes.set(key(r, "paper_size"), r.paperSize);
        // With an empty id these keys would belong to no company, so the company-wide switches are
        // left out.
        if (!companyId_.isEmpty()) {
            writes.set(companyId_ + QStringLiteral("_show_bank_details"), showBankDetails_);
            writes.chequePrinting(companyId_, chequePrinting_);
            writes.set(companyId_ + QStringLiteral("_is_job_worker"), jobWorker_);
            writes.set(companyId_ + QStringLiteral("_show_upi_setup"), upiOnBill_);
            writes.set(companyId_ + QStringLiteral("_upi_id"), upi);
        }
        for (const auto& r : rows_)
            if (r.hasItemDescription) writes.set(key(r, "item_description"), r.itemDescription);
    } catch (const std::exception& e) {
        // Without this, a store that fails halfway would be left with a mix of old and new
        // settings.
        writes.rollBack();
        return {false, QStringLiteral("vnum_save_failed"), QString::fromUtf8(e.what())};
    }

    // Comes after the preferences and outside their undo. If the database cannot take the
    // switches, the preferences stay as written and the save still counts as done.
    if (!companyId_.isEmpty()) {
        try {
            // Thrown inside the try, so a null database takes the same logged path as a failed
            // update.
            if (!db) throw DataError(QStringLiteral("the company database is not open"));
            CompanySetupStore::savePrintSwitches(
                *db, companyId_, {showBankDetails_, jobWorker_, upiOnBill_, upi});
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("sales print settings update error: ") +
                                      QString::fromUtf8(e.what());
        }
    }
    return {true, {}, {}};
}

}  // namespace orvanta
