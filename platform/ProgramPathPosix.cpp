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
    const std::size_t slash = programPath.rfind('/');
    return slash == 0 ? std::string("/") : programPath.substr(0, slash);
}

std::optional<std::string> programDirectory() {
    return directoryOfProgram(programFilePath());
}
