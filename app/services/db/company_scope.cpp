/*
 * Finds the unit in force by walking a per-thread chain of entries, newest first.
 */
#include "company_scope.h"

namespace orvanta {

CompanyScope::Entry*& CompanyScope::innermost() {
    thread_local Entry* top = nullptr;
    return top;
}

LeaseState* CompanyScope::current() {
    return currentState().get();
}

std::shared_ptr<LeaseState> CompanyScope::currentState() {
    for (Entry* e = innermost(); e; e = e->previous_) {
        if (!e->state_) return nullptr;
        // Ended units are skipped: with B ended inside a running A, A answers.
        if (!e->state_->ended) return e->state_;
    }
    return nullptr;
}

CompanyScope::Entry::Entry(std::shared_ptr<LeaseState> state)
    : state_(std::move(state)), previous_(innermost()) {
    innermost() = this;
}

CompanyScope::Entry::~Entry() {
    // Entries destroyed out of order could leave the head pointing at a dead one.
    innermost() = previous_;
}

}  // namespace orvanta
