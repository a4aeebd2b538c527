/*
 * Follows Linux's /proc/self/exe link to the running executable; its directory is the path's
 * parent, or "/" when that comes out empty.
 */
#include "ProgramPath.h"

#include <filesystem>
#include <system_error>

std::string programFilePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string programDirectory() {
    const std::filesystem::path file = programFilePath();
    const std::string directory = file.parent_path().string();
    return directory.empty() ? std::string("/") : directory;
}
