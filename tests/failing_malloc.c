// SPDX-License-Identifier: MIT
/* Preloaded into the program under test: once main has begun, the allocation
 * numbered FAIL_ALLOCATION (counted from 1) fails, and with FAIL_FROM_THEN_ON set
 * every allocation after it too. The first failure creates the file FAIL_REPORT,
 * so that a driver can tell a run that never reached its number. Allocations made
 * while the program is loaded and its static objects built are never failed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

static int armed;
static unsigned long count;
static unsigned long fail_at;
static int from_then_on;
static int failed;

static int should_fail(void) {
    if (!armed) return 0;
    ++count;
    if (count != fail_at && !(from_then_on && count > fail_at)) return 0;
    if (!failed) {
        const char* report = getenv("FAIL_REPORT");
        failed = 1;
        if (report) close(open(report, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size) { return should_fail() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return should_fail() ? NULL : __libc_calloc(count, size); }
void* realloc(void* p, size_t size) { return should_fail() ? NULL : __libc_realloc(p, size); }
void* memalign(size_t alignment, size_t size) {
    return should_fail() ? NULL : __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** p, size_t alignment, size_t size) {
    void* q = memalign(alignment, size);
    if (!q) return ENOMEM;
    *p = q;
    return 0;
}

typedef int Main(int, char**, char**);
typedef int Start(Main*, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
static Main* real_main;

static int armed_main(int argc, char** argv, char** envp) {
    const char* at = getenv("FAIL_ALLOCATION");
    fail_at = at ? strtoul(at, NULL, 10) : 0;
    from_then_on = getenv("FAIL_FROM_THEN_ON") != NULL;
    armed = fail_at != 0;
    return real_main(argc, argv, envp);
}

/* The C library calls main from here, after the static objects are built. */
int __libc_start_main(Main* main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    void* found = dlsym(RTLD_NEXT, "__libc_start_main");
    Start* real_start = NULL;
    memcpy(&real_start, &found, sizeof real_start); /* ISO C casts no object pointer to a function's */
    real_main = main;
    return real_start(armed_main, argc, argv, init, fini, rtld_fini, stack_end);
}
