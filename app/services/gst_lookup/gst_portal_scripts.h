#pragma once
// The two scripts the GSTIN check runs in the GST portal's taxpayer-search page.
#include <QtCore/QString>

namespace orvanta {

class GstPortalScripts {
  public:
    // The page's handler that the answer hook posts to.
    static QString handlerName() { return QStringLiteral("orvantaGstAnswer"); }

    // Placed at the start of every page (and run again after each load; it starts once per
    // page): wraps the page's XML requests and fetch so that the text of every answer from an
    // address containing "/api/search" is posted to handlerName(). It swallows its own errors
    // and hands the page's responses back unchanged.
    static QString answerHook();

    // Fills `gstin` into the page's search box (through the input's own value setter, then
    // "input", "change", "keyup" and "blur", each bubbling) when it holds anything else, and
    // focuses the captcha box when there is one. The script's value: "filled", or "no-box"
    // when the page has no search box. The GSTIN enters the script as a JSON string.
    static QString fillScript(const QString& gstin);
};

}  // namespace orvanta
