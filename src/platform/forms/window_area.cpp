#include "platform/forms/window_area.h"

#include "platform/forms/mdi_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

#ifdef SHUHENG_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

QRect AvailableScreenArea(const QPoint& at)
{
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect MdiClientArea(const QMdiArea& area) { return {QPoint(0, 0), area.contentsRect().size()}; }

QMargins DrawnFrame(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QMargins ExpectedFrame(const QWidget& window)
{
    if (window.isVisible())
        return DrawnFrame(window);
    QList<QWidget*> others = QApplication::topLevelWidgets();
    if (MdiHost* host = MdiHost::Instance())
        others.prepend(host);
    for (const QWidget* other : std::as_const(others)) {
        const Qt::WindowType type = other->windowType();
        if (other == &window || !other->isVisible() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        if (const QMargins frame = DrawnFrame(*other); !frame.isNull())
            return frame;
    }
    return {};
}

QPoint KeptInside(QPoint wanted, QSize size, const QRect& area)
{
    const int x = std::max(area.left(), std::min(wanted.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

#ifdef SHUHENG_XCB
namespace {

// The window that the property `atom` of `window` names, or XCB_WINDOW_NONE.
xcb_window_t NamedWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, atom, XCB_ATOM_WINDOW, 0, 1);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32
        || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace
#endif

bool WindowManagerRuns()
{
#ifdef SHUHENG_XCB
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true; // not X11
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, sizeof kCheck - 1, kCheck);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false; // no manager has run since the server started
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem > 0; xcb_screen_next(&roots)) {
        const xcb_window_t own = NamedWindow(connection, roots.data->root, atom->atom);
        if (own != XCB_WINDOW_NONE && NamedWindow(connection, own, atom->atom) == own)
            return true;
    }
    return false;
#else
    return true;
#endif
}

namespace {

// A window manager that starts after the window was shown finds it maximised, as large as the
// screen, and keeps that as the size it restores to: restored, the window would keep its client
// area over the whole screen and its title bar above it, out of reach. At the first restoring
// the window takes back the size and place it had before, on the screen.
class RestoresToItsOwnPlace final : public QObject {
public:
    RestoresToItsOwnPlace(QWidget& window, const QRect& own) : QObject(&window), m_own(own)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const bool wasMaximized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized;
        const bool restored = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        if (wasMaximized && restored) {
            window->setGeometry(m_own);
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QRect m_own;
};

} // namespace

void ShowMaximized(QWidget& window, bool windowManager)
{
    if (windowManager) {
        window.showMaximized();
        return;
    }
    // Maximised all the same, so that a window manager that starts later keeps it so.
    const QRect own = window.geometry();
    window.setWindowState((window.windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    const QRect area = AvailableScreenArea(own.center());
    if (!area.isEmpty())
        window.setGeometry(area);
    new RestoresToItsOwnPlace(window, own);
    window.show();
}
