/*
 * Finds the login page of an e-service portal and builds the JavaScript that fills a login into
 * it. startPage() joins a configured host to a fixed path, and originOf() reduces addresses to one
 * comparable form, which isHome() uses here and the script checks against location.origin in the
 * page. fillScript() writes the kind's hints and mode, the shared timing and the login into
 * kFillScript as JavaScript literals. In the page a timer and a mutation observer both call
 * attempt() until the fields are filled or the script stops.
 */
#include "services/eservices/e_service_portal.h"

#include "services/config/deployment_settings.h"
#include "utils/json.h"

namespace orvanta {

namespace {

// One value for the whole process, without a lock. Its numbers are copied into the text when
// fillScript() runs, so a later change does not reach a script already built.
EServiceFillTiming g_fillTiming;

QString portalPath(EServiceType type) {
    switch (type) {
        case EServiceType::gst:
            return QStringLiteral("/services/login");
        case EServiceType::eWayBill:
            return QStringLiteral("/Login.aspx");
        case EServiceType::eFiling:
        case EServiceType::tdsEFiling:
            // What follows the # is the URL's fragment: the browser keeps it for the page and
            // requests /iec/foservices/ from the server.
            return QStringLiteral("/iec/foservices/#/login");
        case EServiceType::traces:
            return QStringLiteral("/auth/login/loginScreen");
        case EServiceType::computation:
            break;
    }
    return QString();
}

// Escapes the items one by one, so a quote or comma inside a hint stays in its own literal. An
// empty list gives [], which matches nothing in the script's hasAny().
QString jsList(const QStringList& items) {
    QStringList out;
    for (const QString& item : items) out << EServicePortal::jsEscape(item);
    return QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The page script. Placeholders @NAME@ take JavaScript literals built here.
const char* const kFillScript = R"JS((function () {
  var HOME = @HOME@;
  if (location.origin !== HOME) return;
  var MODE = @MODE@, USER = @USER@, PASS = @PASS@;
  var USER_HINTS = @USER_HINTS@, PASS_HINTS = @PASS_HINTS@, CONTINUE_HINTS = @CONTINUE_HINTS@;
  var stepOne = @STEP_ONE@;
  var EVERY = @EVERY@, MAX = @MAX@, CONTINUE_AFTER = @CONTINUE_AFTER@;
  var EXCLUDED = ['captcha', 'otp', 'verification'];
  var attempts = 0, stopped = false, timer = null, observer = null;

  function visible(el) { return el.offsetParent !== null; }
  function textOf(el) {
    return [el.placeholder || '', el.id || '', el.name || '',
            el.getAttribute('aria-label') || ''].join(' ').toLowerCase();
  }
  function hasAny(text, words) {
    for (var i = 0; i < words.length; i++) if (text.indexOf(words[i]) >= 0) return true;
    return false;
  }
  function field(type, hints) {
    var all = document.querySelectorAll('input'), candidates = [];
    for (var i = 0; i < all.length; i++) {
      var el = all[i], t = (el.getAttribute('type') || 'text').toLowerCase();
      if (t === type && visible(el) && !hasAny(textOf(el), EXCLUDED)) candidates.push(el);
    }
    for (var j = 0; j < candidates.length; j++)
      if (hasAny(textOf(candidates[j]), hints)) return candidates[j];
    return candidates.length ? candidates[0] : null;
  }
  function write(el, value) {
    var proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype
                                                  : HTMLInputElement.prototype;
    var d = Object.getOwnPropertyDescriptor(proto, 'value');
    if (d && d.set) d.set.call(el, value); else el.value = value;
    el.dispatchEvent(new Event('input', {bubbles: true}));
    el.dispatchEvent(new Event('change', {bubbles: true}));
  }
  function pressContinue() {
    var all = document.querySelectorAll(
        'button, input[type=submit], input[type=button], a[role=button]');
    for (var i = 0; i < all.length; i++) {
      var b = all[i];
      if (!visible(b) || b.disabled) continue;
      var t = (b.innerText || b.value || '').toLowerCase().trim();
      if (hasAny(t, CONTINUE_HINTS)) { b.click(); return; }
    }
  }
  function stop() {
    stopped = true;
    if (timer !== null) clearInterval(timer);
    if (observer !== null) observer.disconnect();
  }
  function attempt() {
    if (stopped) return;
    attempts++;
    if (MODE === 'twostep' && !stepOne) {
      var user = field('text', USER_HINTS);
      if (user) {
        write(user, USER);
        stepOne = true;
        if (window.orvantaStep1Done) window.orvantaStep1Done.postMessage('');
        setTimeout(pressContinue, CONTINUE_AFTER);
      }
      return;
    }
    var pass = field('password', PASS_HINTS);
    if (MODE === 'twostep') {
      if (pass) { write(pass, PASS); stop(); }
      return;
    }
    var u = field('text', USER_HINTS);
    if (u && pass) { write(u, USER); write(pass, PASS); stop(); }
  }
  timer = setInterval(function () {
    try { attempt(); } catch (e) { console.error(e); stop(); return; }
    if (attempts >= MAX) stop();
  }, EVERY);
  try {
    observer = new MutationObserver(function () {
      if (location.origin !== HOME) { stop(); return; }
      try { attempt(); } catch (e) {}
    });
    observer.observe(document.body, {childList: true, subtree: true});
  } catch (e) { console.error(e); observer = null; }
})();)JS";

}  // namespace

