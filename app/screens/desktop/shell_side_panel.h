#pragma once
// The desktop home shell's side panel: the six section cards on a dark blue gradient, a
// divider, and the product's footer (logo, name, slogan).
#include <QtCore/QVariantAnimation>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>

#include "screens/desktop/desktop_section.h"

class QLabel;

namespace orvanta {

// One section's card: icon tile, title over subtitle, a chevron. An enabled card is a Tab stop
// (a click does not take the focus from the page): Enter or Space opens it as a click does, Up
// and Down go to the card above or below.
class ShellNavCard final : public QWidget {
    Q_OBJECT
  public:
    ShellNavCard(DesktopSection section, std::function<void(DesktopSection)> onTap,
                 QWidget* parent = nullptr);

    DesktopSection section() const { return section_; }
    void setHighlighted(bool on);
    bool highlighted() const { return highlighted_; }
    void setCardEnabled(bool on);
    bool cardEnabled() const { return enabled_; }
    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override { return {316, 72}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();
    // The enabled card `step` places below (above, when negative) this one, if any.
    ShellNavCard* neighbour(int step) const;

    DesktopSection section_;
    std::function<void(DesktopSection)> onTap_;
    bool highlighted_ = false;
    bool enabled_ = true;
    bool hovered_ = false;
    QVariantAnimation glow_;  // 0 plain … 1 highlighted, over 150 ms
};

class ShellSidePanel final : public QWidget {
    Q_OBJECT
  public:
    ShellSidePanel(std::function<void(DesktopSection)> onCardTap, std::function<void()> onEmptyTap,
                   QWidget* parent = nullptr);

    ShellNavCard* card(DesktopSection section) const { return cards_.at(section); }
    // The first card in section order that is enabled; null when none is.
    ShellNavCard* firstEnabledCard() const;
    // Highlight and enabled state of every card.
    void update(std::optional<DesktopSection> highlighted, bool companyOpen);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    std::map<DesktopSection, ShellNavCard*> cards_;
    std::function<void()> onEmptyTap_;
    QLabel* slogan_;
};

}  // namespace orvanta
