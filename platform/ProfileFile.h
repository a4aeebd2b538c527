#pragma once

#include "platform/ProfileText.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Reading and writing profile files (the text rules are in ProfileText.h). Paths are UTF-8.

// Largest file read. A character file is a few hundred bytes; a larger file (a wrong pick in the file dialog,
// a huge sparse file) is not read at all, so that loading it costs neither time nor memory.
inline constexpr std::size_t kProfileFileMax = 4u << 20;

// The whole text of the file at path, or nothing when it is not a regular file that can be read (missing,
// a directory, a pipe or device, no permission, larger than kProfileFileMax...). Never blocks on a pipe.
std::optional<std::string> readProfileText(const std::string& path);

// Sets the entries in section of the file at path (see updatedProfileText), creating the file if it does
// not exist. The new text is written to a temporary file in the same directory, flushed to disk and renamed
// over the file, so the file always holds either its old text or the new one. The new file keeps the old
// one's mode bits (and owner, when allowed); a symbolic link in the file's place is followed.
//
// One case is not atomic: when the directory takes no new file but the existing file may be written, the
// file is rewritten in place and flushed; should that fail, its old bytes are written back as far as the
// system allows.
//
// Returns false, leaving the file and its directory as they were, when anything fails, and in particular
// when the arguments fail isValidProfileUpdate, the path holds a directory or other non-regular file, the
// existing file cannot be read or is larger than kProfileFileMax, the file (or, for a new file, its
// directory) has no write permission bit for anyone (even for a user whom the system would let write), or we
// may not write there, or the disk or the file size limit is reached.
//
// Writing sets SIGXFSZ to be ignored, unless the program already handles it, so that reaching the file size
// limit is a failed write rather than the end of the program.
//
// On Windows (ProfileFileWin32.cpp) paths cross to the system as UTF-16, and a path that is not UTF-8 is
// refused. The new file takes the old one's hidden, system and archive attributes where POSIX keeps mode bits;
// a read-only file is refused, as Windows refuses to replace one; the in-place case is a folder that refuses
// us new files. Consoles, devices and pipes ("CON", "NUL", "\\.\pipe\...") are not files to read.
bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries);
