#pragma once
// The frame every report page stands in: its title bar on top, below it a frameless scrolling
// body on the page's ground, whose column has the reports' margins.
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "widgets/pages/page_background.h"

namespace orvanta {

struct ReportPageFrame {
    QVBoxLayout* outer;  // the screen's own layout: the bar, then the scroll area
    QScrollArea* scroll;
    QWidget* body;
    QVBoxLayout* column;  // the body's column, for the page's content
};

// Lays out `screen` with `bar` (made by the caller, added here; null: none) above the scrolling
// body.
inline ReportPageFrame frameReportPage(QWidget* screen, QWidget* bar, int spacing = 12) {
    fillWithPageBackground(screen);
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (bar) outer->addWidget(bar);
    auto* scroll = new QScrollArea(screen);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop: it would show nothing focused. It still scrolls to the control Tab reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget(scroll);
    fillWithPageBackground(body);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 20, 32, 20);
    column->setSpacing(spacing);
    return {outer, scroll, body, column};
}

}  // namespace orvanta
