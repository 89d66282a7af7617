// Keeps the memory a sentence frees for the next one instead of handing it back to the system.
#ifndef GRAMMAR_KEEP_MEMORY_H
#define GRAMMAR_KEEP_MEMORY_H

#include <malloc.h>

// A long sentence needs blocks of tens of megabytes. The C library would map
// each afresh and unmap it when freed, so that every sentence has the kernel
// fault in and clear its memory page by page; taken from the heap and kept
// there, the next sentence finds it ready.
inline void keep_freed_memory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

#endif
