#include "shell/program_end.h"

#include "shell/shared_connection.h"

#include <QApplication>
#include <QWidget>

namespace {

bool g_ended = false;
ProgramEndInterceptor* g_interceptor = nullptr;

} // namespace

void EndProgram()
{
    g_ended = true;
    if (g_interceptor) {
        ++g_interceptor->m_calls;
        return;
    }
    gConn.close();
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // Leaves every running event loop, nested modal ones included.
    QCoreApplication::exit(0);
}

bool ProgramEnded() { return g_ended; }

ProgramEndInterceptor::ProgramEndInterceptor()
{
    g_interceptor = this;
    g_ended = false;
}

ProgramEndInterceptor::~ProgramEndInterceptor()
{
    g_interceptor = nullptr;
    g_ended = false;
}
