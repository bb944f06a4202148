#pragma once
// Watches a name field (an account name, an item name) and tells its owner, live, whether the
// text repeats a name that already exists. Names compare normalised: trimmed, lower-cased, runs
// of white space (tabs, line breaks, the other Unicode spaces) as one blank. While the name is a
// duplicate the field keeps the focus: leaving it sends the focus back.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>

class QLineEdit;

namespace orvanta {

class DuplicateNameGuard final : public QObject {
    Q_OBJECT
  public:
    // The names the field must not repeat; for an edit the owner leaves out the record's own.
    using Loader = std::function<QCoro::Task<QStringList>()>;

    // `field` is the owner's; `onChanged` is called when the duplicate state flips. Nothing
    // starts before attach().
    DuplicateNameGuard(QLineEdit* field, Loader loader, std::function<void()> onChanged,
                       QObject* parent = nullptr);

    // Starts watching the text and the focus, and starts reload() without waiting for it.
    void attach();
    // Loads the names again, then re-evaluates. An answer that arrives after dispose() (or after
    // the guard is gone) changes nothing.
    QCoro::Task<> reload();
    // Whether the normalised text of the field is one of the names; a blank text never is.
    bool isDuplicate() const;
    // The state last reported through onChanged.
    bool duplicate() const { return duplicate_; }
    static QString normalize(const QString& text);
    // Stops watching; the owner calls it when its screen goes away.
    void dispose();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onText();

    QPointer<QLineEdit> field_;
    Loader loader_;
    std::function<void()> onChanged_;
    QSet<QString> names_;
    bool duplicate_ = false;
    bool disposed_ = false;
    QMetaObject::Connection textConnection_;
};

}  // namespace orvanta
