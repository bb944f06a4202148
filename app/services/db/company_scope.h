#pragma once
// The unit of work in force: which company DatabaseHelper::database() answers for the code that
// runs right now.
//
// A unit of work (DatabaseHelper::runWithCompany) is in force only while its own code runs:
// during the body's first synchronous stretch, and again during each stretch after an await
// that went through CompanyLease::carry. An Entry puts it in force for one such stretch and
// takes it out when the stretch ends, so a unit never stays in force while another coroutine
// runs in its pauses. Entries nest like calls: a unit started or resumed from inside another
// one's stretch is innermost until it pauses, then the outer one is in force again.
#include <QtCore/QString>

#include <memory>

namespace orvanta {

class SqliteDatabase;

// What one unit of work carries. Shared by its lease and every Entry that names it, so that an
// Entry never points at a lease that has gone.
struct LeaseState {
    QString companyId;
    // The company's release count when the lease was taken: a release of the company during the
    // unit (company deletion) makes it differ, and the unit's database is then gone for good.
    quint64 releaseMark = 0;
    // The database handed to the voucher and ledger helpers during this unit, if any.
    std::shared_ptr<SqliteDatabase> handedOver;
    // Set when the unit has returned its lease; an ended unit is never in force.
    bool ended = false;
};

class CompanyScope {
  public:
    // The innermost unit of work in force that has not ended, or nullptr. An entry made with
    // no state puts no unit in force: the search stops there.
    static LeaseState* current();
    // The state current() answers, shared (nullptr when no unit is in force).
    static std::shared_ptr<LeaseState> currentState();

    // Puts `state` (nullptr: no unit) in force for the life of the object. Entries must end in
    // reverse order of their making, as stack objects and the stretches of coroutine code do.
    class Entry {
      public:
        explicit Entry(std::shared_ptr<LeaseState> state);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

      private:
        friend class CompanyScope;
        std::shared_ptr<LeaseState> state_;
        Entry* previous_;
    };

  private:
    static Entry*& innermost();
};

}  // namespace orvanta
