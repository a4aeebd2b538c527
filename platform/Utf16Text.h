#pragma once

#include <optional>
#include <string>
#include <string_view>

// Profile files saved as "Unicode" by Windows editors: UTF-16, little- or big-endian, marked by a byte order
// mark at their start. The profile rules work on UTF-8; these convert a whole file's bytes to and from it.

enum class Utf16Order { LittleEndian, BigEndian };

// The byte order of bytes that start with a UTF-16 byte order mark, or nothing.
std::optional<Utf16Order> utf16Order(std::string_view bytes);

// What becomes of a UTF-16 unit without its surrogate pair: U+FFFD, or kept as the three bytes UTF-8 would
// give its value, so that a text can be changed elsewhere and turned back into the very same units.
enum class LoneSurrogates { Replace, Keep };

// The UTF-8 text of UTF-16 bytes after their byte order mark; an odd last byte is dropped.
std::string utf8FromUtf16(std::string_view bytes, Utf16Order order, LoneSurrogates lone = LoneSurrogates::Replace);

// UTF-8 text as UTF-16 bytes with a byte order mark. Bytes that are not UTF-8 become U+FFFD; with Keep, the
// three bytes of a lone surrogate become that unit again.
std::string utf16FromUtf8(std::string_view text, Utf16Order order, LoneSurrogates lone = LoneSurrogates::Replace);

// The UTF-8 text of UTF-16 text, a unit without its pair becoming U+FFFD.
std::string utf8FromUtf16(std::u16string_view text);
