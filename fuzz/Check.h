#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property the fuzz target holds every input to. When it fails, the input is what libFuzzer saves as the
// crash: the message says which property and the abort makes libFuzzer stop and keep the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// The fuzz input as text.
inline std::string_view inputText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
