#pragma once
// The terms of service and privacy policy, in English and Hindi, delivered with the program.
// Both have a title line and ten numbered sections in the same order.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

struct TermsSection {
    QString heading;         // without its number; the Hindi one ends with the English heading
                             // in parentheses
    QStringList paragraphs;  // a paragraph beginning with "• " is a bullet point
};

struct TermsText {
    QString title;  // clipboard symbol, "Orvanta", a colon and the title
    std::vector<TermsSection> sections;
};

class DesktopTermsTexts {
  public:
    static const TermsText& english();
    static const TermsText& hindi();
};

}  // namespace orvanta
