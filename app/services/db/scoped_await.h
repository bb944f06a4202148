#pragma once
// The awaiter behind CompanyLease::carry: awaits something and resumes the awaiting coroutine
// with its unit of work (or, for a null state, no unit) in force for the stretch of code that
// follows, until that code pauses again or ends.
//
// The resumption goes through a small coroutine of our own (resumeInScope): whoever completes
// the awaited operation resumes it, it opens a CompanyScope::Entry, resumes the awaiting
// coroutine, and closes the entry as soon as that coroutine's stretch returns control, so the
// unit is never left in force behind it.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "services/db/company_scope.h"

namespace orvanta::detail {

class ScopeReentry {
  public:
    struct promise_type {
        ScopeReentry get_return_object() noexcept {
            return ScopeReentry(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        // Frees itself when done; only a reentry that is never resumed is destroyed by hand.
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;

  private:
    explicit ScopeReentry(std::coroutine_handle<promise_type> h) : handle(h) {}
};

// Resumes `awaiting` with an Entry made of `state` open for its stretch. Parameters are taken
// by value: they live in the coroutine's own frame.
template <typename Entry, typename State>
ScopeReentry resumeInScope(State state, std::coroutine_handle<> awaiting) {
    {
        Entry entry(std::move(state));
        awaiting.resume();
    }
    co_return;
}

template <typename A>
decltype(auto) awaiterOf(A& awaitable) {
    if constexpr (requires { awaitable.operator co_await(); }) {
        return awaitable.operator co_await();
    } else if constexpr (requires { operator co_await(awaitable); }) {
        return operator co_await(awaitable);
    } else {
        return static_cast<A&>(awaitable);
    }
}

// Awaits A and resumes with an Entry of `state` in force (Entry is a scope's RAII entry that
// takes the state by value: CompanyScope::Entry, ReportOutputScope::Entry).
// A is a value type (the awaitable was moved in) or an lvalue reference (awaited in place).
// Movable until it is first awaited (the compiler may move it into the coroutine frame); the
// awaiter proper is made on first use.
template <typename Entry, typename State, typename A>
class ScopedAwaitIn {
    using Stored = std::remove_reference_t<A>;
    using Made = decltype(awaiterOf(std::declval<Stored&>()));
    // Whether the awaitable is its own awaiter.
    static constexpr bool kSelf = std::is_lvalue_reference_v<Made>;
    using Awaiter = std::remove_cvref_t<Made>;

  public:
    ScopedAwaitIn(State state, A&& awaitable)
        : state_(std::move(state)), awaitable_(std::forward<A>(awaitable)) {}
    ScopedAwaitIn(ScopedAwaitIn&& other) noexcept(std::is_nothrow_move_constructible_v<Stored>)
        : state_(std::move(other.state_)), awaitable_(std::forward<A>(other.awaitable_)) {}
    ScopedAwaitIn(const ScopedAwaitIn&) = delete;
    ScopedAwaitIn& operator=(const ScopedAwaitIn&) = delete;
    ScopedAwaitIn& operator=(ScopedAwaitIn&&) = delete;

    bool await_ready() { return awaiter().await_ready(); }

    template <typename P>
    auto await_suspend(std::coroutine_handle<P> awaiting) {
        ScopeReentry reentry = resumeInScope<Entry, State>(state_, awaiting);
        const std::coroutine_handle<> resumer = reentry.handle;
        using R = decltype(awaiter().await_suspend(resumer));
        if constexpr (std::is_void_v<R>) {
            try {
                awaiter().await_suspend(resumer);
            } catch (...) {
                reentry.handle.destroy();
                throw;
            }
        } else if constexpr (std::is_same_v<R, bool>) {
            bool suspended = false;
            try {
                suspended = awaiter().await_suspend(resumer);
            } catch (...) {
                reentry.handle.destroy();
                throw;
            }
            // Not suspended: the awaiting coroutine goes on at once, in the stretch in force.
            if (!suspended) reentry.handle.destroy();
            return suspended;
        } else {
            return awaiter().await_suspend(resumer);
        }
    }

    decltype(auto) await_resume() { return awaiter().await_resume(); }

  private:
    Awaiter& awaiter() {
        if constexpr (kSelf) {
            return awaitable_;
        } else {
            if (!made_) made_.emplace(awaiterOf(awaitable_));
            return *made_;
        }
    }

    State state_;
    A awaitable_;
    std::optional<Awaiter> made_;
};

// The company's unit of work carried over an await.
template <typename A>
using ScopedAwait = ScopedAwaitIn<CompanyScope::Entry, std::shared_ptr<LeaseState>, A>;

}  // namespace orvanta::detail
