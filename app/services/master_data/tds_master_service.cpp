/*
 * Decides which TDS section and rate apply to a payment, from a CSV master of sections that is
 * parsed once and cached. resolve() sends job work to resolveJobWorker(), which chooses by the
 * PAN, and other expenses through the fixed map from account to section. Both end in
 * lastWithCode() and ruleFor(), which settle the rate. The resolvers work on the sections passed
 * in; forJobWorker() is the shortcut that takes them from loadAll(). The remaining methods build
 * voucher numbers and percentage texts.
 */
#include "tds_master_service.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "services/db/chart/tds_section_map.h"

#include <algorithm>
#include <map>

#include "services/master_data/app_data_store.h"
#include "utils/files/master_csv.h"
#include "utils/money.h"

namespace orvanta {

namespace {
// Unset means not read yet. loadAll() assigns only after parse() has returned, so a throw leaves
// it unset and the next call reads the file again.
std::optional<std::vector<TdsSection>>& sectionCache() {
    static std::optional<std::vector<TdsSection>> sections;
    return sections;
}

// Keys must be in lower case without outer spaces, because parse() trims and lower-cases the cell
// before the lookup.
const std::map<QString, QString>& ledgerLabels() {
    static const std::map<QString, QString> labels{
        {QStringLiteral("tds salary"), QStringLiteral("ACC_TDS_SALARY")},
        {QStringLiteral("tds job work"), QStringLiteral("ACC_TDS_JOB_WORK")},
        {QStringLiteral("tds professional & technical fees"),
         QStringLiteral("ACC_TDS_PROF_TECH_FEES")},
        {QStringLiteral("tds on interest"), QStringLiteral("ACC_TDS_INTEREST")},
        {QStringLiteral("tds rent"), QStringLiteral("ACC_TDS_RENT")},
        {QStringLiteral("tds on dividend"), QStringLiteral("ACC_TDS_DIVIDEND")},
        {QStringLiteral("tds commission & brokerage"), QStringLiteral("ACC_TDS_COMMISSION")},
        {QStringLiteral("tds on purchase of goods"), QStringLiteral("ACC_TDS_PURCHASE_GOODS")},
        {QStringLiteral("tds on e-commerce"), QStringLiteral("ACC_TDS_ECOMMERCE")},
        {QStringLiteral("tds transportation"), QStringLiteral("ACC_TDS_TRANSPORT")},
    };
    return labels;
}

// Expense accounts whose section is fixed: the one map the chart of accounts also marks.
const std::map<QString, QString>& expenseSections() {
    // The two ends come from separate calls, so tdsSectionMap() has to return a reference to one
    // lasting container, not a fresh copy.
    static const std::map<QString, QString> sections(tdsSectionMap().begin(),
                                                     tdsSectionMap().end());
    return sections;
}

// A fraction like the section rates, so 20 %; ruleFor() uses it when the PAN is not valid.
constexpr double kHigherRate = 0.2;

QString normalisedPan(const std::optional<QString>& pan) {
    return pan.value_or(QString()).trimmed().toUpper();
}

// Needs the output of normalisedPan(): the pattern knows capitals only, so "aaapa1234a" would fail
// as typed.
bool isValidPan(const QString& normalised) {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]$"));
    return re.match(normalised).hasMatch();
}

// Where a code occurs twice the later row wins. The pointer leads into `sections` and holds only
// while that vector is unchanged; null means no such code.
const TdsSection* lastWithCode(const std::vector<TdsSection>& sections, const QString& code) {
    const TdsSection* found = nullptr;
    for (const auto& s : sections)
        if (s.code == code) found = &s;
    return found;
}

std::optional<PartyTds> ruleFor(const TdsSection* section, bool validPan) {
    // A section without a fixed rate gives no rule even when the PAN is missing; the higher rate
    // does not step in for it.
    if (!section || !section->rate) return std::nullopt;
    // With a section rate of 0.01, a valid PAN gives 0.01 and false, any other PAN 0.2 and true.
    if (validPan) return PartyTds{*section, *section->rate, false};
    return PartyTds{*section, kHigherRate, true};
}
}  // namespace

