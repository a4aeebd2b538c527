#include "ProfileFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// One line of a profile text, with offsets into the whole text.
struct ProfileLine {
    enum class Kind { Other, Section, Entry };

    std::size_t contentEnd = 0; // where its line end starts, or the end of the text
    std::size_t end = 0;        // where the next line starts
    Kind kind = Kind::Other;
    std::string_view name; // the section name or the key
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
        const std::size_t newline = m_text.find('\n', begin);
        if (newline == std::string_view::npos) {
            line.contentEnd = line.end = m_text.size();
        } else {
            line.end = newline + 1;
            line.contentEnd = newline > begin && m_text[newline - 1] == '\r' ? newline - 1 : newline;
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
        const std::size_t first = content.find_first_not_of(" \t");
        if (first == std::string_view::npos || content[first] == ';') {
            return;
        }
        if (content[first] == '[') {
            const std::size_t close = content.find(']', first + 1);
            const std::size_t nameEnd = close == std::string_view::npos ? content.size() : close;
            line.kind = ProfileLine::Kind::Section;
            line.name = trimBlanks(content.substr(first + 1, nameEnd - first - 1));
            return;
        }
        const std::size_t equals = content.find('=', first);
        if (equals == std::string_view::npos) {
            return;
        }
        line.kind = ProfileLine::Kind::Entry;
        line.name = trimBlanks(content.substr(first, equals - first));
        // An empty value sits after the blanks that follow '=', so that a value set later lands where a
        // value written by hand would.
        std::size_t valueBegin = equals + 1;
        while (valueBegin < content.size() && isBlank(content[valueBegin])) {
            ++valueBegin;
        }
        std::size_t valueEnd = content.size();
        while (valueEnd > valueBegin && isBlank(content[valueEnd - 1])) {
            --valueEnd;
        }
        line.valueBegin = begin + valueBegin;
        line.valueEnd = begin + valueEnd;
    }

    std::string_view m_text;
    std::size_t m_next = 0;
};

std::string_view lineEndOf(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos || (newline > 0 && text[newline - 1] == '\r')) {
        return "\r\n";
    }
    return "\n";
}

void appendEntry(std::string& out, const ProfileEntry& entry, std::string_view lineEnd) {
    out += entry.key;
    out += '=';
    out += entry.value;
    out += lineEnd;
}

// Closes a descriptor when it goes out of scope, unless it was closed (and checked) already.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

std::optional<std::string> readAll(int fd, std::size_t sizeHint) {
    std::string text;
    // The size is only a hint: the file may change while it is read.
    text.reserve(std::min<std::size_t>(sizeHint, 64u << 20));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool hasWriteBit(const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) {
        return;
    }
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

// The file a write to path lands in: path itself, or where the symbolic link at path leads.
std::optional<std::string> writeTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return target.string();
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Writes text to a new temporary file in directory and renames it to target. old describes the file being
// replaced, if any, whose permission bits and owner the new one takes.
bool replaceFile(const std::string& target, const std::string& directory, std::string_view text,
                 const struct stat* old) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = directory + "/.profile-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    Descriptor file(fd);
    const auto fail = [&] {
        file.close();
        ::unlink(temporary.c_str());
        return false;
    };
    if (old) {
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Keeping the owner is a courtesy; an ordinary user cannot give a file away.
        }
        if (::fchmod(fd, old->st_mode & 0777) != 0) {
            return fail();
        }
    }
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        return fail();
    }
    if (!file.close()) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new text is in place; making the rename itself durable is all that is left, and a failure there
    // cannot be undone, so it is not reported.
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

