#pragma once
// A process-wide observable value that screens bind to: read value(), connect to changed().
#include <QtCore/QObject>

#include <utility>

namespace orvanta {

class ValueNotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Emitted after the value changed (never for a write of the value it already holds).
    void changed();
};

template <typename T>
class ValueNotifier : public ValueNotifierBase {
public:
    explicit ValueNotifier(T initial) : value_(std::move(initial)) {}

    const T& value() const { return value_; }
    void setValue(T v) {
        if (v == value_) return;
        value_ = std::move(v);
        Q_EMIT changed();
    }

private:
    T value_;
};

}  // namespace orvanta
