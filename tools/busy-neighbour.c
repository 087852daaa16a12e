/* The neighbour tools/busy-neighbours starts on every core: it touches a quarter of a gigabyte
   at places no cache or prefetcher can guess, reading and writing, until it is ended. One per
   core keeps the caches, the memory bus and the scheduler as busy as a parallel build does. */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

enum { kMegabytes = 256 };

int main(void)
{
    const size_t words = ((size_t)kMegabytes << 20) / sizeof(uint64_t);
    /* Volatile: nothing reads the block back, and the compiler would otherwise drop the walk. */
    volatile uint64_t *memory = malloc(words * sizeof *memory);
    if (memory == NULL)
        return 1;
    /* Every page written first, so that the walk is on memory the system has really given. */
    for (size_t i = 0; i < words; ++i)
        memory[i] = i;
    /* splitmix64: a cheap generator whose steps land anywhere in the block. */
    uint64_t state = 0x243F6A8885A308D3u;
    for (;;) {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        memory[z % words] ^= z;
    }
}
