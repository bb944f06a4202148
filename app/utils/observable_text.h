#pragma once
// A text value that tells its listeners when it changes.
#include <QtCore/QObject>
#include <QtCore/QString>

namespace orvanta {

class ObservableText final : public QObject {
    Q_OBJECT
  public:
    explicit ObservableText(QObject* parent = nullptr) : QObject(parent) {}
    const QString& value() const { return value_; }
    // Emits changed() only when the value differs from the current one.
    void setValue(const QString& value) {
        if (value == value_) return;
        value_ = value;
        Q_EMIT changed(value_);
    }

  Q_SIGNALS:
    void changed(const QString& value);

  private:
    QString value_;
};

}  // namespace orvanta
