#pragma once
// The shortcut-key page of the home shell: three cards (general keys, voucher keys, bank
// reconciliation keys) of key chips and their descriptions in the interface language. The key
// labels stay as printed. It holds nothing: a language change rebuilds the texts.
#include <QtWidgets/QWidget>

class QLabel;
class QScrollArea;

namespace orvanta {

class WrapRowLayout;

class DesktopHelpPage final : public QWidget {
    Q_OBJECT
  public:
    explicit DesktopHelpPage(QWidget* parent = nullptr);

    // The cards in order (object name "helpCard"), for tests and screenshots.
    QList<QWidget*> cards() const { return cards_; }
    // One card's title, and its rows as "key label" and "description".
    QString cardTitle(int card) const;
    QList<std::pair<QString, QString>> cardRows(int card) const;
    // The title over the cards.
    QString title() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    struct Card {
        QString titleKey;
        QLabel* title = nullptr;
        QList<std::pair<QLabel*, QLabel*>> rows;  // chip, description
        QList<QString> stringKeys;
    };
    void retranslate();

    QLabel* title_;
    QList<QWidget*> cards_;
    QList<Card> cardTexts_;
};

}  // namespace orvanta
