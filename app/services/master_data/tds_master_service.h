#pragma once
// The TDS section master ("final_sme_tds_master_2025.csv") and the rules that pick a party's
// section from it.
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "services/master_data/tds_section.h"

namespace orvanta {

class TdsMasterService {
  public:
    static QString assetPath() {
        return QStringLiteral("assets/data/final_sme_tds_master_2025.csv");
    }

    // Every section of the file in file order, read once and then served from memory.
    // RAISES DataError when the file cannot be read or parse() refuses it (nothing is kept then).
    static std::vector<TdsSection> loadAll();
    // The sections of a master's text: the header row dropped, blank rows and rows with a blank
    // first cell left out; a rate that is a word ("slab") is no rate. RAISES DataError naming
    // file, line and column for a row of other than four cells, a rate with digits that is not
    // a fraction from 0 to 1, or a quote that is never closed.
    static std::vector<TdsSection> parse(const QString& text);

    // The rule of an expense line: the job-worker rule when either flag is set, else the
    // section fixed for the expense account (none for any other account).
    static std::optional<PartyTds> resolve(const QString& accountCode, bool expenseUnderJobWorkPaid,
                                           bool partyUnderJobWorker,
                                           const std::optional<QString>& pan,
                                           const std::vector<TdsSection>& sections);
    // "1023" for an individual or HUF with a valid PAN, else "1024"; an invalid PAN takes 20 %.
    static std::optional<PartyTds> resolveJobWorker(const std::optional<QString>& pan,
                                                    const std::vector<TdsSection>& sections);
    // resolveJobWorker over loadAll(). RAISES what loadAll raises.
    static std::optional<PartyTds> forJobWorker(const std::optional<QString>& pan);
    // The word a party is known by in voucher numbers: the first word of the name, upper-cased
    // and kept to A-Z, 0-9 and "/", that is no title (MR, SHRI, M/S, THE, ...), else the first
    // word; "/" then removed. "PARTY" when no word is left.
    static QString partyShortName(const QString& name);
    // "TDS/" + partyShortName + "/" + the trimmed bill number: the number of a bill's automatic
    // TDS journal before it is made unique.
    static QString autoTdsVoucherNo(const QString& partyName, const QString& billNo);
    // True for the contractor sections "1023" and "1024".
    static bool isContractorSection(const QString& code);

    // A fraction as a percentage: 0.1 -> "10", 0.0075 -> "0.75" (two decimals unless whole).
    static QString pct(double rate);

    // Forgets the cached sections.
    static void resetForTests();
};

}  // namespace orvanta
