#pragma once
// Runs a test program on an offscreen screen of the given size instead of the offscreen
// platform's default one, through the configuration file the platform reads at start-up:
//
//     QTEST_MAIN_ON_SCREEN(TestWindowFit, 1024, 768)
//
// and, where Qt's private headers were found at build time, resizes that screen while the
// program runs, as a user changing the screen's resolution would.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

// Writes the screen into `config` (which must outlive the application's start) and points the
// offscreen platform at it. False when the file could not be written whole.
inline bool UseOffscreenScreen(QTemporaryFile& config, int width, int height)
{
    const QByteArray json = QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, )"
                                           R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(width)
                                .arg(height)
                                .toUtf8();
    if (!config.open() || config.write(json) != json.size() || !config.flush())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    return true;
}

// Gives the offscreen screen a new size and waits until the application has seen it. False
// where this build cannot reach the platform's configuration (the test then skips).
bool ResizeOffscreenScreen(int width, int height);

#define QTEST_MAIN_ON_SCREEN(TestObject, width, height)                                                                \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QTemporaryFile screenConfig;                                                                                   \
        if (!UseOffscreenScreen(screenConfig, width, height)) {                                                        \
            qCritical("could not write the offscreen screen's configuration");                                         \
            return 1;                                                                                                  \
        }                                                                                                              \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
