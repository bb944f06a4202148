#pragma once
// The company's cheque-printing settings kept in its preferences: the formats of its bank
// accounts under "<company id>_cheque_formats" (one compact JSON object of account code ->
// format, in the order read, new codes at the end) and the switch that decides whether
// "Print Cheque" is offered after a cheque payment is saved.
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "services/cheques/cheque_format.h"

namespace orvanta {

class PreferenceStore;

// Account code -> format, in stored order.
using ChequeFormats = std::vector<std::pair<QString, ChequeFormat>>;

class ChequeFormatStore {
  public:
    // Every format that reads as an object; a member of the wrong type reads as unset (see
    // ChequeFormat::fromJson), a format that is no object is skipped. Text that is not a JSON
    // object reads as no formats. Never raises.
    static ChequeFormats loadAll(const QString& companyId);
    static std::optional<ChequeFormat> load(const QString& companyId, const QString& accountCode);
    // Puts the format under the code (in its place when the code has one, else at the end) and
    // writes all formats back. Stored text that is not a JSON object is first copied to
    // "<company id>_cheque_formats_bak". RAISES DataError when the preference cannot be written.
    static void save(const QString& companyId, const QString& accountCode,
                     const ChequeFormat& format);
    // Removes the code's format; writes only when one was removed (keeping unreadable text in
    // the backup key as save does). RAISES as save.
    static void remove(const QString& companyId, const QString& accountCode);

    // "<company id>_payment_cheque_printing"; true when not set.
    static bool isEnabled(const QString& companyId);
    static bool isEnabled(const PreferenceStore& prefs, const QString& companyId);
    // RAISES DataError when the preference cannot be written.
    static void setEnabled(const QString& companyId, bool enabled);
    static void setEnabled(PreferenceStore& prefs, const QString& companyId, bool enabled);

    static QString formatsKey(const QString& companyId);
    static QString backupKey(const QString& companyId);

  private:
    static void _saveAll(const QString& companyId, const ChequeFormats& formats);
};

}  // namespace orvanta
