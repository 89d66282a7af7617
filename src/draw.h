// The draws of generation: nrand's division done by multiplication, and rand()'s values without its lock.
#ifndef GRAMMAR_DRAW_H
#define GRAMMAR_DRAW_H

#include <array>
#include <cstdint>
#include <cstdlib>

static_assert(RAND_MAX <= 2147483647, "draws are taken to fit in 31 bits");

// Dividing a value of rand() by nrand's bucket size d = RAND_MAX / n as
// (value * magic) >> shift, with shift = 31 + ceil(log2 d) and magic =
// ceil(2^shift / d): magic * d exceeds 2^shift by less than d <= 2^(shift - 31),
// which keeps the quotient exact for every value below 2^31, and magic <= 2^32
// keeps the product within 64 bits.
struct Bucket_divisor {
    std::uint64_t magic = 0;
    unsigned shift = 0;
};

// For n from 1 to RAND_MAX.
inline Bucket_divisor bucket_divisor(int n) {
    const auto d = static_cast<std::uint64_t>(RAND_MAX / n);
    unsigned log = 0;
    while ((std::uint64_t{1} << log) < d) ++log;
    const unsigned shift = 31 + log;
    return {((std::uint64_t{1} << shift) + d - 1) / d, shift};
}

inline int bucket_of(int value, Bucket_divisor divisor) {
    return static_cast<int>((static_cast<std::uint64_t>(value) * divisor.magic) >> divisor.shift);
}

// The C library's rand() is the same generator as its random(), whose state
// random_r() can step; that holds for glibc, so only there is it relied upon.
#if defined(__GLIBC__)

// rand() takes and releases a lock for every value, which is most of what a
// draw costs. For the draws of one sentence the C library's generator is parked
// on a stand-in state with setstate(), its own state is stepped with random_r(),
// which yields the same values in the same order, and setstate() then puts it
// back where those draws left it. The stand-in, of the smallest kind, which
// needs no warming up, must stay where it is meanwhile.
struct Borrowed_rand {
    random_data data{};
    alignas(std::int32_t) std::array<char, 8> stand_in{};
    char* state = nullptr;  // the C library's, as setstate() handed it over
};

inline void borrow_rand(Borrowed_rand& b) {
    initstate_r(1, b.stand_in.data(), b.stand_in.size(), &b.data);
    b.state = setstate(b.stand_in.data());  // notes in its state where the generator stood
    setstate_r(b.state, &b.data);
}

inline void give_back_rand(Borrowed_rand& b) {
    setstate_r(b.stand_in.data(), &b.data);  // notes in the state where the draws left off
    setstate(b.state);
}

// random_r()'s step, done here (the fields are those of the C library's
// random_data) so that a draw costs no call and, on a copy of the generator
// held in a local variable, no memory: a call per draw was a tenth of a long
// sentence's cost. The smallest kind of state is a linear congruential
// generator, the others are additive.
inline int draw(Borrowed_rand& b) {
    random_data& d = b.data;
    if (d.rand_type == 0) {
        const std::uint32_t value =
            (static_cast<std::uint32_t>(d.state[0]) * 1103515245U + 12345U) & 0x7fffffffU;
        d.state[0] = static_cast<std::int32_t>(value);
        return static_cast<int>(value);
    }
    const std::uint32_t sum = static_cast<std::uint32_t>(*d.fptr) + static_cast<std::uint32_t>(*d.rptr);
    *d.fptr = static_cast<std::int32_t>(sum);
    ++d.fptr;
    ++d.rptr;
    if (d.fptr >= d.end_ptr) {
        d.fptr = d.state;
    } else if (d.rptr >= d.end_ptr) {
        d.rptr = d.state;
    }
    return static_cast<int>(sum >> 1U);
}

#else

// Elsewhere rand() need not share its state with random(): every draw is its own.
struct Borrowed_rand {};
inline void borrow_rand(Borrowed_rand&) {}
inline void give_back_rand(Borrowed_rand&) {}
inline int draw(Borrowed_rand&) { return std::rand(); }

#endif

#endif
