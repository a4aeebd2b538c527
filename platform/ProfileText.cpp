#include "platform/ProfileText.h"

#include "platform/TextTrim.h"
#include "platform/Utf16Text.h"

#include <algorithm>
#include <vector>

namespace {

// What Windows' profile calls take for blanks around names and values: also vertical tabs, form feeds and the
// end-of-file mark of old editors, Ctrl+Z.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

std::string_view trimBlanks(std::string_view text) {
    return trimmedBy(text, isBlank);
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// How names are matched: as they stand, or, in UTF-16 text turned into UTF-8 with its unpaired surrogates kept
// (as the three bytes of their value, so that they are written back as they were), as reading sees them, where
// each of those is U+FFFD.
enum class Lones { Absent, AsRead };

bool isKeptSurrogate(std::string_view text, std::size_t i) {
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xED &&
           (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0 &&
           (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80;
}

bool namesMatch(std::string_view name, std::string_view wanted, Lones lones) {
    if (lones == Lones::Absent || name.find('\xED') == std::string_view::npos) {
        return equalsIgnoringCase(name, wanted);
    }
    std::string asRead;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (isKeptSurrogate(name, i)) {
            asRead += "\xEF\xBF\xBD";
            i += 2;
        } else {
            asRead += name[i];
        }
    }
    return equalsIgnoringCase(asRead, wanted);
}

// One line of a profile text, with offsets into the whole text.
struct ProfileLine {
    enum class Kind { Other, Section, Entry };

    std::size_t contentEnd = 0; // where its line end starts, or the end of the text
    std::size_t end = 0;        // where the next line starts
    Kind kind = Kind::Other;
    std::string_view name; // the section name or the key
    bool hasValue = false; // an entry without "=" has none; its valueBegin and valueEnd mark the key's end
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;

    bool hasLineEnd() const { return end != contentEnd; }
};

// Walks the lines of a text once, front to back; every step costs time in proportion to the line's length.
class ProfileLines {
public:
    explicit ProfileLines(std::string_view text) : m_text(text) {
        if (m_text.starts_with("\xEF\xBB\xBF")) {
            m_next = 3;
        }
    }

    bool next(ProfileLine& line) {
        if (m_next >= m_text.size()) {
            return false;
        }
        const std::size_t begin = m_next;
        const std::size_t lineEnd = m_text.find_first_of("\r\n", begin);
        if (lineEnd == std::string_view::npos) {
            line.contentEnd = line.end = m_text.size();
        } else {
            line.contentEnd = lineEnd;
            line.end = m_text.substr(lineEnd, 2) == "\r\n" ? lineEnd + 2 : lineEnd + 1;
        }
        m_next = line.end;
        classify(begin, line);
        return true;
    }

private:
    void classify(std::size_t begin, ProfileLine& line) const {
        const std::string_view content = m_text.substr(begin, line.contentEnd - begin);
        line.kind = ProfileLine::Kind::Other;
        line.name = {};
        const std::size_t first = std::find_if_not(content.begin(), content.end(), isBlank) - content.begin();
        if (first == content.size() || content[first] == ';') {
            return;
        }
        const std::size_t close = content.rfind(']');
        if (content[first] == '[' && close != std::string_view::npos && close > first) {
            line.kind = ProfileLine::Kind::Section;
            line.name = trimBlanks(content.substr(first + 1, close - first - 1));
            return;
        }
        // Any other line is an entry, a "[SECTION" without its "]" too; one without "=" has a key and no value.
        line.kind = ProfileLine::Kind::Entry;
        const std::size_t equals = content.find('=', first);
        line.hasValue = equals != std::string_view::npos;
        if (!line.hasValue) {
            line.name = trimBlanks(content.substr(first));
            line.valueBegin = line.valueEnd = begin + first + line.name.size();
            return;
        }
        line.name = trimBlanks(content.substr(first, equals - first));
        // An empty value sits after the blanks that follow '=', so that a value set later lands where a
        // value written by hand would.
        const std::string_view afterEquals = content.substr(equals + 1);
        const std::string_view value = trimBlanks(afterEquals);
        const std::size_t valueOffset =
            value.empty() ? afterEquals.size() : static_cast<std::size_t>(value.data() - afterEquals.data());
        line.valueBegin = begin + equals + 1 + valueOffset;
        line.valueEnd = line.valueBegin + value.size();
    }

    std::string_view m_text;
    std::size_t m_next = 0;
};

// Walks the first section called section: its "[SECTION]" line first, then each entry line until the next
// section starts, stopping early when visit returns false. Returns whether the text has such a section.
template <typename Visit>
bool visitSection(std::string_view text, std::string_view section, Visit&& visit, Lones lones = Lones::Absent) {
    ProfileLines lines(text);
    ProfileLine line;
    bool inSection = false;
    while (lines.next(line)) {
        if (line.kind == ProfileLine::Kind::Section) {
            if (inSection) {
                return true;
            }
            inSection = namesMatch(line.name, section, lones);
            if (inSection && !visit(line)) {
                return true;
            }
        } else if (inSection && line.kind == ProfileLine::Kind::Entry && !visit(line)) {
            return true;
        }
    }
    return inSection;
}

std::string_view lineEndOf(std::string_view text) {
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos || text.substr(lineEnd, 2) == "\r\n") {
        return "\r\n";
    }
    return text[lineEnd] == '\r' ? "\r" : "\n";
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// A value as Windows' profile calls give it: up to a NUL character, and without the quotes around it.
std::string_view unquoted(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

void appendEntry(std::string& out, const ProfileEntry& entry, std::string_view lineEnd) {
    out += entry.key;
    out += '=';
    out += entry.value;
    out += lineEnd;
}

std::string updatedText(std::string_view text, std::string_view section, std::span<const ProfileEntry> entries,
                        BlanksAfterValues blanks, Lones lones) {
    const std::string_view lineEnd = lineEndOf(text);
    std::vector<bool> done(entries.size(), false);
    std::string out;
    out.reserve(text.size() + 64 * entries.size());
    std::size_t copied = 0;   // text before this offset is in out already
    std::size_t insertAt = 0; // where missing entries go: after the section's last entry, or its header
    bool insertNeedsLineEnd = false;
    const bool found = visitSection(
        text, section,
        [&](const ProfileLine& line) {
            insertAt = line.end;
            insertNeedsLineEnd = !line.hasLineEnd();
            if (line.kind != ProfileLine::Kind::Entry) {
                return true;
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!done[i] && namesMatch(line.name, entries[i].key, lones)) {
                    out.append(text.substr(copied, line.valueBegin - copied));
                    if (!line.hasValue) {
                        out += '=';
                    }
                    out += entries[i].value;
                    copied = blanks == BlanksAfterValues::Replace ? line.contentEnd : line.valueEnd;
                    done[i] = true;
                    break;
                }
            }
            return true;
        },
        lones);

    if (!found) {
        out.append(text);
        if (!text.empty() && !isLineEnd(text.back())) {
            out += lineEnd;
        }
        out += '[';
        out += section;
        out += ']';
        out += lineEnd;
        for (const ProfileEntry& entry : entries) {
            appendEntry(out, entry, lineEnd);
        }
        return out;
    }
    out.append(text.substr(copied, insertAt - copied));
    bool added = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!done[i]) {
            if (!added && insertNeedsLineEnd) {
                out += lineEnd;
            }
            added = true;
            appendEntry(out, entries[i], lineEnd);
        }
    }
    out.append(text.substr(insertAt));
    return out;
}

} // namespace

