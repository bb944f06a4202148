#pragma once
// The one guard of a task started and left to run (its caller does not await it): the owner
// holds a Lifeline, the task takes a watch of it before its first co_await, and after every
// co_await it returns at once, touching nothing of its owner, when the watch says the owner is
// gone. A task that touches only state it keeps alive itself (a shared pointer it holds) needs
// no watch.
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

namespace orvanta {

class Lifeline {
  public:
    // What a task holds of its owner; cheap to copy.
    class Watch {
      public:
        // A watch of a QObject owner: gone once the object is destroyed.
        explicit Watch(const QObject* owner) : object_(owner), ofObject_(true) {}
        // True once the owner has been destroyed (or its life ended early).
        bool expired() const { return ofObject_ ? object_.isNull() : life_.expired(); }

      private:
        friend class Lifeline;
        explicit Watch(const std::shared_ptr<const char>& life) : life_(life) {}
        std::weak_ptr<const char> life_;
        QPointer<const QObject> object_;
        bool ofObject_ = false;
    };

    Lifeline() = default;
    // A copy is an owner of its own: its watches are not the original's.
    Lifeline(const Lifeline&) : Lifeline() {}
    Lifeline& operator=(const Lifeline&) { return *this; }
    ~Lifeline() = default;

    Watch watch() const { return Watch(life_); }
    // Ends the owner's life before its destruction (a state whose screen has closed): every
    // watch taken so far says gone; watches taken later too.
    void end() { life_.reset(); }
    bool ended() const { return !life_; }

  private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
};

}  // namespace orvanta