// Keeps just the origin of the configured address; a path or query set there is dropped. With no
// host configured the result is a bare path, whose origin is empty, so isHome() answers false
// against it, as it does for the empty URL of computation.
QUrl EServicePortal::startPage(EServiceType type) {
    const EServicePortalHosts& hosts = DeploymentSettings::instance().eServicePortalHosts;
    QUrl base;
    switch (type) {
        case EServiceType::gst:
            base = hosts.gst;
            break;
        case EServiceType::eWayBill:
            base = hosts.eWayBill;
            break;
        case EServiceType::eFiling:
        case EServiceType::tdsEFiling:
            base = hosts.eFiling;
            break;
        case EServiceType::traces:
            base = hosts.traces;
            break;
        case EServiceType::computation:
            return QUrl();
    }
    return QUrl(originOf(base) + portalPath(type));
}

// Must agree character for character with the browser's location.origin, because the script gives
// up at once when the two differ. Port 443 on https is left out, while 8443 is written as :8443.
QString EServicePortal::originOf(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return QString();
    const QString scheme = url.scheme().toLower();
    // With -1 for other schemes, port() answers -1 when the URL names none and nothing is added; a
    // named port is kept.
    const int builtIn = scheme == QStringLiteral("https") ? 443
                        : scheme == QStringLiteral("http") ? 80
                                                          : -1;
    QString host = url.host(QUrl::FullyEncoded).toLower();
    // A colon in the host means an IPv6 address, which QUrl hands over without the brackets an
    // origin has.
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    QString out = scheme + QStringLiteral("://") + host;
    const int port = url.port(builtIn);
    if (port != builtIn) out += QLatin1Char(':') + QString::number(port);
    return out;
}

// Any path of the portal counts as home, but the same host over another scheme or port does not.
// Without the empty check, two URLs that have no host would match as equal empty strings.
bool EServicePortal::isHome(const QUrl& page, const QUrl& start) {
    const QString home = originOf(start);
    return !home.isEmpty() && originOf(page) == home;
}

// The result carries its own double quotes, so the placeholders in the script stand unquoted.
QString EServicePortal::jsEscape(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    // JSON's string form is a JavaScript literal; U+2028 and U+2029 are escaped too, for older
    // engines that end a line at them.
    QString out = QString::fromStdString(Json(plain.toStdString()).dump());
    out.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    out.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return out;
}

// Hints must be in lower case: the script lowers the page's text but not the hint. For fields they
// are a preference, since without a match the script takes the first visible, not excluded field
// of the right type; a continue button has no such fallback.
EServiceFillHints EServicePortal::hintsFor(EServiceType type) {
    const QString password = QStringLiteral("password");
    switch (type) {
        case EServiceType::eFiling:
        case EServiceType::tdsEFiling:
            // The script compares this word; any other mode takes the single route.
            return {QStringLiteral("twostep"),
                    {QStringLiteral("pan"), QStringLiteral("aadhaar"), QStringLiteral("user id")},
                    {password},
                    {QStringLiteral("continue")}};
        case EServiceType::traces:
            return {QStringLiteral("single"),
                    {QStringLiteral("tan"), QStringLiteral("user id"), QStringLiteral("userid")},
                    {password},
                    {}};
        case EServiceType::gst:
        case EServiceType::eWayBill:
        case EServiceType::computation:
            break;
    }
    // In single mode nothing is written until both fields are found together, and no button is
    // pressed, hence the empty continue list.
    return {QStringLiteral("single"), {QStringLiteral("username")}, {password}, {}};
}

EServiceFillTiming EServicePortal::fillTiming() { return g_fillTiming; }
void EServicePortal::setFillTimingForTests(EServiceFillTiming timing) { g_fillTiming = timing; }
void EServicePortal::resetFillTimingForTests() { g_fillTiming = EServiceFillTiming(); }

// Passing stepOneDone as true makes a twostep script look for the password at once instead of
// writing the user id again, since a newly loaded page keeps no script variables.
QString EServicePortal::fillScript(EServiceType type, const QString& userId,
                                   const QString& password, bool stepOneDone, const QUrl& start) {
    const EServiceFillHints hints = hintsFor(type);
    // Timer and observer calls both count as attempts, but the limit is tested in the timer alone.
    // With an interval of 500 ms and a limit of 20, a page that does not change is tried for about
    // 10 seconds.
    QString script = QString::fromUtf8(kFillScript);
    // Each placeholder once, values last: a value is a closed literal, and no later
    // replacement runs over it.
    const std::pair<const char*, QString> parts[] = {
        {"@HOME@", jsEscape(originOf(start))},
        {"@MODE@", jsEscape(hints.mode)},
        {"@USER_HINTS@", jsList(hints.userField)},
        {"@PASS_HINTS@", jsList(hints.passwordField)},
        {"@CONTINUE_HINTS@", jsList(hints.continueButton)},
        {"@STEP_ONE@", stepOneDone ? QStringLiteral("true") : QStringLiteral("false")},
        {"@EVERY@", QString::number(g_fillTiming.intervalMs)},
        {"@MAX@", QString::number(g_fillTiming.maxAttempts)},
        {"@CONTINUE_AFTER@", QString::number(g_fillTiming.continueDelayMs)},
    };
    // The closing @ keeps @USER@ from matching inside @USER_HINTS@, so both login placeholders are
    // still there after this loop.
    for (const auto& [name, value] : parts) script.replace(QLatin1String(name), value);
    // The login goes in by position, the later placeholder first, so that a value holding the
    // other placeholder's name stays what it is.
    const qsizetype u = script.indexOf(QLatin1String("@USER@"));
    // Both positions are taken before either is filled, so neither value is ever searched.
    const qsizetype p = script.indexOf(QLatin1String("@PASS@"));
    // 6 is the length of @PASS@ and of @USER@. Filling the user id first would shift the
    // password's position: a literal of 10 characters would move it by 4.
    script.replace(p, 6, jsEscape(password));
    script.replace(u, 6, jsEscape(userId));
    return script;
}

}  // namespace orvanta
