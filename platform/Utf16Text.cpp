/*
 * Converts text between UTF-8 and UTF-16 in memory, and malformed input never stops a conversion.
 * Both ways into UTF-8 run through one loop that asks a callable for each unit, so byte pairs of
 * either order and char16_t text are paired up by the same rule. The way back decodes one code
 * point at a time and splits it into units. An unpaired surrogate survives a round trip only when
 * both calls are given Keep.
 */
#include "platform/Utf16Text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Surrogate values are not refused here: 0xD800 comes out as ED A0 80, which is what Keep relies
// on. Callers that want U+FFFD substitute it first.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUnit(std::string& out, char16_t unit, Utf16Order order) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (order == Utf16Order::BigEndian) {
        out += high;
        out += low;
    } else {
        out += low;
        out += high;
    }
}

// The next character of UTF-8 text at i, moving i past it; U+FFFD for a byte that starts no character.
char32_t nextUtf8(std::string_view text, std::size_t& i, LoneSurrogates lone) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so
    // none of them counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        return kReplacement;
    }
    // i stays just after the lead byte until the whole sequence has passed, so a broken one costs
    // a single byte: E2 41 gives U+FFFD and then "A".
    std::size_t k = i;
    for (int n = 0; n < length; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
            return kReplacement;
        }
        c = (c << 6) | (byte(k) & 0x3F);
    }
    // Overlong forms fail against smallest: E0 80 80 decodes to 0, below 0x800.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF && lone == LoneSurrogates::Replace)) {
        return kReplacement;
    }
    i = k;
    return c;
}

// The UTF-8 text of count UTF-16 units, unitAt(i) giving unit i.
template <typename UnitAt> std::string utf8FromUnits(std::size_t count, UnitAt unitAt, LoneSurrogates lone) {
    std::string out;
    out.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const char16_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF && lone == LoneSurrogates::Replace ? kReplacement : unit);
    }
    return out;
}

} // namespace

std::optional<Utf16Order> utf16Order(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return Utf16Order::LittleEndian;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Utf16Order::BigEndian;
    }
    return std::nullopt;
}

std::string utf8FromUtf16(std::string_view bytes, Utf16Order order, LoneSurrogates lone) {
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto second = static_cast<unsigned char>(bytes[3 + 2 * i]);
        return static_cast<char16_t>(order == Utf16Order::BigEndian ? (first << 8) | second : (second << 8) | first);
    };
    // The first two bytes are skipped as the mark without being checked. The size test keeps the
    // unsigned subtraction from wrapping, and the division drops an odd byte: 7 bytes hold 2
    // units.
    return utf8FromUnits(bytes.size() < 2 ? 0 : (bytes.size() - 2) / 2, unitAt, lone);
}

std::string utf8FromUtf16(std::u16string_view text) {
    const auto unitAt = [&](std::size_t i) { return text[i]; };
    return utf8FromUnits(text.size(), unitAt, LoneSurrogates::Replace);
}

std::string utf16FromUtf8(std::string_view text, Utf16Order order, LoneSurrogates lone) {
    std::string out;
    out.reserve(2 * text.size() + 2);
    appendUnit(out, 0xFEFF, order);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextUtf8(text, i, lone);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction: its upper bits 0x3D give D83D, its low
            // ten bits 0x200 give DE00.
            appendUnit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), order);
            appendUnit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), order);
        } else {
            appendUnit(out, static_cast<char16_t>(c), order);
        }
    }
    return out;
}
