#include "company_scope.h"

namespace orvanta {

CompanyScope::Entry*& CompanyScope::innermost() {
    thread_local Entry* top = nullptr;
    return top;
}

LeaseState* CompanyScope::current() {
    for (Entry* e = innermost(); e; e = e->previous_) {
        if (!e->state_->ended) return e->state_.get();
    }
    return nullptr;
}

CompanyScope::Entry::Entry(std::shared_ptr<LeaseState> state)
    : state_(std::move(state)), previous_(innermost()) {
    innermost() = this;
}

CompanyScope::Entry::~Entry() { innermost() = previous_; }

}  // namespace orvanta
