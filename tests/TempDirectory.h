#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

// Paths in the program are UTF-8 text on every system; the file system's own paths may be UTF-16 (Windows).
inline std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A fresh directory under the system's temporary directory, removed with everything in it at the end of
// its scope, whatever permissions a test left on it.
class TempDirectory {
public:
    TempDirectory() {
        namespace fs = std::filesystem;
        std::random_device random;
        const fs::path base = fs::temp_directory_path();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / ("murkhollow-test-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(candidate, error)) {
                fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
                m_path = utf8Of(candidate);
            }
        }
        if (m_path.empty()) {
            throw std::runtime_error("cannot create a temporary directory");
        }
    }
    ~TempDirectory() {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path root = pathOf(m_path);
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
        for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
             it.increment(error)) {
            if (!it->is_symlink(error)) {
                // Windows removes no read-only file.
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
            }
        }
        fs::remove_all(root, error);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(pathOf(path), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The mode bits (on Windows: 0444 for a read-only file, else 0666).
inline unsigned permissionBits(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(pathOf(path), error);
    if (error) {
        throw std::runtime_error("cannot stat " + path);
    }
    return static_cast<unsigned>(status.permissions()) & 07777;
}

// Everything under a directory: for each path below it ("/name", "/folder/name"), its kind and mode bits, and
// a file's bytes. Two snapshots compare equal when nothing was created, removed or changed in between.
inline std::map<std::string, std::string> snapshot(const std::string& directory) {
    namespace fs = std::filesystem;
    const fs::path root = pathOf(directory);
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = utf8Of(entry.path());
        const auto status = entry.symlink_status();
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about " " or "/" + a temporary string.
        std::string description = std::to_string(static_cast<int>(status.type()));
        description += ' ';
        description += std::to_string(permissionBits(path));
        if (fs::is_regular_file(status)) {
            description += ' ';
            description += readBytes(path);
        }
        std::string relative = "/";
        relative += utf8Of(entry.path().lexically_relative(root));
        seen[relative] = description;
    }
    return seen;
}
