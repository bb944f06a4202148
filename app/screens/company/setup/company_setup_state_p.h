#pragma once
// What the company set-up's state files share.
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "screens/company/setup/company_setup_state.h"
#include "services/company/company_setup_store.h"

namespace orvanta {

namespace {

const QString kPrimaryBank = CompanySetupStore::primaryBankCode();

inline void debugLine(const QString& line) {
    qDebug().noquote() << line;
}

// The bank account a form describes, as its ledger is to hold it.
inline CompanyBankAccount bankAccountOf(const BankEntryForm& f) {
    CompanyBankAccount a;
    a.name = f.bankName.trimmed();
    a.openingBalance = CompanySetupState::signedOpening(f);
    a.accountNo = f.accountNo.trimmed();
    a.ifsc = f.ifsc.trimmed().toUpper();
    a.branch = f.branch.trimmed();
    return a;
}

// The kept lines of a terms text, without their numbers.
inline QStringList termLines(const QString& terms, bool dropJurisdiction) {
    static const QRegularExpression number(QStringLiteral("^\\d+\\.\\s*"));
    QStringList kept;
    for (const QString& line : terms.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        if (dropJurisdiction && line.contains(QStringLiteral("jurisdiction"), Qt::CaseInsensitive))
            continue;
        QString body = line.trimmed();
        body.remove(number);
        body = body.trimmed();
        if (!body.isEmpty()) kept << body;
    }
    return kept;
}

inline QString numbered(const QStringList& lines) {
    QStringList out;
    for (int i = 0; i < lines.size(); ++i)
        out << QString::number(i + 1) + QStringLiteral(". ") + lines[i];
    return out.join(QLatin1Char('\n'));
}

}  // namespace

}  // namespace orvanta
