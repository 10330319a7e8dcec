// The check of the fuzz targets and the soak test: a broken invariant is reported on stderr and
// aborts the process (a finding for libFuzzer, a failure for ctest).
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
inline void fail(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::fputs("invariant broken: ", stderr);
    std::vfprintf(stderr, fmt, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(cond, ...)                                                                      \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::fail(__VA_ARGS__);                                                             \
    } while (0)
