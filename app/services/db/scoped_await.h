#pragma once
// The awaiter behind CompanyLease::carry: awaits something and resumes the awaiting coroutine
// with its unit of work in force for the stretch of code that follows, until that code pauses
// again or ends.
//
// The resumption goes through a small coroutine of our own (resumeInScope): whoever completes
// the awaited operation resumes it, it opens a CompanyScope::Entry, resumes the awaiting
// coroutine, and closes the entry as soon as that coroutine's stretch returns control, so the
// unit is never left in force behind it.
#include <coroutine>
#include <exception>
#include <memory>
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

// Parameters are taken by value: they live in the coroutine's own frame.
inline ScopeReentry resumeInScope(std::shared_ptr<LeaseState> state,
                                  std::coroutine_handle<> awaiting) {
    {
        CompanyScope::Entry entry(std::move(state));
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

// A is a value type (the awaitable was moved in) or an lvalue reference (awaited in place).
template <typename A>
class ScopedAwait {
public:
    ScopedAwait(std::shared_ptr<LeaseState> state, A&& awaitable)
        : state_(std::move(state)),
          awaitable_(std::forward<A>(awaitable)),
          awaiter_(awaiterOf(awaitable_)) {}
    ScopedAwait(const ScopedAwait&) = delete;
    ScopedAwait& operator=(const ScopedAwait&) = delete;

    bool await_ready() { return awaiter_.await_ready(); }

    template <typename P>
    auto await_suspend(std::coroutine_handle<P> awaiting) {
        ScopeReentry reentry = resumeInScope(state_, awaiting);
        const std::coroutine_handle<> resumer = reentry.handle;
        using R = decltype(awaiter_.await_suspend(resumer));
        if constexpr (std::is_void_v<R>) {
            try {
                awaiter_.await_suspend(resumer);
            } catch (...) {
                reentry.handle.destroy();
                throw;
            }
        } else if constexpr (std::is_same_v<R, bool>) {
            bool suspended = false;
            try {
                suspended = awaiter_.await_suspend(resumer);
            } catch (...) {
                reentry.handle.destroy();
                throw;
            }
            // Not suspended: the awaiting coroutine goes on at once, in the stretch in force.
            if (!suspended) reentry.handle.destroy();
            return suspended;
        } else {
            return awaiter_.await_suspend(resumer);
        }
    }

    decltype(auto) await_resume() { return awaiter_.await_resume(); }

private:
    using Awaiter = decltype(awaiterOf(std::declval<std::remove_reference_t<A>&>()));

    std::shared_ptr<LeaseState> state_;
    A awaitable_;
    Awaiter awaiter_;
};

}  // namespace orvanta::detail
