#pragma once
// The GST returns screen (route "/gst_returns"): one card for GSTR-1 and one for GSTR-9, each
// with a starting and an ending date box and a View button that opens that return's summary
// over this screen. All values and rules live in GstReturnsScreenState.
// Keys: Tab walks starting, ending, View of the first card, then of the second; Space or Enter
// on a date box opens the date picker; Enter on View opens the summary; Esc closes the screen.
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include <array>
#include <vector>

#include "reports/gst/gst_returns_state.h"
#include "reports/report_page.h"
#include "reports/report_sources.h"

class QLabel;

namespace orvanta {

class GstReturnsScreen final : public ReportPage {
    Q_OBJECT
  public:
    using Return = GstReturnsScreenState::Return;

    // `sources` are passed on to the summaries it opens.
    GstReturnsScreen(ReportSources sources, QString companyId, QWidget* parent = nullptr);

    const QString& companyId() const { return state_.companyId(); }
    GstReturnsScreenState& state() { return state_; }
    QPushButton* dateBox(Return card, bool starting) const;
    // The text a date box shows now.
    QString dateBoxText(Return card, bool starting) const;
    QPushButton* viewButton(Return card) const { return views_[size_t(card)]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslate() override;
    QWidget* firstFocus() const override { return dateBox(Return::gstr1, true); }

  private:
    QWidget* _returnCard(Return card, QWidget* parent);
    QCoro::Task<> _pickDate(Return card, bool starting);
    void open(Return card);
    void refresh();
    void keep(QCoro::Task<> task);

    ReportSources sources_;
    GstReturnsScreenState state_;
    std::vector<QCoro::Task<>> running_;
    // GSTR-1 starting, ending, GSTR-9 starting, ending.
    std::array<QPushButton*, 4> boxes_{};
    std::array<QLabel*, 4> boxTexts_{};
    std::array<QLabel*, 4> boxLabels_{};
    std::array<QPushButton*, 2> views_{};
};

}  // namespace orvanta
