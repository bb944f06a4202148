#pragma once
// The fixed rules of a financial year, which need no books: 1 April to 31 March, named by the
// start year; a year locks after 30 September, 23:59:59 local time, of the year in which it ends
// ("now" comes from Clock); its closing journal is "FYCLOSE-<start year>" and clears the ledgers
// under eight root groups. The rooms below the years (vouchers, reports) read them from here.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class FinancialYearRules {
  public:
    // "FYCLOSE-2024".
    static QString closingVoucherNo(int startYear);
    // The eight groups whose ledgers (and the user-made groups below them) a closing clears
    // into ACC_PROFIT_LOSS: sales, purchase, direct and indirect expense and income,
    // depreciation and capital gains.
    static const QStringList& closingRootGroups();
    // Start year of the year holding a yyyy-mm-dd date (2025-03-31 -> 2024). RAISES DataError
    // when the text does not begin with two integers separated by "-".
    static int fyStartYearForDate(const QString& date);
    // Whether the date's year is past its lock moment. RAISES as fyStartYearForDate.
    static bool isDateLocked(const QString& date);
    // Whether now is strictly after the year's lock moment.
    static bool isFYLocked(int startYear);
    // 30 September of startYear + 1, 23:59:59, local time.
    static QDateTime lockMoment(int startYear);
};

}  // namespace orvanta
