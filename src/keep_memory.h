// Keeps the memory a sentence frees for the next one instead of handing it back to the system.
#ifndef GRAMMAR_KEEP_MEMORY_H
#define GRAMMAR_KEEP_MEMORY_H

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// A long sentence needs blocks of tens of megabytes. The C library would map
// each afresh and unmap it when freed, so that every sentence has the kernel
// fault in and clear its memory page by page; taken from the heap and kept
// there, the next sentence finds it ready. The heap is grown in one large step
// whose part beyond the first megabytes, which small grammars never reach, is
// faulted in as huge pages: a big grammar then costs a few hundred faults, not
// tens of thousands.
inline void keep_freed_memory() {
    constexpr std::size_t huge_page = 2 << 20;
    constexpr std::size_t small_part = 4 * huge_page;
    constexpr std::size_t step = 512 << 20;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, step);
    char* const start = static_cast<char*>(sbrk(0));
    void* volatile block = std::malloc(small_part);  // more than the heap has: it grows by the step
    std::free(block);
    char* const end = static_cast<char*>(sbrk(0));
    const std::size_t past_a_page = reinterpret_cast<std::uintptr_t>(start + small_part) % huge_page;
    char* const first = start + small_part + (past_a_page == 0 ? 0 : huge_page - past_a_page);
    if (end > first) madvise(first, static_cast<std::size_t>(end - first), MADV_HUGEPAGE);
}

#endif
