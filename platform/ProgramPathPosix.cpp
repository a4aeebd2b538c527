/*
 * Finds the program through Linux's /proc/self/exe link. A link that cannot be read gives an empty
 * path, which directoryOfProgram turns into nothing, so programDirectory needs no check of its
 * own.
 */
#include "platform/PathName.h"
#include "platform/ProgramPath.h"

#include <filesystem>
#include <system_error>

std::string programFilePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::optional<std::string> directoryOfProgram(const std::string& programPath) {
    if (programPath.empty() || programPath.front() != '/') {
        return std::nullopt;
    }
    return directoryOf(programPath);
}

std::optional<std::string> programDirectory() {
    return directoryOfProgram(programFilePath());
}
