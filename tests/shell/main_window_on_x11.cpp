// The main window shown as the program shows it after the login, for test_main_window_x11, which
// runs it on an X server of its own: it writes its window's id on a line, then runs until it is
// ended.

#include "shell/main_window.h"
#include "shell/session.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    LoginSession.gUserCode = kSuperUserCode;
    ShowMainWindow();
    std::printf("%llu\n", static_cast<unsigned long long>(MDIForm1::Instance()->winId()));
    std::fflush(stdout);
    return application.exec();
}
