/*
 * Builds the frame a bill screen sits in and the yes/no question it asks. The dialogs made by
 * dialogsOver are passed on to addPages, which wraps the page stack in the key handler and puts
 * that handler into the screen's layout. A question stands apart from both: it runs as a coroutine
 * that resumes with the answer once its dialog ends.
 */
#include "vouchers/common/item_bill_screen_parts.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/item_bill_sources.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

std::shared_ptr<QtVoucherDialogs> ItemBillScreenKit::dialogsOver(QWidget* screen) {
    // The dialogs are shared and can outlive the screen, so the callback holds a guarded pointer
    // and drops a notice that comes after the screen is gone.
    QPointer<QWidget> self(screen);
    return QtVoucherDialogs::forVoucherScreen(screen, [self](const QString& text, bool success) {
        if (self)
            NoticeBar::of(self)->post(text,
                                      success ? NoticeBar::Tone::success : NoticeBar::Tone::error);
    });
}

VoucherHotkeys* ItemBillScreenKit::addPages(QWidget* screen, QStackedWidget*& pages,
                                            const std::function<QWidget*()>& buildForm,
                                            const ItemBillSources& sources,
                                            const QString& companyId, const QString& voucherType,
                                            std::optional<qint64> viewedId,
                                            std::shared_ptr<QtVoucherDialogs> dialogs) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    // Set before buildForm runs, so the form's code can already reach the stack through the
    // caller's pointer. The ring is added first and becomes the current page, index 0; the form is
    // index 1 and stays hidden until the caller switches.
    pages = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingBox = new QVBoxLayout(loading);
    loadingBox->addWidget(new CircularProgressIndicator(36), 0, Qt::AlignCenter);
    pages->addWidget(loading);
    pages->addWidget(buildForm());
    auto* hotkeys = new VoucherHotkeys(*sources.books, sources.maker, companyId, voucherType,
                                       viewedId, {}, pages, std::move(dialogs));
    outer->addWidget(hotkeys);
    return hotkeys;
}

QCoro::Task<bool> ItemBillScreenKit::ask(QWidget* parent, Question q) {
    auto dialog = std::make_unique<QDialog>(parent);
    if (!q.name.isEmpty()) dialog->setObjectName(q.name);
    dialog->setWindowTitle(q.windowTitle);
    auto* box = new QVBoxLayout(dialog.get());
    auto* title = new QLabel(q.title);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    box->addWidget(title);
    auto* body = new QLabel(q.body);
    body->setWordWrap(true);
    box->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* no = new QPushButton(q.noText);
    if (!q.noName.isEmpty()) no->setObjectName(q.noName);
    auto* yes = new QPushButton(q.yesText);
    if (!q.yesName.isEmpty()) yes->setObjectName(q.yesName);
    if (!q.yesStyle.isEmpty()) yes->setStyleSheet(q.yesStyle);
    QObject::connect(no, &QPushButton::clicked, dialog.get(), &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    box->addLayout(buttons);
    // Comes after addLayout, which makes the buttons children of the dialog; before that the focus
    // would not be recorded for the dialog. Enter then answers "no", as Escape does.
    no->setFocus();
    // Ownership of the dialog moves on here, so none of the raw pointers above may be used after
    // this line.
    auto answer = awaitDialog(std::move(dialog));
    co_return co_await std::move(answer);
}

}  // namespace orvanta
