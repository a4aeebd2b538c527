#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <system_error>

// A fresh directory under the system's temporary directory, removed with everything in it at the end of
// its scope, whatever permissions a test left on it.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "murkhollow-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        m_path = pattern;
    }
    ~TempDirectory() {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
        for (auto it = fs::recursive_directory_iterator(m_path, error); !error && it != fs::end(it);
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
            }
        }
        fs::remove_all(m_path, error);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline unsigned permissionBits(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot stat " + path);
    }
    return status.st_mode & 07777;
}

// Everything under a directory: for each path below it, its kind and permission bits, and a file's bytes.
// Two snapshots compare equal when nothing was created, removed or changed in between.
inline std::map<std::string, std::string> snapshot(const std::string& directory) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string path = entry.path().string();
        const auto status = entry.symlink_status();
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about " " + a temporary string.
        std::string description = std::to_string(static_cast<int>(status.type()));
        description += ' ';
        description += std::to_string(permissionBits(path));
        if (fs::is_regular_file(status)) {
            description += ' ';
            description += readBytes(path);
        }
        seen[path.substr(directory.size())] = description;
    }
    return seen;
}
