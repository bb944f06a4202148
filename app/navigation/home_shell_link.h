#pragma once
// What a page standing in the home shell may ask of it without knowing the shell itself: the
// company it holds open, and to follow a company's opening, deletion or closing. The shell is
// the one widget round the page that answers these.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace orvanta {

class HomeShellLink {
  public:
    virtual ~HomeShellLink() = default;

    // The identifier of the company the shell holds open; empty when none is.
    virtual QString openCompanyId() const = 0;
    // After a company was opened.
    virtual QCoro::Task<> companyOpened() = 0;
    // Closes the open company.
    virtual QCoro::Task<> closeCompany() = 0;
    // Closes the open company when it is `companyId`.
    virtual QCoro::Task<> companyDeleted(QString companyId) = 0;
    // Selection and active-company preferences back in line with the open company.
    virtual QCoro::Task<> restoreOpenCompanyPrefs() = 0;

    // The shell round `widget` (the widget itself included), or null (a page of the root
    // navigator has none).
    static HomeShellLink* of(const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (auto* link = dynamic_cast<HomeShellLink*>(const_cast<QWidget*>(w))) return link;
        return nullptr;
    }
};

}  // namespace orvanta
