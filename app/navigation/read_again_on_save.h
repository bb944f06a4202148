#pragma once
// For a page that shows stored figures (a report, a statement): it reads them again when a page
// opened above it on its navigator closes with a true result, as a voucher or a master closes
// after a save or a cancel. A page closed by Esc or by the shell's keys leaves without a result:
// the figures, the selection and the scroll stay as they were, not read again.
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace orvanta {

class NavigatorStack;

class ReadAgainOnSave final : public QObject {
  public:
    // Watches `page` from its first show, when its navigator is known (the watch is owned by
    // `page`); `readAgain` runs once for each page above it that closes with a true result.
    static void attach(QWidget* page, std::function<void()> readAgain);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ReadAgainOnSave(QWidget* page, std::function<void()> readAgain);
    void watch();

    QWidget* page_;
    std::function<void()> readAgain_;
    QPointer<NavigatorStack> nav_;
};

}  // namespace orvanta
