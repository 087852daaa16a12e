#pragma once
// Where the program's windows may go: the part of the screen a window of its own may take, and
// the frame (title bar and borders) the window system draws around it. Used by the form
// procedures that place windows and by Form, which makes a window fit where it opens.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMdiArea;
class QWidget;

// The available area (the screen less its panels) of the screen at `at`, or of the primary
// screen when no screen is there.
QRect AvailableScreenArea(const QPoint& at);

// The main window's client area, in the coordinates its children are placed in, as it is without
// scroll bars: the bars a child partly outside the area brings up are no edge of it, and a child
// fitted to the room they leave would be too small once they go.
QRect MdiClientArea(const QMdiArea& area);

// The title bar and borders the window system has drawn around a window (none yet for a
// window that has not been shown).
QMargins DrawnFrame(const QWidget& window);

// The frame a window has, or will have once shown: before its first showing the window system
// has drawn none, and a window measured without its title bar would sit half a title bar low.
// It gets the frame of the main window, or of another window of the program on the screen: the
// window manager gives them all the same title bar and borders.
QMargins ExpectedFrame(const QWidget& window);

// Keeps a window of `size` at `wanted` where it fits in `area`, else at the area's left or top
// edge, so its title bar stays reachable.
QPoint KeptInside(QPoint wanted, QSize size, const QRect& area);

// Whether a window manager runs, which frames, places and maximises the program's windows. On
// X11 one says so on the root window (_NET_SUPPORTING_WM_CHECK, naming a window of its own that
// names itself in turn, so that what a manager that ended left behind is not taken for one);
// elsewhere (Wayland, Windows, the offscreen platform) the window system does it, and one is
// taken to run.
bool WindowManagerRuns();

// Shows a window of its own maximised. A window manager maximises it and keeps the size and
// place it had, which restoring it brings back; where none runs, nothing would maximise it, and
// it covers the available area of its screen itself, as it has no frame there. It is maximised
// there too, so that a manager that starts later keeps it maximised; restored for the first
// time, it takes back the size and place it had.
void ShowMaximized(QWidget& window, bool windowManager);
