#pragma once
// What the company set-up's state files share.
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include "screens/company/setup/company_setup_state.h"

namespace orvanta {

namespace {

const QString kBankAccountsGroup = QStringLiteral("GRP_BANK_ACCOUNTS");
const QString kPrimaryBank = QStringLiteral("ACC_PRIMARY_BANK");

inline void debugLine(const QString& line) {
    qDebug().noquote() << line;
}

// The bank ledger row of a form, in the column order of insertBankSql.
inline QVariantList bankValues(const QString& companyId, const QString& code,
                               const BankEntryForm& f, int isDefault) {
    const QString name = f.bankName.trimmed();
    return {companyId,
            code,
            name,
            name,
            kBankAccountsGroup,
            QStringLiteral("N"),
            0,
            CompanySetupState::signedOpening(f),
            f.accountNo.trimmed(),
            f.ifsc.trimmed().toUpper(),
            f.branch.trimmed(),
            isDefault};
}

const QString kInsertBank = QStringLiteral(
    "INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, is_system, "
    "is_gst_ledger, opening_balance, bank_account_no, bank_ifsc_code, bank_branch_address, "
    "is_default_bank) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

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
