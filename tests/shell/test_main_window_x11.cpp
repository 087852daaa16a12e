// The main window on an X server of its own (Xvfb), shown as the program shows it after the
// login, in a program of its own on Qt's X11 platform. Where no window manager runs, it covers
// the screen, maximised; a window manager that starts later keeps it maximised with its frame on
// the screen, and restoring it brings it back on the screen, title bar and all. What a manager
// that ended left on the root window is not taken for one that runs.

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QRect kScreen(0, 0, 1024, 768);

// Every wait polls for the state it waits for until this deadline. Quiet, each step took under
// 0.6 s here: Xvfb starts in 0.3 to 0.5 s, the window shows in 0.2 to 0.4 s, openbox and fluxbox
// take it over in 0.25 to 0.6 s and restore it in under 0.3 s.
constexpr int kDeadlineMs = 30000;

QString Describe(const QRect& r) { return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

template <typename T>
std::unique_ptr<T, decltype(&std::free)> Owned(T* reply)
{
    return {reply, &std::free};
}

// A program the test started, ended with the test however it ends. One that is asked to end
// first (the X server, which then removes its socket and lock file) gets the time to; fluxbox,
// asked while it is still settling in, may not end at all.
class Started {
public:
    explicit Started(bool askFirst = false) : m_askFirst(askFirst) {}
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        if (m_askFirst) {
            process.terminate();
            if (process.waitForFinished(kDeadlineMs))
                return;
        }
        process.kill();
        process.waitForFinished(kDeadlineMs);
    }
    QProcess process;

private:
    bool m_askFirst;
};

// Xvfb on a display no other server uses (it finds one itself and says which), with a
// connection to it.
class XServer {
public:
    XServer()
    {
        m_server.process.start(u"Xvfb"_s,
                               {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                                u"%1x%2x24"_s.arg(kScreen.width()).arg(kScreen.height()), u"-nolisten"_s, u"tcp"_s});
        QByteArray number;
        while (!number.endsWith('\n') && m_server.process.waitForReadyRead(kDeadlineMs))
            number += m_server.process.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        m_display = u":"_s + QString::fromLatin1(number.trimmed());
        m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool ok() const { return m_root != XCB_WINDOW_NONE; }
    QString display() const { return m_display; }
    xcb_window_t root() const { return m_root; }

    // The environment of a program that shows its windows on this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"SESSION_MANAGER"_s);
        return env;
    }

    xcb_atom_t atom(const char* name)
    {
        const auto reply = Owned(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_window_t newWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    void setWindowProperty(xcb_window_t window, const char* name, xcb_window_t value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_WINDOW, 32, 1, &value);
        sync();
    }

    bool viewable(xcb_window_t window)
    {
        const auto reply = Owned(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Where the window's inside lies on the screen.
    QRect onScreen(xcb_window_t window)
    {
        const auto geometry = Owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        const auto at = Owned(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
        if (!geometry || !at)
            return {};
        return {at->dst_x, at->dst_y, geometry->width, geometry->height};
    }

    // The window among the root's children that holds `window`: the frame a window manager put
    // around it, or the window itself.
    xcb_window_t topLevel(xcb_window_t window)
    {
        for (;;) {
            const auto tree = Owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
            if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
    }

    // Where the frame around the window lies on the screen, borders included.
    QRect frame(xcb_window_t window)
    {
        const xcb_window_t top = topLevel(window);
        const auto geometry = Owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, top), nullptr));
        if (!geometry)
            return {};
        return {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                geometry->height + 2 * geometry->border_width};
    }

    bool maximised(xcb_window_t window)
    {
        const xcb_atom_t vertically = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const xcb_atom_t horizontally = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        const auto reply = Owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr));
        if (!reply || reply->format != 32)
            return false;
        const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        return std::count(states, states + count, vertically) && std::count(states, states + count, horizontally);
    }

    // Asks the window manager to restore the window, as its restore button does.
    void askToRestore(xcb_window_t window)
    {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = 0; // remove
        message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[3] = 1; // from an application
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        sync();
    }

