#pragma once
// What the outstanding engine hands out: a party's balance in a group summary, its open
// bill-wise items with their age, and its line of the ageing statement. Immutable values in
// rupees; every amount of a bill is a whole number of paise.
#include <QtCore/QString>

#include <vector>

namespace orvanta {

// One line of the group summary.
struct PartyBalance {
    QString accountCode;
    QString partyName;
    double balance = 0.0;  // debit positive, on every group
};

// One open bill-wise item of a party on the report date.
struct OutstandingBill {
    QString source;  // "invoice", "opening_balance" or "journal"
    QString vType;   // "SALE", "CREDIT_NOTE", "PURCHASE", "DEBIT_NOTE", "OPENING", "JOURNAL"
    qint64 refId = 0;
    QString refNo;
    QString refDate;  // yyyy-mm-dd
    int sign = 1;     // +1 adds to what is outstanding in the group's direction, -1 reduces it
    double original = 0.0;
    double adjusted = 0.0;    // cleared by receipts or payments up to the report date
    double tds = 0.0;         // deducted by TDS journals up to the report date
    double balanceDue = 0.0;  // at least 0.01
    int age = 0;              // days from the bill's date to the report date (negative after it)

    // balanceDue x sign.
    double pending() const { return sign < 0 ? -balanceDue : balanceDue; }
};

// The open items of one party and its balance in the group's direction: positive when the
// party owes the company on Sundry Debtors, when the company owes the party on any other group.
struct PartyBillWise {
    std::vector<OutstandingBill> bills;  // by bill date, oldest first
    double balance = 0.0;

    // The sum of every bill's balance due x sign (summed in whole paise).
    double billsTotal() const;
    // balance - billsTotal(): what no open bill explains.
    double onAccount() const { return balance - billsTotal(); }
};

// One line of the ageing statement: the four buckets add up to the party's billsTotal().
struct PartyAgeing {
    QString accountCode;
    QString partyName;
    double upTo30 = 0.0;
    double days31To60 = 0.0;
    double days61To90 = 0.0;
    double above90 = 0.0;
    double onAccount = 0.0;
    double netBalance = 0.0;

    double bucketsTotal() const { return upTo30 + days31To60 + days61To90 + above90; }
};

}  // namespace orvanta
