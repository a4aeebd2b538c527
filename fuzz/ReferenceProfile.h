#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A second, deliberately plain reading of the profile text rules of platform/ProfileText.h, for the fuzz
// targets to hold the real reader and writer against. It splits the whole text into lines first and works
// on that list, where the real code walks the text once.
namespace reference {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::size_t kValueMax = 1023;

struct Line {
    enum class Kind { Other, Section, Entry };

    std::string_view content;    // without its line end
    std::string_view terminator; // "\n", "\r\n", "\r" or, for a last line without one, ""
    Kind kind = Kind::Other;
    std::string_view name;      // section name or key
    bool hasValue = false;      // whether an entry holds "="
    std::size_t valueBegin = 0; // the value is content[valueBegin, valueEnd); for an entry without one, both
    std::size_t valueEnd = 0;   // are where its key ends
};

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

inline std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

inline Line classified(std::string_view content, std::string_view terminator) {
    Line line;
    line.content = content;
    line.terminator = terminator;
    std::size_t first = 0;
    while (first < content.size() && isBlank(content[first])) {
        ++first;
    }
    if (first == content.size() || content[first] == ';') {
        return line;
    }
    if (content[first] == '[') {
        const std::string_view rest = content.substr(first + 1);
        const std::size_t close = rest.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Kind::Section;
            line.name = trimmed(rest.substr(0, close));
            return line;
        }
    }
    line.kind = Line::Kind::Entry;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        line.name = trimmed(content);
        line.valueBegin = line.valueEnd = first + line.name.size();
        return line;
    }
    line.hasValue = true;
    line.name = trimmed(content.substr(0, equals));
    // The value without the blanks around it; an empty one counts as standing after all of them.
    line.valueBegin = equals + 1;
    while (line.valueBegin < content.size() && isBlank(content[line.valueBegin])) {
        ++line.valueBegin;
    }
    line.valueEnd = line.valueBegin + trimmed(content.substr(line.valueBegin)).size();
    return line;
}

// A text saved as UTF-16, marked so by its first two bytes.
inline bool isUtf16(std::string_view text) {
    return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

inline void appendUtf8(std::string& out, unsigned long c) {
    const auto byte = [&](unsigned long b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
            byte(0x80 | (c & 0x3F));
    }
}

// The UTF-8 a UTF-16 text stands for (an unpaired surrogate as U+FFFD, or with keepLone as the three bytes
// of its value; an odd last byte dropped); any other text as it is.
inline std::string decodedText(std::string_view text, bool keepLone = false) {
    if (!isUtf16(text)) {
        return std::string(text);
    }
    const bool big = text[0] == '\xFE';
    std::vector<unsigned long> units;
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
        const unsigned long a = static_cast<unsigned char>(text[i]);
        const unsigned long b = static_cast<unsigned char>(text[i + 1]);
        units.push_back(big ? a * 256 + b : b * 256 + a);
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] < 0xDC00;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + (units[i] - 0xD800) * 0x400 + (units[i + 1] - 0xDC00));
            ++i;
        } else if (units[i] >= 0xD800 && units[i] < 0xE000) {
            appendUtf8(out, keepLone ? units[i] : 0xFFFD);
        } else {
            appendUtf8(out, units[i]);
        }
    }
    return out;
}