std::vector<TdsSection> TdsMasterService::parse(const QString& text) {
    std::vector<TdsSection> out;
    const MasterCsv csv(QStringLiteral("final_sme_tds_master_2025.csv"), text);
    for (const MasterCsv::Row& r : csv.rows()) {
        // Checked before the blank-title skip, so a row of another width is refused even when its
        // title is empty. It also makes the at(1) and at(3) reads below valid.
        if (r.cells.size() != 4)
            csv.refuse(r, -1, QStringLiteral("%1 cells where a section has 4").arg(r.cells.size()));
        const QStringList& row = r.cells;
        if (row.at(0).trimmed().isEmpty()) continue;
        TdsSection s;
        s.title = row.at(0).trimmed();
        const qsizetype space = s.title.indexOf(u' ');
        // The code is the title up to its first space, or the whole title if it has none.
        // lastWithCode() compares it exactly, so a title must begin with the code.
        s.code = space < 0 ? s.title : s.title.left(space);
        // A word such as "slab" means the section has no fixed rate; anything with a digit in it
        // must be a fraction from 0 to 1 ("10%" or "0,1" would otherwise read as no TDS).
        const QString rate = row.at(1).trimmed();
        bool readsAsNumber = false;  // "inf" and "nan" too
        rate.toDouble(&readsAsNumber);
        // "slab" and an empty cell fail both tests and leave the rate unset. "10%" passes by its
        // digits and "inf" by reading as a number, so both reach the range check.
        if (readsAsNumber ||
            std::any_of(rate.begin(), rate.end(), [](QChar c) { return c.isDigit(); }))
            s.rate = csv.number(r, 1, 0, 1);
        const auto label = ledgerLabels().find(row.at(3).trimmed().toLower());
        if (label != ledgerLabels().end()) s.ledgerCode = label->second;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<TdsSection> TdsMasterService::loadAll() {
    if (!sectionCache()) sectionCache() = parse(AppDataStore::load(assetPath()));
    return *sectionCache();
}

std::optional<PartyTds> TdsMasterService::resolveJobWorker(
    const std::optional<QString>& pan, const std::vector<TdsSection>& sections) {
    const QString p = normalisedPan(pan);
    const bool valid = isValidPan(p);
    // `valid` must come first: it guarantees ten characters, without which at(3) could be out of
    // range. The fourth letter of a PAN tells the holder's kind, P for an individual and H for a
    // Hindu undivided family: "AAAPA1234A" leads to 1023, "AAACA1234A" to 1024. A missing or
    // malformed PAN also leads to 1024, at the higher rate.
    const bool individualOrHuf = valid && (p.at(3) == u'P' || p.at(3) == u'H');
    const QString code = individualOrHuf ? QStringLiteral("1023") : QStringLiteral("1024");
    return ruleFor(lastWithCode(sections, code), valid);
}

std::optional<PartyTds> TdsMasterService::resolve(const QString& accountCode,
                                                  bool expenseUnderJobWorkPaid,
                                                  bool partyUnderJobWorker,
                                                  const std::optional<QString>& pan,
                                                  const std::vector<TdsSection>& sections) {
    // Job work is tested first, so either flag overrides a section fixed for the account.
    if (expenseUnderJobWorkPaid || partyUnderJobWorker) return resolveJobWorker(pan, sections);
    const auto fixed = expenseSections().find(accountCode);
    if (fixed == expenseSections().end()) return std::nullopt;
    return ruleFor(lastWithCode(sections, fixed->second), isValidPan(normalisedPan(pan)));
}

std::optional<PartyTds> TdsMasterService::forJobWorker(const std::optional<QString>& pan) {
    return resolveJobWorker(pan, loadAll());
}

QString TdsMasterService::partyShortName(const QString& name) {
    static const QSet<QString> titles = {
        QStringLiteral("MD"),  QStringLiteral("MOHD"), QStringLiteral("MOHAMMAD"),
        QStringLiteral("M/S"), QStringLiteral("MS"),   QStringLiteral("SHRI"),
        QStringLiteral("SH"),  QStringLiteral("MR"),   QStringLiteral("MRS"),
        QStringLiteral("SMT"), QStringLiteral("THE")};
    // Compiled once: a pattern built per call costs more than the split itself.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString& raw : name.toUpper().split(spaces, Qt::SkipEmptyParts)) {
        QString word;
        // The slash is kept for now so that "M/S" can match the titles; "M/s." loses its dot and
        // becomes "M/S". A name written wholly in another script leaves no words and ends as
        // "PARTY".
        for (const QChar c : raw)
            if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/') word += c;
        if (!word.isEmpty()) words << word;
    }
    if (words.isEmpty()) return QStringLiteral("PARTY");
    // Stands when every word is a title: "Shri" alone gives "SHRI". Otherwise the first word that
    // is no title replaces it, so "M/s. Steel Traders" gives "STEEL".
    QString chosen = words.first();
    for (const QString& word : words) {
        if (titles.contains(QString(word).remove(u'.'))) continue;
        chosen = word;
        break;
    }
    // Slashes separate the parts of the voucher number, so none may come from the name; a bare
    // "M/S" becomes "MS".
    return chosen.remove(u'/');
}

QString TdsMasterService::autoTdsVoucherNo(const QString& partyName, const QString& billNo) {
    // "M/s. Steel Traders" with bill " 45 " gives "TDS/STEEL/45".
    return QStringLiteral("TDS/") + partyShortName(partyName) + QLatin1Char('/') + billNo.trimmed();
}

bool TdsMasterService::isContractorSection(const QString& code) {
    // The same two codes that resolveJobWorker() chooses between; a change there has to be made
    // here too.
    return code == QStringLiteral("1023") || code == QStringLiteral("1024");
}

void TdsMasterService::resetForTests() {
    sectionCache().reset();
}

QString TdsMasterService::pct(double rate) {
    // In hundredths of a percent, so that 0.1 gives exactly "10".
    const qint64 hundredths = money::toPaise(rate * 100.0);
    // Whole percentages are written without decimals, the others with two: 0.1 is 1000 hundredths
    // and gives "10", 0.075 is 750 and gives "7.50".
    if (hundredths % 100 == 0) return QString::number(hundredths / 100);
    return QString::number(money::fromPaise(hundredths), 'f', 2);
}

}  // namespace orvanta
