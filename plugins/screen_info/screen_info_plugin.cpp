/*
 * Answers queries about the displays from Qt's current screen list. Both methods build their
 * answer with describe() on each call and keep nothing between calls, so a later call reflects
 * screens added or removed since.
 */
#include "screen_info_plugin.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "plugin_support.h"

namespace orvanta::plugins {

namespace {
// The pointer must not be null; callers check where Qt can return none.
Json describe(const QScreen* s) {
    // Qt gives sizes in device-independent pixels: a screen 3840 physical pixels wide with a pixel
    // ratio of 2 reports a width of 1920.
    const QRect g = s->geometry();
    const QRect a = s->availableGeometry();
    return Json{{"name", s->name().toStdString()},
                {"bounds", {{"x", g.x()}, {"y", g.y()}, {"width", g.width()}, {"height", g.height()}}},
                {"workArea",
                 {{"x", a.x()}, {"y", a.y()}, {"width", a.width()}, {"height", a.height()}}},
                {"pixelRatio", s->devicePixelRatio()},
                {"dpi", s->logicalDotsPerInch()}};
}
}  // namespace

void registerScreenInfoPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar,
                       {
                           {"screens",
                            [](const Json&) -> Json {
                                Json list = Json::array();
                                for (const QScreen* s : QGuiApplication::screens())
                                    list.push_back(describe(s));
                                return list;
                            }},
                           {"primaryScreen",
                            [](const Json&) -> Json {
                                // Qt returns null when the application has no screen.
                                const QScreen* s = QGuiApplication::primaryScreen();
                                return s ? describe(s) : Json(nullptr);
                            }},
                       });
}

}  // namespace orvanta::plugins
