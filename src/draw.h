// The draws of generation: nrand's division done by multiplication, and rand()'s values without its lock.
#ifndef GRAMMAR_DRAW_H
#define GRAMMAR_DRAW_H

#include <algorithm>
#include <array>
#include <cstddef>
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

// Draws come a batch at a time: the generator's sequence is laid out straight
// and stepped without wrapping round its state, and the walk takes each draw
// with one comparison. The first batch is small, since most sentences are.
constexpr std::size_t first_draw_batch = 16;
constexpr std::size_t largest_draw_batch = 256;
constexpr std::size_t largest_degree = 63;  // of the C library's kinds of state

// rand() takes and releases a lock for every value, which is most of what a
// draw costs. For the draws of one sentence the C library's generator is parked
// on a stand-in state with setstate(), its own state is stepped here with the
// rule of random_r(), which yields the same values in the same order, and
// setstate() then puts it back where those draws left it. The stand-in, of the
// smallest kind, which needs no warming up, must stay where it is meanwhile.
struct Borrowed_rand {
    random_data data{};
    alignas(std::int32_t) std::array<char, 8> stand_in{};
    char* state = nullptr;  // the C library's, as setstate() handed it over
    std::size_t degree = 1;
    // The state as it stood before the batch, oldest value first, followed by
    // the values of the batch; where in the state the oldest stood. Filled
    // before read, so not cleared.
    std::array<std::uint32_t, largest_degree + largest_draw_batch> sequence;
    std::size_t oldest = 0;
    std::array<int, largest_draw_batch> draws;
    std::size_t batch = 0;  // how many draws it holds
};

// The draws of the batch not yet taken.
struct Draw_cursor {
    const int* next = nullptr;
    const int* end = nullptr;
};

// Copies the state, from its oldest value on, into the sequence, or back.
inline void state_to_sequence(Borrowed_rand& b) {
    const std::int32_t* const state = b.data.state;
    const std::size_t wrapped = b.degree - b.oldest;
    std::copy_n(state + b.oldest, wrapped, b.sequence.begin());
    std::copy_n(state, b.oldest, b.sequence.begin() + static_cast<std::ptrdiff_t>(wrapped));
}

inline void sequence_to_state(Borrowed_rand& b, std::size_t from) {
    std::int32_t* const state = b.data.state;
    const std::uint32_t* const sequence = b.sequence.data() + from;
    const std::size_t wrapped = b.degree - b.oldest;
    std::copy_n(sequence, wrapped, state + b.oldest);
    std::copy_n(sequence + wrapped, b.oldest, state);
}

inline Draw_cursor borrow_rand(Borrowed_rand& b) {
    initstate_r(1, b.stand_in.data(), b.stand_in.size(), &b.data);
    b.state = setstate(b.stand_in.data());  // notes in its state where the generator stood
    setstate_r(b.state, &b.data);
    if (b.data.rand_type != 0) {
        b.degree = static_cast<std::size_t>(b.data.rand_deg);
        b.oldest = static_cast<std::size_t>(b.data.fptr - b.data.state);
    }
    state_to_sequence(b);
    return {b.draws.data(), b.draws.data()};  // none yet: the first draw makes the first batch
}

// The smallest kind of state is a linear congruential generator, the others
// add the values a degree and a separation back.
[[gnu::noinline]] inline Draw_cursor draw_next_batch(Borrowed_rand& b) {
    std::uint32_t* const s = b.sequence.data();
    const std::size_t deg = b.degree;
    std::copy_n(s + b.batch, deg, s);
    b.oldest = (b.oldest + b.batch) % deg;
    b.batch = b.batch == 0 ? first_draw_batch : std::min(2 * b.batch, largest_draw_batch);
    if (b.data.rand_type == 0) {
        for (std::size_t j = 0; j != b.batch; ++j) {
            s[j + 1] = (s[j] * 1103515245U + 12345U) & 0x7fffffffU;
            b.draws[j] = static_cast<int>(s[j + 1]);
        }
    } else {
        const auto sep = static_cast<std::size_t>(b.data.rand_sep);
        for (std::size_t j = 0; j != b.batch; ++j) {
            s[deg + j] = s[j] + s[deg + j - sep];
            b.draws[j] = static_cast<int>(s[deg + j] >> 1U);
        }
    }
    return {b.draws.data(), b.draws.data() + b.batch};
}

inline int draw(Borrowed_rand& b, Draw_cursor& cursor) {
    if (cursor.next == cursor.end) cursor = draw_next_batch(b);
    return *cursor.next++;
}

// Writes the state as the draws taken left it, and hands it back.
inline void give_back_rand(Borrowed_rand& b, Draw_cursor cursor) {
    const auto taken = static_cast<std::size_t>(cursor.next - b.draws.data());
    b.oldest = (b.oldest + taken) % b.degree;
    sequence_to_state(b, taken);
    if (b.data.rand_type != 0) {
        const auto sep = static_cast<std::size_t>(b.data.rand_sep);
        b.data.fptr = b.data.state + b.oldest;
        b.data.rptr = b.data.state + (b.oldest + b.degree - sep) % b.degree;
    }
    setstate_r(b.stand_in.data(), &b.data);  // notes in the state where the draws left off
    setstate(b.state);
}

#else

// Elsewhere rand() need not share its state with random(): every draw is its own.
struct Borrowed_rand {};
struct Draw_cursor {};
inline Draw_cursor borrow_rand(Borrowed_rand&) { return {}; }
inline void give_back_rand(Borrowed_rand&, Draw_cursor) {}
inline int draw(Borrowed_rand&, Draw_cursor&) { return std::rand(); }

#endif

#endif
