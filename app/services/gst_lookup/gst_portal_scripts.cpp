/*
 * Supplies the JavaScript for the portal page: a fixed hook that passes on the search answers, and
 * a fill script with the GSTIN spliced in at two places. The captcha is left to the user.
 */
#include "gst_portal_scripts.h"

#include "utils/json.h"

namespace orvanta {

namespace {

// The window flag stops a second run from wrapping the wrappers, which would post each answer more
// than once. The fetch wrapper reads a clone because a response body can be read only once and the
// page still needs the original.
const char* const kAnswerHook = R"JS(
(function () {
  try {
    if (window.__orvantaGstHook) return;
    window.__orvantaGstHook = true;
    var forward = function (url, text) {
      try {
        if (typeof url !== 'string' || url.indexOf('/api/search') === -1) return;
        window.orvantaGstAnswer.postMessage(String(text));
      } catch (e) {}
    };
    var pageOpen = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url) {
      try {
        var request = this;
        request.__orvantaUrl = String(url);
        request.addEventListener('load', function () {
          try { forward(request.__orvantaUrl, request.responseText); } catch (e) {}
        });
      } catch (e) {}
      return pageOpen.apply(this, arguments);
    };
    if (typeof window.fetch === 'function') {
      var pageFetch = window.fetch;
      window.fetch = function (input) {
        var answer = pageFetch.apply(this, arguments);
        try {
          var url = typeof input === 'string' ? input : (input && input.url);
          answer.then(function (response) {
            try {
              response.clone().text().then(function (text) { forward(url, text); },
                                           function () {});
            } catch (e) {}
          }, function () {});
        } catch (e) {}
        return answer;
      };
    }
  } catch (e) {}
})();
)JS";

}  // namespace

QString GstPortalScripts::answerHook() {
    return QString::fromUtf8(kAnswerHook);
}

QString GstPortalScripts::fillScript(const QString& gstin) {
    // dump() adds the quotes and escapes the content, so the script text around it must not add
    // quotes of its own.
    const QString literal = QString::fromStdString(Json(gstin.toStdString()).dump());
    // The prototype's setter bypasses a value property that a page framework may have put on the
    // element itself, which could make it ignore the input event.
    return QStringLiteral(R"JS(
(function () {
  var box = document.querySelector('#for_gstin, input[name="for_gstin"], input[placeholder*="GSTIN"]');
  if (!box) return 'no-box';
  if (box.value !== )JS") +
           literal + QStringLiteral(R"JS() {
    var setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setValue.call(box, )JS") +
           literal + QStringLiteral(R"JS();
    ['input', 'change', 'keyup', 'blur'].forEach(function (name) {
      box.dispatchEvent(new Event(name, {bubbles: true}));
    });
  }
  var captcha = document.querySelector('#fo-captcha, input[name="cap"], input[placeholder*="haracters"]');
  if (captcha) captcha.focus();
  return 'filled';
})();
)JS");
}

}  // namespace orvanta
