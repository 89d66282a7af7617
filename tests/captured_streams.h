// SPDX-License-Identifier: MIT
// Captures what the code under test writes to std::cout and std::cerr.
#ifndef CAPTURED_STREAMS_H
#define CAPTURED_STREAMS_H

#include <iostream>
#include <sstream>

// Sends std::cout and std::cerr into strings for the lifetime of the object.
struct Captured_streams {
    std::ostringstream out, err;
    std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
    Captured_streams() = default;
    Captured_streams(const Captured_streams&) = delete;
    Captured_streams& operator=(const Captured_streams&) = delete;
    ~Captured_streams() {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
    }
};

#endif
