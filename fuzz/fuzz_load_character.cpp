// TCharacter::LoadFromFile on a file holding arbitrary bytes. Each of the nine values must be what a plain
// reading gives: the key's value in [ATTR] found by ReferenceProfile.h, "0x" read as "$", converted by
// ReferenceInteger.h, and 0 for anything that is not there or not a number.

#include "fuzz/Check.h"
#include "fuzz/ReferenceInteger.h"
#include "fuzz/ReferenceProfile.h"
#include "rules/Character.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The file every input is written to, in a directory of its own made once for the process.
const std::string& filePath() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "murkhollow-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string directory = pattern;
        std::atexit([] { std::filesystem::remove_all(directory); });
        return directory + "/Fuzzy Hero.v2.mkh";
    }();
    return path;
}

std::int32_t expectedValue(const std::vector<reference::Line>& lines, std::string_view key) {
    std::string value = reference::profileValue(lines, "ATTR", key).value_or("");
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        value = "$" + value.substr(2);
    }
    return reference::toInteger(value).value_or(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = inputText(data, size);
    {
        std::ofstream file(filePath(), std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        FUZZ_CHECK(file.flush());
    }

    TCharacter character; // rolled, so its values are not all 0 before loading
    character.LoadFromFile(filePath());

    const std::array<std::int32_t, 9> values{character.Str, character.IQ,  character.Lck, character.Con, character.Dex,
                                             character.Chr, character.Pwr, character.Spd, character.Gold};
    const std::array<std::string_view, 9> keys{"STR", "IQ", "LCK", "CON", "DEX", "CHR", "PWR", "SPD", "GLD"};
    const std::string decoded = reference::decodedText(text);
    const std::vector<reference::Line> lines = reference::lines(decoded);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        FUZZ_CHECK(values[i] == expectedValue(lines, keys[i]));
    }
    FUZZ_CHECK(character.Name == "Fuzzy Hero");
    return 0;
}
