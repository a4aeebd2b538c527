#include "rules/CharacterFile.h"

#include "platform/CharacterFolder.h"
#include "platform/Errors.h"
#include "platform/IntegerText.h"
#include "platform/PathName.h"
#include "platform/ProfileFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kSection = "ATTR";

struct Field {
    using Value = std::int32_t TCharacter::*;

    const char* key;
    Value value;
};

// The file's keys, in the order they are written.
constexpr std::array<Field, 9> kFields{{
    {"STR", &TCharacter::Str},
    {"IQ", &TCharacter::IQ},
    {"LCK", &TCharacter::Lck},
    {"CON", &TCharacter::Con},
    {"DEX", &TCharacter::Dex},
    {"CHR", &TCharacter::Chr},
    {"PWR", &TCharacter::Pwr},
    {"SPD", &TCharacter::Spd},
    {"GLD", &TCharacter::Gold},
}};

// Files edited by hand may write hexadecimal the C way, "0x1F"; it reads as "$1F" would.
std::int32_t readValue(std::string_view text, std::string_view key) {
    std::string value = profileString(text, kSection, key, "");
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        value.replace(0, 2, "$");
    }
    return tryStrToInt(value).value_or(0);
}

// The file name without its directory, up to its first "."; empty when it has no ".".
std::string nameFromPath(const std::string& path) {
    const std::string_view file = fileNameOf(path);
    const std::size_t dot = file.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(file.substr(0, dot));
}

} // namespace

std::string characterFilePath(const std::string& directory, const std::string& name) {
    return directory + "/" + name + ".mkh";
}

void saveCharacterTo(const TCharacter& character, const std::optional<std::string>& directory) {
    if (!directory) {
        // Without the program's directory there is no path to name: the file's own name stands for it.
        throw Exception("Unable to write to " + character.Name + ".mkh");
    }
    const std::string path = characterFilePath(*directory, character.Name);
    if (holdsPathSeparator(character.Name)) {
        throw Exception("Unable to write to " + path);
    }
    std::array<ProfileEntry, kFields.size()> entries;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        entries[i] = {kFields[i].key, IntToStr(character.*kFields[i].value)};
    }
    if (!writeProfileStrings(path, kSection, entries)) {
        throw Exception("Unable to write to " + path);
    }
}

void TCharacter::SaveToFile() const {
    saveCharacterTo(*this, characterFolderForSaving());
}

void TCharacter::LoadFromFile(const std::string& path) {
    // Decoded once, not once for each of the nine values.
    const std::string text = profileTextInUtf8(readProfileText(path).value_or(std::string()));
    for (const Field& field : kFields) {
        this->*field.value = readValue(text, field.key);
    }
    Name = nameFromPath(path);
}
