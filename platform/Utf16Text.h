#pragma once

#include <optional>
#include <string>
#include <string_view>

// Profile files saved as "Unicode" by Windows editors: UTF-16, little- or big-endian, marked by a byte order
// mark at their start. The profile rules work on UTF-8; these convert a whole file's bytes to and from it.

enum class Utf16Order { LittleEndian, BigEndian };

// The byte order of bytes that start with a UTF-16 byte order mark, or nothing.
std::optional<Utf16Order> utf16Order(std::string_view bytes);

// The UTF-8 text of UTF-16 bytes after their byte order mark. A unit without its surrogate pair becomes
// U+FFFD, and an odd last byte is dropped.
std::string utf8FromUtf16(std::string_view bytes, Utf16Order order);

// The UTF-8 text of UTF-16 text, with the same replacement for a unit without its pair.
std::string utf8FromUtf16(std::u16string_view text);

// UTF-8 text as UTF-16 bytes with a byte order mark. Bytes that are not UTF-8 become U+FFFD.
std::string utf16FromUtf8(std::string_view text, Utf16Order order);