    QString describe(xcb_window_t window)
    {
        return u"window %1, frame %2, %3"_s.arg(Describe(onScreen(window)), Describe(frame(window)),
                                                maximised(window) ? u"maximised"_s : u"not maximised"_s);
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    Started m_server{true};
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// The program's main window on `server`, shown; `id` is its X window.
class MainWindowOn {
public:
    MainWindowOn(XServer& server, const QString& runtime)
    {
        QProcessEnvironment env = server.environment();
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        m_program.process.setProcessEnvironment(env);
        m_program.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.process.start(QStringLiteral(MAIN_WINDOW_ON_X11), {});
        QByteArray line;
        while (!line.endsWith('\n') && m_program.process.waitForReadyRead(kDeadlineMs))
            line += m_program.process.readAllStandardOutput();
        id = line.trimmed().toUInt();
    }
    xcb_window_t id = XCB_WINDOW_NONE;

private:
    Started m_program;
};

enum class LeftOnTheRoot { Nothing, AGoneWindow, AWindowNamingAnother };

} // namespace

class TestMainWindowX11 : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    // A window manager started on `server`, its files in a home of its own.
    static void startManager(Started& manager, const XServer& server, const QString& program, const QString& home)
    {
        QDir().mkpath(home);
        QProcessEnvironment env = server.environment();
        env.insert(u"HOME"_s, home);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.remove(QString::fromLatin1(name));
        manager.process.setProcessEnvironment(env);
        // What they say of their settings files, missing in a new home, is of no interest here.
        manager.process.setStandardOutputFile(QProcess::nullDevice());
        manager.process.setStandardErrorFile(QProcess::nullDevice());
        manager.process.start(program, {});
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
            QSKIP("Xvfb is not installed (tools/install-deps installs it)");
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms/libqxcb.so"_s))
            QSKIP("Qt's X11 platform plugin is not installed");
        QVERIFY(home.isValid());
    }

    // Without a window manager, the window covers the screen and says it is maximised. What a
    // manager that ended may have left on the root window, naming a window that is gone or one
    // that does not name itself in turn, is no manager, and does not change that.
    void withoutAWindowManagerItCoversTheScreen_data()
    {
        QTest::addColumn<LeftOnTheRoot>("left");
        QTest::newRow("no manager ever ran") << LeftOnTheRoot::Nothing;
        QTest::newRow("the check window is gone") << LeftOnTheRoot::AGoneWindow;
        QTest::newRow("the check window names another") << LeftOnTheRoot::AWindowNamingAnother;
    }
    void withoutAWindowManagerItCoversTheScreen()
    {
        QFETCH(LeftOnTheRoot, left);
        XServer server;
        QVERIFY2(server.ok(), "Xvfb did not start");
        if (left != LeftOnTheRoot::Nothing) {
            const xcb_window_t check = server.newWindow();
            server.setWindowProperty(server.root(), "_NET_SUPPORTING_WM_CHECK", check);
            if (left == LeftOnTheRoot::AGoneWindow) {
                server.setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", check);
                server.destroy(check);
            } else {
                server.setWindowProperty(check, "_NET_SUPPORTING_WM_CHECK", server.newWindow());
            }
        }
        MainWindowOn window(server, home.path());
        QVERIFY2(window.id != XCB_WINDOW_NONE, "the main window was not shown");
        QTRY_VERIFY_WITH_TIMEOUT(server.viewable(window.id), kDeadlineMs);
        QTRY_VERIFY2_WITH_TIMEOUT(server.onScreen(window.id) == kScreen, qPrintable(server.describe(window.id)),
                                  kDeadlineMs);
        QVERIFY(server.maximised(window.id));
    }

    // A window manager that starts after the window was shown keeps it maximised, its frame on
    // the screen; restored, the window comes back whole on the screen, smaller than it.
    void aWindowManagerThatStartsLaterKeepsItMaximised_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::newRow("openbox") << u"openbox"_s;
        QTest::newRow("fluxbox") << u"fluxbox"_s;
    }
    void aWindowManagerThatStartsLaterKeepsItMaximised()
    {
        QFETCH(QString, manager);
        if (QStandardPaths::findExecutable(manager).isEmpty())
            QSKIP(qPrintable(manager + u" is not installed (tools/install-deps installs it)"_s));
        XServer server;
        QVERIFY2(server.ok(), "Xvfb did not start");
        MainWindowOn window(server, home.path());
        QVERIFY2(window.id != XCB_WINDOW_NONE, "the main window was not shown");
        QTRY_VERIFY2_WITH_TIMEOUT(server.viewable(window.id) && server.onScreen(window.id) == kScreen,
                                  qPrintable(server.describe(window.id)), kDeadlineMs);

        Started started;
        startManager(started, server, manager, QDir(home.path()).filePath(manager));
        const auto framedMaximised = [&] {
            const QRect frame = server.frame(window.id);
            return server.topLevel(window.id) != window.id && server.maximised(window.id) && kScreen.contains(frame)
                && server.onScreen(window.id).top() > frame.top();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(framedMaximised(), qPrintable(server.describe(window.id)), kDeadlineMs);

        // Asked again until it takes: a manager still starting may maximise the window once more,
        // as it found it, after it has handled the first request.
        const auto restored = [&] {
            server.askToRestore(window.id);
            const QRect frame = server.frame(window.id);
            return !server.maximised(window.id) && kScreen.contains(frame) && frame.width() < kScreen.width()
                && frame.height() < kScreen.height();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(restored(), qPrintable(server.describe(window.id)), kDeadlineMs);
    }
};

QTEST_MAIN(TestMainWindowX11)
#include "test_main_window_x11.moc"
