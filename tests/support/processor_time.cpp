#include "processor_time.h"

#include <QtGlobal>

#include <time.h>

double ThreadProcessorMs()
{
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        qFatal("this thread's processor time cannot be read");
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
