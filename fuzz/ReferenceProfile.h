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
    std::string_view terminator; // "\n", "\r\n" or, for a last line without one, ""
    Kind kind = Kind::Other;
    std::string_view name;      // section name or key
    std::size_t valueBegin = 0; // the value is content[valueBegin, valueEnd)
    std::size_t valueEnd = 0;
};

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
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
        line.kind = Line::Kind::Section;
        line.name = trimmed(rest.substr(0, rest.find(']')));
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.kind = Line::Kind::Entry;
    line.name = trimmed(content.substr(0, equals));
    // The value without the blanks around it; an empty one counts as standing after all of them.
    line.valueBegin = equals + 1;
    while (line.valueBegin < content.size() && isBlank(content[line.valueBegin])) {
        ++line.valueBegin;
    }
    line.valueEnd = line.valueBegin + trimmed(content.substr(line.valueBegin)).size();
    return line;
}

// The lines of text after its byte order mark, if any.
inline std::vector<Line> lines(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<Line> result;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline == std::string_view::npos ? text.size() : newline + 1);
        text.remove_prefix(raw.size());
        std::string_view terminator;
        if (raw.ends_with("\r\n")) {
            terminator = "\r\n";
        } else if (raw.ends_with('\n')) {
            terminator = "\n";
        }
        raw.remove_suffix(terminator.size());
        result.push_back(classified(raw, terminator));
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
            const std::string value(line.content.substr(line.valueBegin, line.valueEnd - line.valueBegin));
            return value.substr(0, kValueMax);
        }
    }
    return std::nullopt;
}

inline bool isValidName(std::string_view name) {
    if (name.empty() || isBlank(name.front()) || isBlank(name.back()) || name.front() == '[' || name.front() == ';') {
        return false;
    }
    return name.find_first_of("\r\n=]") == std::string_view::npos;
}

inline bool isValidValue(std::string_view value) {
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()))) {
        return false;
    }
    return value.find_first_of("\r\n") == std::string_view::npos;
}

struct Setting {
    std::string key;
    std::string value;
};

// What updatedProfileText should make of text, built line by line from the rules it documents.
inline std::string updatedText(std::string_view text, std::string_view section, const std::vector<Setting>& settings) {
    const std::size_t firstNewline = text.find('\n');
    const std::string lineEnd =
        firstNewline == std::string_view::npos || (firstNewline > 0 && text[firstNewline - 1] == '\r') ? "\r\n" : "\n";
    const std::vector<Line> all = lines(text);
    std::vector<std::string> out; // each line with its line end
    for (const Line& line : all) {
        out.push_back(std::string(line.content) + std::string(line.terminator));
    }
    const std::optional<std::size_t> start = sectionLine(all, section);
    const std::vector<std::size_t> entries = start ? entryLines(all, *start) : std::vector<std::size_t>();
    std::vector<std::string> added; // the lines to add, each with its line end
    if (!start) {
        added.push_back("[" + std::string(section) + "]" + lineEnd);
    }
    for (const Setting& setting : settings) {
        bool replaced = false;
        for (std::size_t i : entries) {
            const Line& line = all[i];
            if (sameName(line.name, setting.key)) {
                out[i] = std::string(line.content.substr(0, line.valueBegin)) + setting.value +
                         std::string(line.content.substr(line.valueEnd)) + std::string(line.terminator);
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
        if (!text.empty() && !text.ends_with('\n')) {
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
