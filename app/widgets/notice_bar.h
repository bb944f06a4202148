#pragma once
// The notice strip of a page: one short message at a time along the page's bottom edge, later
// ones queued behind it. Each shows for kShowMs and then gives way to the next. Plain for the
// keyboard's hints, green for a success, red for an error, orange for a refusal, navy for the
// success of a payment or receipt.
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <deque>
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

    std::optional<std::pair<QString, Tone>> shown_;
    std::deque<std::pair<QString, Tone>> queue_;
    QTimer timer_;
};

}  // namespace orvanta
