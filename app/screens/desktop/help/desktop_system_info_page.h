#pragma once
// The system information page of the home shell: the program, its data, the open company and
// the computer, read once when the page opens, as four cards of label and value rows the user
// can select and copy. It changes nothing.
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace orvanta {

class CircularProgressIndicator;
class DesktopSystemInfoState;
struct DesktopSources;
class SystemInfoProvider;
class WrapRowLayout;

class DesktopSystemInfoPage final : public QWidget {
    Q_OBJECT
  public:
    // The open company from the preferences and books of `sources`.
    explicit DesktopSystemInfoPage(const DesktopSources& sources, QWidget* parent = nullptr);
    // With the facts of `provider` instead of this computer's (tests).
    DesktopSystemInfoPage(const DesktopSources& sources,
                          std::shared_ptr<SystemInfoProvider> provider, QWidget* parent = nullptr);
    ~DesktopSystemInfoPage() override;

    const DesktopSystemInfoState& state() const { return *state_; }
    // The cards shown (object name "sysInfoCard"), in order.
    QList<QWidget*> cards() const;

  Q_SIGNALS:
    void loaded();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void start();
    void rebuild();
    void retranslate();

    std::shared_ptr<DesktopSystemInfoState> state_;
    QLabel* title_;
    CircularProgressIndicator* progress_;
    QWidget* cardHost_;
    WrapRowLayout* cardsLayout_;
    QList<std::pair<QLabel*, QString>> cardTitles_;
};

}  // namespace orvanta
