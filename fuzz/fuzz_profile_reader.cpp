// profileString and updatedProfileText on arbitrary text, held against the plain line-by-line reading in
// ReferenceProfile.h. The names read and written are mostly taken from the text itself, so that the fuzzer
// reaches the sections and entries it builds.

#include "fuzz/Check.h"
#include "fuzz/ReferenceProfile.h"
#include "platform/ProfileText.h"

#include <string>
#include <vector>

namespace {

// No value read from a text can hold a line end, so this default cannot be mistaken for one.
constexpr std::string_view kDefault = "\nnot in the text";

using reference::Line;

void checkReading(std::string_view text, const std::vector<Line>& lines) {
    std::vector<std::string_view> sections{"ATTR", "no such section"};
    std::vector<std::string_view> keys{"STR", "no such key"};
    for (const Line& line : lines) {
        if (line.kind == Line::Kind::Section && sections.size() < 5) {
            sections.push_back(line.name);
        } else if (line.kind == Line::Kind::Entry && keys.size() < 5) {
            keys.push_back(line.name);
        }
    }
    for (std::string_view section : sections) {
        for (std::string_view key : keys) {
            const std::string value = profileString(text, section, key, kDefault);
            const std::optional<std::string> expected = reference::profileValue(lines, section, key);
            FUZZ_CHECK(value == expected.value_or(std::string(kDefault)));
            FUZZ_CHECK(value == kDefault || value.size() <= kProfileValueMax);
        }
    }
}

// Where a name or value taken from the text is used, the real and the plain checks must agree on it.
bool validName(std::string_view name) {
    FUZZ_CHECK(isValidProfileName(name) == reference::isValidName(name));
    return reference::isValidName(name);
}

bool validValue(std::string_view value) {
    FUZZ_CHECK(isValidProfileValue(value) == reference::isValidValue(value));
    return reference::isValidValue(value);
}

void checkWriting(std::string_view text, const std::vector<Line>& lines) {
    // The first valid section name of the text, or, for every other length, one the text may well not hold.
    std::string section = "Fuzzed";
    if (text.size() % 2 == 0) {
        for (const Line& line : lines) {
            if (line.kind == Line::Kind::Section && validName(line.name)) {
                section = line.name;
                break;
            }
        }
    }
    // Up to three keys of the text, distinct ignoring case, then one more; values from the text too.
    std::vector<reference::Setting> settings;
    std::vector<std::string> values{"", "1"};
    for (const Line& line : lines) {
        if (line.kind != Line::Kind::Entry) {
            continue;
        }
        const std::string_view value = line.content.substr(line.valueBegin, line.valueEnd - line.valueBegin);
        if (values.size() < 6 && validValue(value.substr(0, 40))) {
            values.emplace_back(value.substr(0, 40));
        }
        bool distinct = true;
        for (const reference::Setting& setting : settings) {
            distinct = distinct && !reference::sameName(setting.key, line.name);
        }
        if (settings.size() < 3 && distinct && validName(line.name)) {
            settings.push_back({std::string(line.name), ""});
        }
    }
    bool distinct = true;
    for (const reference::Setting& setting : settings) {
        distinct = distinct && !reference::sameName(setting.key, "Added");
    }
    if (distinct) {
        settings.push_back({"Added", ""});
    }
    for (std::size_t i = 0; i < settings.size(); ++i) {
        settings[i].value = values[(i + text.size()) % values.size()];
    }

    std::vector<ProfileEntry> entries;
    for (const reference::Setting& setting : settings) {
        entries.push_back({setting.key, setting.value});
    }
    const std::string updated = updatedProfileText(text, section, entries);
    FUZZ_CHECK(updated == reference::updatedText(text, section, settings));
    // A UTF-16 text holds only whole characters: a value cut in the middle of one does not come back.
    for (const reference::Setting& setting : settings) {
        if (!reference::isUtf16(text) ||
            reference::decodedText(reference::utf16Of(setting.value, false)) == setting.value) {
            FUZZ_CHECK(profileString(updated, section, setting.key, kDefault) == setting.value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = inputText(data, size);
    // A UTF-16 text is read as the UTF-8 it stands for.
    const std::string decoded = reference::decodedText(text);
    const std::vector<Line> lines = reference::lines(decoded);
    checkReading(text, lines);
    checkWriting(text, lines);
    return 0;
}
