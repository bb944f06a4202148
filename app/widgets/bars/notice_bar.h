#pragma once
// The notice strip of a page: one short message at a time along the page's bottom edge, later
// ones queued behind it. Each shows for kShowMs and then gives way to the next. Plain for the
// keyboard's hints, green for a success, red for an error, orange for a refusal, navy for the
// success of a payment or receipt. An action notice (an Undo) carries a button and stays until it
// is dismissed or replaced.
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

class QPushButton;

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace orvanta {

class NoticeBar final : public QLabel {
    Q_OBJECT
  public:
    enum class Tone { plain, success, error, warning, navy };
    static constexpr int kShowMs = 4000;

    // The bar over the pages of the nearest stack of pages around `widget` (shared by its pages,
    // so that a notice outlives the page that posted it), else over its window. Made on first
    // use.
    // REQUIRES: widget is not null.
    static NoticeBar* of(QWidget* widget);

    // Shows `text` now when nothing is shown, else after the notices before it.
    void post(const QString& text, Tone tone = Tone::plain);
    // Hides the notice shown; the next one queued, if any, takes its place.
    void dismiss();

    // Shows `text` at once with a button `actionText`, in place of the notice shown and of those
    // waiting, and keeps it (no time-out) until it is dismissed or a later notice replaces it.
    // The button, or triggerAction(), dismisses it and then runs `action`. It is dismissed
    // when `owner` is destroyed.
    // REQUIRES: owner is not null.
    void postAction(const QString& text, Tone tone, const QString& actionText,
                    std::function<void()> action, QObject* owner);
    // Runs the shown notice's action as its button does; false when the shown notice has none.
    bool triggerAction();
    // Dismisses the shown notice when it is an action notice posted by `owner`.
    void dismissActionOf(const QObject* owner);
    bool hasAction() const { return bool(action_); }
    // Who posted the shown action notice; null when none is shown.
    QObject* actionOwner() const { return action_ ? actionOwner_.data() : nullptr; }
    QPushButton* actionButton() const { return actionButton_; }

    // The text shown now (empty when none), and the ones waiting after it.
    QString shownText() const { return shown_ ? shown_->first : QString(); }
    QStringList pendingTexts() const;
    std::optional<Tone> shownTone() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit NoticeBar(QWidget* page);
    void showNext();
    void place();
    void dropAction();

    std::optional<std::pair<QString, Tone>> shown_;
    std::deque<std::pair<QString, Tone>> queue_;
    QTimer timer_;
    QPushButton* actionButton_ = nullptr;
    std::function<void()> action_;
    QPointer<QObject> actionOwner_;
    QMetaObject::Connection ownerGone_;
};

}  // namespace orvanta
