#pragma once
// The dashboard's card of the nine transaction tiles, two by two with the ninth alone and
// centred, and the option sheets a tile opens: the type sheet (a new voucher or the month-wise
// list) and the fixed-asset sheet (buy, sell, depreciation schedule). A sheet is a panel that
// rises from the bottom of the page the card is on.
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "screens/desktop/desktop_sources.h"

class QPushButton;
class QLabel;

namespace orvanta {

class CompanyBooks;
struct TxnTypeTile;

// One option sheet: a heading, a divider and its entries.
class TxnOptionSheet final : public QWidget {
    Q_OBJECT
  public:
    struct Entry {
        QString textKey;
        std::function<void()> action;
    };
    // Shown over the bottom of `page`; closes (and deletes itself) when an entry is chosen, on
    // Esc or on a click outside the panel.
    TxnOptionSheet(QWidget* page, const TxnTypeTile& tile, QString heading,
                   std::vector<Entry> entries);

    QString heading() const;
    // The entry buttons, in order.
    const std::vector<QPushButton*>& entryButtons() const { return buttons_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QWidget* panel_;
    QLabel* heading_;
    std::vector<QPushButton*> buttons_;
};

class TxnTypeTileCard final : public QWidget {
    Q_OBJECT
  public:
    // The asset pages its sheet opens read `sources`' books and preferences.
    TxnTypeTileCard(const DesktopSources& sources, QString companyId, QWidget* parent = nullptr);

    // The nine tile buttons in table order.
    const std::vector<QPushButton*>& tileButtons() const { return tiles_; }
    // The sheet open now, or null.
    TxnOptionSheet* openSheet() const { return sheet_; }

    // Tile geometry for a card of inner width `width`: each tile (width − 12) / 2 wide and that
    // divided by 1.6 high.
    static QSize tileSize(int width);

  Q_SIGNALS:
    // A page opened from a sheet has closed: the dashboard reloads its figures.
    void reloadRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void layoutTiles();
    void retranslate();
    void onTile(const TxnTypeTile& tile);
    QWidget* sheetPage() const;
    static QCoro::Task<> pushAndReload(QPointer<TxnTypeTileCard> self, QWidget* page);

    DesktopSources sources_;
    QString companyId_;
    std::vector<QPushButton*> tiles_;
    QPointer<TxnOptionSheet> sheet_;
};

}  // namespace orvanta
