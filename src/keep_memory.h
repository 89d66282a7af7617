// Keeps the memory a sentence frees for the next one, and has big grammars faulted in as huge pages.
#ifndef GRAMMAR_KEEP_MEMORY_H
#define GRAMMAR_KEEP_MEMORY_H

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// A long sentence needs blocks of tens of megabytes. The C library would map
// each afresh and unmap it when freed, so that every sentence has the kernel
// fault in and clear its memory page by page; taken from the heap and kept
// there, the next sentence finds it ready. The heap grows in large steps, which
// cost only address space until used.
inline void keep_freed_memory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 512 << 20);
}

// Has the part of the heap not yet used, past the next few megabytes, faulted
// in as huge pages: a big grammar then costs hundreds of page faults instead of
// tens of thousands. Only for big grammars, since marking memory so costs the
// process a fraction of a millisecond; it changes nothing but how pages come.
inline void fault_in_huge_pages_from_here() {
    constexpr std::size_t huge_page = 2 << 20;
    constexpr std::size_t in_use_soon = 2 * huge_page;
    char* const end = static_cast<char*>(sbrk(0));
    const std::size_t unused = mallinfo2().keepcost;  // the free top of the heap
    if (unused <= 2 * in_use_soon) return;
    char* const near_first = end - unused + in_use_soon;
    const std::size_t past_a_page = reinterpret_cast<std::uintptr_t>(near_first) % huge_page;
    char* const first = near_first + (past_a_page == 0 ? 0 : huge_page - past_a_page);
    madvise(first, static_cast<std::size_t>(end - first), MADV_HUGEPAGE);
}

#endif