// writeProfileStrings once its arguments are checked.
bool replaceProfile(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries) {
    const std::optional<std::string> target = writeTarget(path);
    if (!target) {
        return false;
    }
    const std::string directory = directoryOf(*target);
    struct stat directoryStatus {};
    // The permission bits are checked as well as access(), which lets the superuser write anything: a file or
    // folder that nobody may write to is not written to, whoever asks.
    if (::stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode) ||
        !hasWriteBit(directoryStatus) || ::access(directory.c_str(), W_OK | X_OK) != 0) {
        return false;
    }

    std::string oldText;
    struct stat oldStatus {};
    bool exists = false;
    {
        Descriptor old(::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (old.get() >= 0) {
            if (::fstat(old.get(), &oldStatus) != 0 || !S_ISREG(oldStatus.st_mode) || !hasWriteBit(oldStatus) ||
                ::access(target->c_str(), W_OK) != 0) {
                return false;
            }
            std::optional<std::string> text = readAll(old.get(), static_cast<std::size_t>(oldStatus.st_size));
            if (!text) {
                return false;
            }
            oldText = std::move(*text);
            exists = true;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    return replaceFile(*target, directory, updatedProfileText(oldText, section, entries),
                       exists ? &oldStatus : nullptr);
}

} // namespace

std::string profileString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    ProfileLines lines(text);
    ProfileLine line;
    bool inSection = false;
    while (lines.next(line)) {
        if (line.kind == ProfileLine::Kind::Section) {
            if (inSection) {
                break;
            }
            inSection = equalsIgnoringCase(line.name, section);
        } else if (inSection && line.kind == ProfileLine::Kind::Entry && equalsIgnoringCase(line.name, key)) {
            const std::size_t length = std::min(line.valueEnd - line.valueBegin, kProfileValueMax);
            return std::string(text.substr(line.valueBegin, length));
        }
    }
    return std::string(defaultValue);
}

std::string updatedProfileText(std::string_view text, std::string_view section, std::span<const ProfileEntry> entries) {
    const std::string_view lineEnd = lineEndOf(text);
    std::vector<bool> done(entries.size(), false);
    std::string out;
    out.reserve(text.size() + 64 * entries.size());
    std::size_t copied = 0; // text before this offset is in out already

    ProfileLines lines(text);
    ProfileLine line;
    bool inSection = false;
    bool found = false;
    std::size_t insertAt = 0;
    bool insertNeedsLineEnd = false;
    while (lines.next(line)) {
        if (line.kind == ProfileLine::Kind::Section) {
            if (inSection) {
                break;
            }
            inSection = equalsIgnoringCase(line.name, section);
            if (inSection) {
                found = true;
                insertAt = line.end;
                insertNeedsLineEnd = !line.hasLineEnd();
            }
            continue;
        }
        if (!inSection || line.kind != ProfileLine::Kind::Entry) {
            continue;
        }
        insertAt = line.end;
        insertNeedsLineEnd = !line.hasLineEnd();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!done[i] && equalsIgnoringCase(line.name, entries[i].key)) {
                out.append(text.substr(copied, line.valueBegin - copied));
                out += entries[i].value;
                copied = line.valueEnd;
                done[i] = true;
                break;
            }
        }
    }

    if (!found) {
        out.append(text.substr(copied));
        if (!text.empty() && text.back() != '\n') {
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

bool isValidProfileName(std::string_view name) {
    return !name.empty() && !isBlank(name.front()) && !isBlank(name.back()) && name.front() != '[' &&
           name.front() != ';' && name.find_first_of("\r\n=]") == std::string_view::npos;
}

bool isValidProfileValue(std::string_view value) {
    return (value.empty() || (!isBlank(value.front()) && !isBlank(value.back()))) &&
           std::none_of(value.begin(), value.end(), isLineEnd);
}

std::optional<std::string> readProfileText(const std::string& path) {
    if (!isUsablePath(path)) {
        return std::nullopt;
    }
    // Non-blocking, so that opening a pipe returns at once; it is then refused as not a regular file.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    try {
        return readAll(file.get(), static_cast<std::size_t>(status.st_size));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string readProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue) {
    const std::optional<std::string> text = readProfileText(path);
    return text ? profileString(*text, section, key, defaultValue) : std::string(defaultValue);
}

bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries) {
    if (!isUsablePath(path) || !isValidProfileName(section)) {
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
    ignoreFileSizeSignal();
    try {
        return replaceProfile(path, section, entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
