#pragma once
// What the desktop welcome page shows and where, apart from its widgets: the open company's
// parts that appear (top-right bar, user menu, proprietor line, PAN line) and the free layout
// over the width and height above the footer.
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include "screens/desktop/companies/open_company_info.h"

namespace orvanta {

class DesktopWelcomeState {
  public:
    static constexpr int kFooterHeight = 92;
    static constexpr int kTextLeft = 64;

    DesktopWelcomeState(OpenCompanyRecord company, bool hasDashboard)
        : company_(std::move(company)), hasDashboard_(hasDashboard) {}

    const OpenCompanyRecord& company() const { return company_; }
    bool hasDashboard() const { return hasDashboard_; }
    bool companyOpen() const { return static_cast<bool>(company_); }

    // The top-right bar, the accent bar and the company card: only with a company open.
    bool showsCompany() const { return companyOpen(); }
    // The user menu: only when the open company has a security user.
    bool showsUserMenu() const { return company_ && !company_->userName.isEmpty(); }
    // The proprietor's name trimmed; empty: no line.
    QString proprietorLine() const {
        return company_ ? company_->proprietorName.trimmed() : QString();
    }
    // The card's PAN line, "PAN : <pan>"; empty: no line.
    QString panLine() const {
        return company_ && !company_->pan.isEmpty() ? QStringLiteral("PAN : ") + company_->pan
                                                    : QString();
    }
    // The picture shows only without the dashboard.
    bool showsPicture() const { return !hasDashboard_; }

    // The greeting's width: W x 0.5 without dashboard, W x 0.42 with it, held in 380..620.
    static int greetingWidth(int width, bool hasDashboard);
    // The dashboard in an area of `size`: 46 % of the width, 96 from the top, 28 from the right
    // and 16 from the bottom.
    static QRect dashboardRect(const QSize& size);
    // The picture: the right 55 % of the width over the full height.
    static QRect pictureRect(const QSize& size);
    // Where a picture of `picture`'s size is drawn in a room of `room` (the pictureRect): as
    // high as the room unless that makes it wider than the room, then as wide as the room; at
    // the room's left edge, centred up and down. Always inside the room, so that no part of the
    // picture is cut off.
    static QRectF pictureFit(const QSize& room, const QSizeF& picture);

  private:
    OpenCompanyRecord company_;
    bool hasDashboard_;
};

}  // namespace orvanta
