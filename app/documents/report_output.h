#pragma once
// Which output a report button asked for, carried along the report's own asynchronous steps so
// that the report's print routine never takes it as a parameter, and the save-and-open step
// shared by the PDF and spreadsheet outputs.
//
// A kind is in force only while its run's own code runs: the body's first synchronous stretch,
// and each stretch after an await made through the run's carry(). Runs that overlap (one waits
// on a dialog while another starts) each see their own kind; outside every run it is print.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

#include "services/db/scoped_await.h"

namespace orvanta {

enum class ReportOutput { print, pdf, excel };

// "ReportOutput.print", "ReportOutput.pdf", "ReportOutput.excel".
QString reportOutputText(ReportOutput kind);

class ReportOutputScope {
  public:
    struct State {
        ReportOutput kind;
    };

    // Handed to a run's body: awaits something and resumes the body with the run's kind in force.
    class Carry {
      public:
        explicit Carry(std::shared_ptr<const State> state) : state_(std::move(state)) {}
        template <typename A>
        auto carry(A&& awaitable) const;

      private:
        std::shared_ptr<const State> state_;
    };

    // Calls body(Carry) at once with `kind` in force and returns what it returns (for a
    // coroutine, its task, not awaited). Errors of the body are not caught.
    // REQUIRES: body is not itself a capturing coroutine lambda (its captures end when run
    // returns); let it call a coroutine function that takes what it needs by value.
    template <typename Body>
    static auto run(ReportOutput kind, Body&& body) {
        auto state = std::make_shared<const State>(State{kind});
        Entry entry(state);
        return std::forward<Body>(body)(Carry(state));
    }

    // The kind of the innermost run whose code is running; print outside every run.
    static ReportOutput current();

    // Offers `bytes` in the save dialog with one file type (`typeLabel`, `extension` without a
    // point) and `suggestedName`; cancelled: nothing is written. A chosen path whose lower-cased
    // form lacks "." + extension gets it appended. The file is written through a temporary file
    // beside it and renamed into place (an earlier file there is replaced), then opened with its
    // default program, a failure of which is ignored.
    // RAISES DataError when the file cannot be written.
    static QCoro::Task<> saveAndOpen(QByteArray bytes, QString extension, QString typeLabel,
                                     QString suggestedName);

    // Puts a run's state in force for the life of the object; entries end in reverse order.
    class Entry {
      public:
        explicit Entry(std::shared_ptr<const State> state);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

      private:
        friend class ReportOutputScope;
        std::shared_ptr<const State> state_;
        Entry* previous_;
    };

  private:
    static Entry*& innermost();
};

template <typename A>
auto ReportOutputScope::Carry::carry(A&& awaitable) const {
    return detail::ScopedAwaitIn<Entry, std::shared_ptr<const State>, A>(
        state_, std::forward<A>(awaitable));
}

}  // namespace orvanta
