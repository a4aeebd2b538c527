// What one save of a character costs, in an empty folder and in one that holds 100,000 other files (a player's
// data folder shared with other programs' files, a download folder): a save must cost the same in both.
//
// The folder is made under $MURKHOLLOW_BENCH_DIR, or else the system's temporary folder; set it to a folder on
// the file system to be measured (tmpfs, ext4, ...).
#include "platform/ProfileFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Folder {
public:
    explicit Folder(int otherFiles) {
        const char* const base = std::getenv("MURKHOLLOW_BENCH_DIR");
        std::string pattern = (base && *base ? fs::path(base) : fs::temp_directory_path()) / "bench-save-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
        for (int i = 0; i < otherFiles; ++i) {
            std::FILE* const file = std::fopen((m_path / ("note-" + std::to_string(i) + ".txt")).c_str(), "w");
            if (!file) {
                std::perror("fopen");
                std::exit(1);
            }
            std::fclose(file);
        }
    }
    ~Folder() { fs::remove_all(m_path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string file(const char* name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

void BM_Save(benchmark::State& state) {
    const Folder folder(static_cast<int>(state.range(0)));
    const std::string path = folder.file("Bob.mkh");
    const std::vector<ProfileEntry> entries{{"STR", "12"}, {"IQ", "9"}, {"LCK", "14"}, {"GLD", "1100"}};
    // The first save into a folder is the program's first there; the later ones are what a player's saves cost.
    if (!writeProfileStrings(path, "ATTR", entries)) {
        state.SkipWithError("the first save failed");
        return;
    }
    for (auto _ : state) {
        if (!writeProfileStrings(path, "ATTR", entries)) {
            state.SkipWithError("a save failed");
            break;
        }
    }
}
BENCHMARK(BM_Save)->Arg(0)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
