#include "offscreen_screen.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

#ifdef SHUHENG_QT_GUI_PRIVATE
#include <qpa/qplatformnativeinterface.h>
#endif

bool ResizeOffscreenScreen(int width, int height)
{
#ifdef SHUHENG_QT_GUI_PRIVATE
    // The offscreen platform takes a whole new configuration at run time and tells the
    // application what changed in it.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return false;
    using Read = QJsonObject (*)(QPlatformNativeInterface*);
    using Write = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto read = reinterpret_cast<Read>(native->nativeResourceForIntegration("configuration"));
    const auto write = reinterpret_cast<Write>(native->nativeResourceForIntegration("setConfiguration"));
    if (!read || !write)
        return false;
    QJsonObject configuration = read(native);
    QJsonArray screens = configuration.value(QLatin1String("screens")).toArray();
    if (screens.size() != 1)
        return false;
    QJsonObject screen = screens.first().toObject();
    screen.insert(QLatin1String("width"), width);
    screen.insert(QLatin1String("height"), height);
    screens.replace(0, screen);
    configuration.insert(QLatin1String("screens"), screens);
    write(configuration, native);
    const QSize size(width, height);
    return QTest::qWaitFor([size] { return QGuiApplication::primaryScreen()->availableSize() == size; });
#else
    Q_UNUSED(width);
    Q_UNUSED(height);
    return false;
#endif
}
