#pragma once
// The other accounting program's data export, read: masters (groups, accounts, items, units) and
// vouchers of one XML file, the merge of several files, and the closing balance of every account
// as that program sees it. Touches no database.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

#include "utils/data_error.h"

namespace orvanta {

// A file that is not such an export (root element, UTF-16, a document type with declarations,
// nesting too deep, a file or record too big). A file that is not well-formed XML raises a plain
// DataError with the XML reader's message instead.
class BusyFormatError : public DataError {
  public:
    BusyFormatError() : DataError(QStringLiteral("Yeh Busy ki export file nahi hai")) {}
};

// Amounts are rupees, debit positive; dates yyyy-mm-dd or empty when unreadable.
struct BusyBillRef {
    int method = 1;  // 1 opens a reference (bill or advance), 2 settles against one
    QString refNo;
    QString date;
    double value = 0;
};

struct BusyGroup {
    QString name;
    std::optional<QString> parent;  // none for a top-level group
};

struct BusyAccount {
    QString name;
    QString group;
    double opening = 0;
    QStringList addressLines;
    QString state, pinCode, gstin, pan, mobile, email, bankAccountNo, ifsc;
    std::vector<BusyBillRef> billRefs;
};

struct BusyItem {
    QString name;
    QString unit;
    QString hsn;
    double gstRate = 0;
    double salePrice = 0;
};

struct BusyUnit {
    QString name;
    QString uqc;
};

enum class BusyVoucherKind { sale, purchase, saleReturn, purchaseReturn, receipt, payment, journal, contra };
// "BusyVoucherKind.sale" ...
QString busyVoucherKindText(BusyVoucherKind kind);

struct BusyItemLine {
    QString itemName, unit, hsn, taxCategory, description;
    double quantity = 0, price = 0, netAmount = 0;
};

struct BusyEntry {
    QString account;
    bool debit = false;
    double amount = 0;
    QString instrumentNo;
    QString clearDate;
    std::vector<BusyBillRef> billRefs;
};

struct BusyVoucher {
    BusyVoucherKind kind = BusyVoucherKind::journal;
    QString date;
    QString dateText;  // the export's own date text, trimmed, for messages
    QString voucherNo;
    bool cancelled = false;
    QString party;
    QString narration;
    QString partyGstin;
    std::vector<BusyItemLine> itemLines;
    std::vector<BusyEntry> entries;
};

// Closing balances by exact account name in milli-rupees, in the order of the accounts and then
// of names met only in voucher entries.
class BusyBalances {
  public:
    void add(const QString& name, qint64 milli);
    qint64 milliOf(const QString& name) const { return milli_.value(name, 0); }
    double rupeesOf(const QString& name) const { return double(milliOf(name)) / 1000.0; }
    bool contains(const QString& name) const { return milli_.contains(name); }
    const QStringList& names() const { return order_; }

  private:
    QHash<QString, qint64> milli_;
    QStringList order_;
};

struct BusyFilesRead;

struct BusyData {
    QString finYear;
    std::vector<BusyGroup> groups;
    std::vector<BusyAccount> accounts;
    std::vector<BusyItem> items;
    std::vector<BusyUnit> units;
    std::vector<BusyVoucher> vouchers;

    // The largest file and nesting read; a file past them is refused as not an export.
    static constexpr qsizetype kMaxFileBytes = qsizetype(256) << 20;
    static constexpr int kMaxDepth = 64;
    // The text one master or voucher may hold, all its fields together.
    static constexpr qsizetype kMaxRecordChars = qsizetype(4) << 20;
    // An export names its root element within its first bytes.
    static constexpr qsizetype kMarkerBytes = 400;
    // The most files read at the same time.
    static constexpr int kFilesAtOnce = 4;

    // One export file. Bytes are decoded by ImportTextDecoder whatever the XML declaration
    // says; no document type with declarations or an external identifier is accepted and no
    // declared entity is expanded. RAISES BusyFormatError, or DataError with the XML reader's
    // message for a file that is not well-formed.
    static BusyData parse(const QByteArray& bytes);
    // The export files at `paths`: each one opened, checked (no larger than kMaxFileBytes, the
    // root element named within kMarkerBytes) and parsed, on threads of their own: up to
    // kFilesAtOnce at a time, in the paths' order, and a file only joins others being read when
    // all their sizes together stay within kMaxFileBytes (a file's bytes are dropped once it is
    // parsed). No file after a failed one is started. Touches no database; raises nothing.
    static BusyFilesRead readFiles(const QStringList& paths);
    // Records with groups first (given order kept otherwise); each master by its lower-case name
    // once, the first wins; every voucher, in record order; finYear of the first. Moves out of
    // `records`.
    static BusyData merge(std::vector<BusyData>&& records);

    bool hasMasters() const { return !groups.empty(); }
    // Openings plus the entries of every voucher that is not cancelled. RAISES DataError when
    // an amount is beyond money's range (about 4.6 x 10^15 rupees).
    BusyBalances closingBalances() const;
};

// Export files read by BusyData::readFiles: every file's record in the files' order, or the
// place of the first file (in that order) that could not be read, checked or parsed.
struct BusyFilesRead {
    std::vector<BusyData> records;
    qsizetype failedFile = -1;
};

}  // namespace orvanta
