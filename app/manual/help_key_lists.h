#pragma once
// The program's shortcut keys as the help page and the manual list them: a key label exactly as
// printed and the string key of what it does. Either modifier works for "Alt/Ctrl"; "Alt + Ctrl
// + U" needs both; "Alt + F12" works with Alt only.
#include <QtCore/QList>
#include <QtCore/QString>

namespace orvanta {

struct HelpKeyRow {
    QString keyLabel;
    QString stringKey;
};

struct HelpKeyLists {
    // The keys that work everywhere in the shell (23 rows).
    static const QList<HelpKeyRow>& general();
    // The keys of the voucher screens (13 rows).
    static const QList<HelpKeyRow>& voucher();
    // The keys of the bank reconciliation (3 rows).
    static const QList<HelpKeyRow>& bankRecon();
    // A string-table text on one line: every line break becomes one blank.
    static QString oneLine(QString text);
};

}  // namespace orvanta