std::string profileTextInUtf8(std::string bytes) {
    if (const std::optional<Utf16Order> order = utf16Order(bytes)) {
        return utf8FromUtf16(bytes, *order);
    }
    return bytes;
}

std::string profileString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    if (const std::optional<Utf16Order> order = utf16Order(text)) {
        return profileString(utf8FromUtf16(text, *order), section, key, defaultValue);
    }
    std::string value(defaultValue);
    visitSection(text, section, [&](const ProfileLine& line) {
        if (line.kind != ProfileLine::Kind::Entry || !equalsIgnoringCase(line.name, key)) {
            return true;
        }
        if (line.hasValue) {
            value.assign(
                unquoted(text.substr(line.valueBegin, line.valueEnd - line.valueBegin)).substr(0, kProfileValueMax));
        }
        return false;
    });
    return value;
}

std::string updatedProfileText(std::string_view text, std::string_view section, std::span<const ProfileEntry> entries,
                               BlanksAfterValues blanks) {
    if (const std::optional<Utf16Order> order = utf16Order(text)) {
        // Lone surrogates and an odd last byte are kept as they are, like every byte outside the values.
        std::string updated = utf16FromUtf8(
            updatedText(utf8FromUtf16(text, *order, LoneSurrogates::Keep), section, entries, blanks, Lones::AsRead),
            *order, LoneSurrogates::Keep);
        if (text.size() % 2 != 0) {
            updated += text.back();
        }
        return updated;
    }
    return updatedText(text, section, entries, blanks, Lones::Absent);
}

std::optional<std::string> profileTextPadded(std::string_view text, std::size_t at, std::size_t count) {
    const std::optional<Utf16Order> order = utf16Order(text);
    const std::size_t unit = order ? 2 : 1;
    if (count % unit != 0) {
        return std::nullopt;
    }
    // Line ends and blanks are whole units; an odd last byte of a UTF-16 text stays last.
    const std::size_t units = order ? text.size() / 2 : text.size();
    const auto unitAt = [&](std::size_t i) -> char {
        if (!order) {
            return text[i];
        }
        const char zero = text[*order == Utf16Order::LittleEndian ? 2 * i + 1 : 2 * i];
        return zero == '\0' ? text[*order == Utf16Order::LittleEndian ? 2 * i : 2 * i + 1] : 'x';
    };
    std::size_t i = std::min(order ? std::max<std::size_t>(at / 2, 1) : at, units);
    while (i < units && !isLineEnd(unitAt(i))) {
        ++i;
    }
    // Between a CR and its LF, the blanks go before the CR.
    if (i < units && i > (order ? 1 : 0) && unitAt(i) == '\n' && unitAt(i - 1) == '\r') {
        --i;
    }
    std::string blanks;
    for (std::size_t n = 0; n < count / unit; ++n) {
        blanks += ' ';
        if (order) {
            blanks.insert(*order == Utf16Order::LittleEndian ? blanks.size() : blanks.size() - 1, 1, '\0');
        }
    }
    std::string out(text);
    out.insert(i * unit, blanks);
    return out;
}

bool isValidProfileName(std::string_view name) {
    return !name.empty() && !isBlank(name.front()) && !isBlank(name.back()) && name.front() != '[' &&
           name.front() != ';' && name.find_first_of(std::string_view("\r\n=]\0", 5)) == std::string_view::npos;
}

bool isValidProfileValue(std::string_view value) {
    return (value.empty() || (!isBlank(value.front()) && !isBlank(value.back()))) && unquoted(value) == value &&
           std::none_of(value.begin(), value.end(), isLineEnd);
}

bool isValidProfileUpdate(std::string_view section, std::span<const ProfileEntry> entries) {
    if (!isValidProfileName(section)) {
        return false;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!isValidProfileName(entries[i].key) || !isValidProfileValue(entries[i].value)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (equalsIgnoringCase(entries[i].key, entries[j].key)) {
                return false;
            }
        }
    }
    return true;
}
