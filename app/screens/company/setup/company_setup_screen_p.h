#pragma once
// What the company set-up's widget files share.
#include <qcoro/qcorosignal.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "utils/text/typed_figure.h"

namespace orvanta {

namespace {

inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

inline QLabel* setupHeading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(s("font-weight: bold; font-size: 14px; margin-top: 10px;"));
    return l;
}

inline QFrame* card(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(s("setupCard"));
    f->setStyleSheet(
        s("#setupCard { background: white; border: 1px solid #dde3ea; "
          "border-radius: 8px; }"));
    return f;
}

inline QLabel* helpLine(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setStyleSheet(s("font-size: 11px; color: #5f6b7a;"));
    return l;
}

inline QLabel* errorLine(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setStyleSheet(s("font-size: 11px; color: #c62828;"));
    l->hide();
    return l;
}

// A small caption over a field, so that a filled field still tells what it holds.
inline QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(s("font-size: 11px; font-weight: bold; color: #455a64; margin-top: 4px;"));
    return l;
}

inline QLineEdit* field(const QString& placeholder, QWidget* parent, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setPlaceholderText(placeholder);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Puts `text` into `e` unless it already holds it, keeping the cursor where it was.
inline void setTextKeepingCursor(QLineEdit* e, const QString& text) {
    if (e->text() == text) return;
    const int pos = e->cursorPosition();
    e->setText(text);
    e->setCursorPosition(std::min(pos, static_cast<int>(text.size())));
}

inline void setHelp(QLabel* l, const QString& text, const char* colour = "#5f6b7a") {
    l->setText(text);
    l->setVisible(!text.isEmpty());
    l->setStyleSheet(QStringLiteral("font-size: 11px; color: ") + QString::fromLatin1(colour) +
                     QLatin1Char(';'));
}

inline QCoro::Task<int> runSetupDialog(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    guard->open();
    const int result = co_await qCoro(guard.data(), &QDialog::finished);
    if (guard) guard->deleteLater();
    co_return result;
}

// Digits, one point, at most two decimals: the start of the text that matches.
inline QValidator* amountValidator(QObject* parent) {
    const QString digits = QLatin1Char('[') + typedDigitRange() + QLatin1Char(']');
    return new QRegularExpressionValidator(
        QRegularExpression(QLatin1Char('^') + digits + s("*\\.?") + digits + s("{0,2}$")), parent);
}

// Capitals as typed.
inline void upperCaseAsTyped(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        if (text != text.toUpper()) setTextKeepingCursor(e, text.toUpper());
    });
}

}  // namespace

}  // namespace orvanta
