#pragma once
// Comma-separated files as the exports write them: fields split by ",", rows by CR LF with none
// after the last row, UTF-8 without a byte-order mark. A field goes in double quotes (inner
// quotes doubled) when it holds a comma, a double quote, a CR or an LF, or begins or ends with
// a space. Rows may differ in length; an empty row is an empty line.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

class CsvWriter {
  public:
    void addRow(QStringList cells) { rows_.push_back(std::move(cells)); }
    void addEmptyRow() { rows_.emplace_back(); }
    const std::vector<QStringList>& rows() const { return rows_; }
    QByteArray bytes() const { return encode(rows_); }

    static QByteArray encode(const std::vector<QStringList>& rows);
    // One field as written: quoted only where the rule above asks for it.
    static QString field(const QString& text);
    // An amount rounded as money::round, with `decimals` places, no grouping, "-" only when
    // the rounded amount is below zero (-0.004 gives 0.00). RAISES DataError for NaN or an
    // infinity.
    static QString amount(double rupees, int decimals = 2);
    // A field made from a typed or imported name, kept from reading as a spreadsheet formula:
    // one that begins with =, +, -, @, TAB or CR gets a leading "'".
    static QString name(const QString& text);

  private:
    std::vector<QStringList> rows_;
};

}  // namespace orvanta
