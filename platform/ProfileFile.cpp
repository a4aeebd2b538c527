#include "platform/ProfileFile.h"

#include "platform/PathName.h"
#include "platform/ProfileFileSystem.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <random>
#include <set>

namespace profile_system {

namespace {

constexpr std::string_view kTemporaryPrefix = ".murkhollow-save-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

} // namespace

// Hidden, so that the Load dialog does not offer them, and random rather than numbered after the process: a
// process id says nothing across PID namespaces, machines sharing a folder, or Wine sessions.
std::string newTemporaryName() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937_64(seed);
    }();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string name(kTemporaryPrefix);
    for (std::size_t i = 0; i < kTemporaryDigits; ++i, value >>= 4) {
        name += kDigits[value & 0xF];
    }
    name += kTemporarySuffix;
    return name;
}

bool isTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace profile_system

namespace {

using namespace profile_system;

// The one write a rewrite in place makes: bytes at offset at, leaving a file of size bytes.
struct InPlaceWrite {
    std::uint64_t at = 0;
    std::string bytes;
    std::uint64_t size = 0;
};

std::size_t commonPrefix(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t prefix) {
    const std::size_t most = std::min(a.size(), b.size()) - prefix;
    std::size_t n = 0;
    while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n]) {
        ++n;
    }
    return n;
}

// How old becomes text with one write inside one block of unit bytes, so that a kill at any moment leaves one
// of the two: a shorter text is padded with blanks that reading ignores, so that the file keeps its size and
// needs no truncation. Nothing when the change does not fit one block.
std::optional<InPlaceWrite> planInPlace(std::string_view old, std::string text, std::size_t unit) {
    if (text.size() < old.size()) {
        const std::size_t prefix = commonPrefix(old, text);
        const std::size_t changedEnd = text.size() - commonSuffix(old, text, prefix);
        std::optional<std::string> padded = profileTextPadded(text, changedEnd, old.size() - text.size());
        if (!padded) {
            return std::nullopt;
        }
        text = std::move(*padded);
    }
    const std::size_t prefix = commonPrefix(old, text);
    const std::size_t end = text.size() > old.size() ? text.size() : text.size() - commonSuffix(old, text, prefix);
    if (end > prefix && prefix / unit != (end - 1) / unit) {
        return std::nullopt;
    }
    return InPlaceWrite{prefix, text.substr(prefix, end - prefix), text.size()};
}

struct Request {
    std::string_view section;
    std::span<const ProfileEntry> entries;

    std::string newText(std::string_view old, BlanksAfterValues blanks = BlanksAfterValues::Keep) const {
        return updatedProfileText(old, section, entries, blanks);
    }
};

// For a file we may write in a directory that takes no new file: the file is changed where it is, under an
// exclusive lock, from its text as it is once the lock is ours, in one write that the system makes whole or
// not at all. Anything that would not be so is refused before the file is touched.
bool rewriteInPlace(const std::string& target, const FileInfo& seen, const Request& request) {
    File file;
    FileInfo info;
    if (openExisting(target, true, file, info) != Kind::Regular || !info.isSameFile(seen) || !info.mayBeWritten ||
        !lock(file, true)) {
        return false;
    }
    const std::optional<std::string> old = readAll(file, kProfileFileMax);
    if (!old) {
        return false;
    }
    std::string text = request.newText(*old, BlanksAfterValues::Replace);
    if (text.size() > kProfileFileMax) {
        return false;
    }
    const std::optional<InPlaceWrite> plan = planInPlace(*old, std::move(text), atomicWriteUnit());
    if (!plan) {
        return false;
    }
    if (plan->bytes.empty()) {
        return file.close();
    }
    if (!mayGrowTo(plan->size) || !reserve(file, plan->size)) {
        return false;
    }
    const std::size_t written = writeAt(file, plan->at, plan->bytes);
    if (written == plan->bytes.size() && flush(file)) {
        return file.close();
    }
    // Only a failing disk gets here (or one that reserves nothing and then fills up): put the old bytes back.
    if (plan->at < old->size()) {
        writeAt(file, plan->at, std::string_view(*old).substr(plan->at, plan->bytes.size()));
    }
    truncate(file, old->size());
    flush(file);
    return false;
}

