#include "platform/forms/window_area.h"

#include "platform/forms/mdi_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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
