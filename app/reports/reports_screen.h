#pragma once
// The reports hub: one card per report of the company (ledger to balance sheet, then the GST
// returns and the TDS report where they apply), each opening its report by route with the
// hub's company identifier. It reads no data of its own.
#include <QtWidgets/QWidget>

#include <vector>

#include "widgets/icons/shell_glyphs.h"

class QVBoxLayout;

namespace orvanta {

class AppBar;
struct MakerContact;

struct ReportEntry {
    const char* titleKey;
    const char* descriptionKey;
    ShellGlyph icon;
    const char* route;
    QRgb lightColor;
    QRgb iconColor;
};

class ReportsScreen final : public QWidget {
    Q_OBJECT
  public:
    // The footer shows the contacts of `maker`.
    ReportsScreen(const MakerContact& maker, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return companyId_; }
    AppBar* appBar() const { return bar_; }
    // The cards shown now, in order.
    const std::vector<QWidget*>& cards() const { return cards_; }

    // The entries in order: the six books always, the GST returns only with `gst`, the TDS
    // report only with `tds`.
    static std::vector<ReportEntry> entries(bool gst, bool tds);
    // Pushes the entry's route with {"companyId": the hub's identifier}, not waited for.
    void open(const ReportEntry& entry);

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();

    QString companyId_;
    AppBar* bar_;
    QWidget* list_;
    std::vector<QWidget*> cards_;
    std::vector<ReportEntry> shown_;
};

}  // namespace orvanta
