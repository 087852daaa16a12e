#pragma once
// The time the calling thread has spent on the processor, in milliseconds. Checks of how a cost
// grows compare such times rather than the time on the clock: what the thread waited while
// other programs had the processor, or while the disk answered, is not in them, so a machine
// busy with other work (builds, other tests) does not decide the outcome. Work that shares the
// processor's caches with other programs still runs somewhat slower; the checks leave room for
// that.
double ThreadProcessorMs();