// Writes text to a new file in directory and puts it in target's place. old is the file being replaced, if
// any, whose owner, permissions and attributes the new one takes.
Outcome replaceFile(const std::string& target, const std::string& directory, std::string_view text, File* old) {
    bool unnamed = true;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = newTemporaryName();
        File temporary;
        Outcome outcome = createTemporary(directory, unnamed, name, old != nullptr, temporary);
        if (outcome == Outcome::NoName || outcome == Outcome::Taken) {
            unnamed = unnamed && outcome != Outcome::NoName;
            continue;
        }
        if (outcome != Outcome::Done) {
            return outcome;
        }
        outcome = writeAll(temporary, text) ? Outcome::Done : Outcome::Failed;
        if (outcome == Outcome::Done && old) {
            outcome = keepMetadata(*old, temporary);
        }
        if (outcome == Outcome::Done && !flush(temporary)) {
            outcome = Outcome::Failed;
        }
        if (outcome == Outcome::Done) {
            outcome = replaceWith(temporary, unnamed, directory, name, target);
            if (outcome == Outcome::NoName || outcome == Outcome::Taken) {
                unnamed = unnamed && outcome != Outcome::NoName;
                continue;
            }
            return outcome;
        }
        if (!unnamed) {
            removeTemporary(temporary, directory, name);
        }
        return outcome;
    }
    return Outcome::Failed;
}

// Leftovers are the temporary files of saves killed halfway: a save that fails removes its own. Only the end of a
// program leaves them, so the first save into a folder in each run of the program removes them all, and later
// saves there do not look again: listing a folder costs as much as the folder holds, whatever the file saved.
void removeLeftoversOnce(const std::string& directory) {
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert(directory).second) {
            return;
        }
    }
    for (const std::string& name : namesIn(directory)) {
        if (isTemporaryName(name)) {
            removeIfLeftOver(directory, name);
        }
    }
}

bool saveProfile(const std::string& path, const Request& request) {
    const std::optional<std::string> target = writeTarget(path);
    if (!target) {
        return false;
    }
    const std::string directory = directoryOf(*target);
    if (!isDirectory(directory)) {
        return false;
    }
    File old;
    FileInfo info;
    std::string oldText;
    bool exists = false;
    switch (kindOf(*target)) {
    case Kind::Missing:
        break;
    case Kind::Other:
        return false;
    case Kind::Regular:
        switch (openExisting(*target, false, old, info)) {
        case Kind::Missing:
            break;
        case Kind::Other:
            return false;
        case Kind::Regular:
            // Read under a shared lock, so that a rewrite in place by another save is seen whole or not at all.
            if (!info.mayBeWritten || !lock(old, false)) {
                return false;
            }
            if (std::optional<std::string> text = readAll(old, kProfileFileMax)) {
                oldText = std::move(*text);
            } else {
                return false;
            }
            exists = true;
            break;
        }
        break;
    }
    if (directoryTakesNewFiles(directory)) {
        const std::string text = request.newText(oldText);
        // Never a file that loading would refuse.
        if (text.size() > kProfileFileMax) {
            return false;
        }
        removeLeftoversOnce(directory);
        const Outcome replaced = replaceFile(*target, directory, text, exists ? &old : nullptr);
        if (replaced != Outcome::NoPermission) {
            return replaced == Outcome::Done;
        }
    }
    // Our own lock on the old file would keep out the rewrite's.
    return exists && old.close() && rewriteInPlace(*target, info, request);
}

} // namespace

std::optional<std::string> readProfileText(const std::string& path) {
    if (!isUsablePath(path) || kindOf(path) != Kind::Regular) {
        return std::nullopt;
    }
    try {
        File file;
        FileInfo info;
        if (openExisting(path, false, file, info) != Kind::Regular) {
            return std::nullopt;
        }
        // Waits for a rewrite in place to finish; should a lock be held for long, the file is read anyway.
        lock(file, false);
        return readAll(file, kProfileFileMax);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries) {
    if (!isUsablePath(path) || !isValidProfileUpdate(section, entries)) {
        return false;
    }
    prepareForWriting();
    try {
        return saveProfile(path, Request{section, entries});
    } catch (const std::bad_alloc&) {
        return false;
    }
}