// UTF-8 as UTF-16 with a byte order mark; a byte that starts no well-formed character stands for U+FFFD,
// and so do the three bytes of a surrogate's value, unless keepLone.
inline std::string utf16Of(std::string_view text, bool big, bool keepLone = false) {
    std::vector<unsigned long> characters;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        unsigned long c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool good = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; good && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xC0) == 0x80;
            c = c * 64 + (next & 0x3F);
        }
        const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        good = good && c >= smallest[length] && c <= 0x10FFFF && (keepLone || c < 0xD800 || c >= 0xE000);
        characters.push_back(good ? c : 0xFFFD);
        i += good ? length : 1;
    }
    std::string out;
    const auto unit = [&](unsigned long u) {
        const char a = static_cast<char>(u >> 8);
        const char b = static_cast<char>(u & 0xFF);
        out += big ? std::string{a, b} : std::string{b, a};
    };
    unit(0xFEFF);
    for (const unsigned long c : characters) {
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// The lines of text after its byte order mark, if any.
inline std::vector<Line> lines(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<Line> result;
    while (!text.empty()) {
        std::size_t length = 0;
        while (length < text.size() && text[length] != '\r' && text[length] != '\n') {
            ++length;
        }
        const std::string_view content = text.substr(0, length);
        std::string_view terminator = text.substr(length, 1);
        if (text.substr(length, 2) == "\r\n") {
            terminator = "\r\n";
        }
        text.remove_prefix(content.size() + terminator.size());
        result.push_back(classified(content, terminator));
    }
    return result;
}

// The index of the line that starts the first section called section, or nothing.
inline std::optional<std::size_t> sectionLine(const std::vector<Line>& all, std::string_view section) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == Line::Kind::Section && sameName(all[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// The indexes of the entry lines of the section that starts at line start.
inline std::vector<std::size_t> entryLines(const std::vector<Line>& all, std::size_t start) {
    std::vector<std::size_t> result;
    for (std::size_t i = start + 1; i < all.size() && all[i].kind != Line::Kind::Section; ++i) {
        if (all[i].kind == Line::Kind::Entry) {
            result.push_back(i);
        }
    }
    return result;
}

// The value profileString should find in the text of these lines, cut to its longest; nothing when the
// section or key is absent.
inline std::optional<std::string> profileValue(const std::vector<Line>& all, std::string_view section,
                                               std::string_view key) {
    const std::optional<std::size_t> start = sectionLine(all, section);
    if (!start) {
        return std::nullopt;
    }
    for (std::size_t i : entryLines(all, *start)) {
        if (sameName(all[i].name, key)) {
            const Line& line = all[i];
            if (!line.hasValue) {
                return std::nullopt;
            }
            std::string value(line.content.substr(line.valueBegin, line.valueEnd - line.valueBegin));
            value = value.substr(0, value.find('\0'));
            if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
                value = value.substr(1, value.size() - 2);
            }
            return value.substr(0, kValueMax);
        }
    }
    return std::nullopt;
}

inline bool isValidName(std::string_view name) {
    if (name.empty() || isBlank(name.front()) || isBlank(name.back()) || name.front() == '[' || name.front() == ';') {
        return false;
    }
    return name.find_first_of(std::string_view("\r\n=]\0", 5)) == std::string_view::npos;
}

inline bool isValidValue(std::string_view value) {
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()))) {
        return false;
    }
    if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        return false;
    }
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

struct Setting {
    std::string key;
    std::string value;
};

// What updatedProfileText should make of text, built line by line from the rules it documents.
// A name of a UTF-16 text decoded with its unpaired surrogates kept, as reading sees it: each of them U+FFFD.
inline std::string nameAsRead(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(name[k]); };
        if (i + 2 < name.size() && at(i) == 0xED && at(i + 1) >= 0xA0 && at(i + 1) <= 0xBF && at(i + 2) >= 0x80 &&
            at(i + 2) <= 0xBF) {
            out += "\xEF\xBF\xBD";
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

inline std::string updatedText(std::string_view text, std::string_view section, const std::vector<Setting>& settings,
                               bool lonesKept = false) {
    // Everything outside the values stays as it was: unpaired surrogates and an odd last byte too. Names are
    // found as reading finds them.
    if (isUtf16(text)) {
        std::string out =
            utf16Of(updatedText(decodedText(text, true), section, settings, true), text[0] == '\xFE', true);
        if (text.size() % 2 != 0) {
            out += text.back();
        }
        return out;
    }
    const std::vector<Line> all = lines(text);
    // The line end of the first line; CR LF for a text of one line.
    const std::string lineEnd = all.empty() || all[0].terminator.empty() ? "\r\n" : std::string(all[0].terminator);
    std::vector<std::string> out; // each line with its line end
    for (const Line& line : all) {
        out.push_back(std::string(line.content) + std::string(line.terminator));
    }
    const auto same = [&](std::string_view name, std::string_view wanted) {
        return sameName(lonesKept ? nameAsRead(name) : std::string(name), wanted);
    };
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < all.size() && !start; ++i) {
        if (all[i].kind == Line::Kind::Section && same(all[i].name, section)) {
            start = i;
        }
    }
    const std::vector<std::size_t> entries = start ? entryLines(all, *start) : std::vector<std::size_t>();
    std::vector<std::string> added; // the lines to add, each with its line end
    if (!start) {
        added.push_back("[" + std::string(section) + "]" + lineEnd);
    }
    for (const Setting& setting : settings) {
        bool replaced = false;
        for (std::size_t i : entries) {
            const Line& line = all[i];
            if (same(line.name, setting.key)) {
                out[i] = std::string(line.content.substr(0, line.valueBegin)) + (line.hasValue ? "" : "=") +
                         setting.value + std::string(line.content.substr(line.valueEnd)) + std::string(line.terminator);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            added.push_back(setting.key + "=" + setting.value + lineEnd);
        }
    }

    std::string result(text.starts_with(kByteOrderMark) ? kByteOrderMark : "");
    if (!start) {
        for (const std::string& line : out) {
            result += line;
        }
        if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r')) {
            result += lineEnd;
        }
        for (const std::string& line : added) {
            result += line;
        }
        return result;
    }
    // After the section's last entry, or its "[SECTION]" line when it has none.
    const std::size_t addAfter = entries.empty() ? *start : entries.back();
    if (!added.empty() && all[addAfter].terminator.empty()) {
        out[addAfter] += lineEnd;
    }
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(addAfter) + 1, added.begin(), added.end());
    for (const std::string& line : out) {
        result += line;
    }
    return result;
}

} // namespace reference
