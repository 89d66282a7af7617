// SPDX-License-Identifier: MIT
/* Preloaded into the program under test: time() answers the second given in FAKE_TIME. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* t) {
    const char* fixed = getenv("FAKE_TIME");
    time_t now = fixed ? (time_t)strtoll(fixed, NULL, 10) : 0;
    if (t) *t = now;
    return now;
}
