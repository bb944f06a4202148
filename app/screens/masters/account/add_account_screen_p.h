#pragma once
// What the account master's widget files share.
#include <qcoro/qcorosignal.h>
#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "screens/masters/account/add_account_screen.h"
#include "widgets/pages/dialog_wait.h"

namespace orvanta {

namespace {

// Shows `dialog` without a nested event loop and gives its result code.
inline QCoro::Task<int> runDialog(QDialog* dialog) { return openAndWait(dialog); }

inline QString money2(double v) {
    return QString::number(v, 'f', 2);
}

inline QString dmy(const QDate& d) {
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

inline QLabel* note(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-size: 12px; color: #616161;"));
    return l;
}

// Sets the text only when it differs, keeping the cursor where it was.
inline void sync(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    const int cursor = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(std::min<int>(cursor, int(text.size())));
}

inline QDialog* sheet(QWidget* parent, const char* name, const QString& title) {
    auto* d = new QDialog(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(title);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    return d;
}

}  // namespace

// The screen as a coroutine sees it after an await: deleted, or closing (its open dialogs are
// being ended so that their coroutines finish), counts as gone.
class AddAccountScreen::ScreenRef {
  public:
    explicit ScreenRef(AddAccountScreen* screen) : p_(screen) {}
    explicit operator bool() const { return p_ && !p_->closing_; }
    bool operator!() const { return !bool(*this); }

  private:
    QPointer<AddAccountScreen> p_;
};

}  // namespace orvanta
