#pragma once

#include "platform/ProfileText.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Reading and writing profile files (the text rules are in ProfileText.h). Paths are UTF-8. The sequence is
// the same on every system (ProfileFile.cpp); only the system calls differ (ProfileFilePosix.cpp,
// ProfileFileWin32.cpp).

// Largest file read, and largest file written. A character file is a few hundred bytes; a larger file (a wrong
// pick in the file dialog, a huge sparse file) is not read at all, so that loading it costs neither time nor
// memory, and no save makes one.
inline constexpr std::size_t kProfileFileMax = 4u << 20;

// The whole text of the file at path, or nothing when it is not a regular file that can be read (missing,
// a directory, a pipe or device, no permission, larger than kProfileFileMax...). What the path names is looked
// at before it is opened, and again on the open file, so that no device is opened. Waits (briefly) for a
// rewrite in place by another save to finish. Never blocks on a pipe.
std::optional<std::string> readProfileText(const std::string& path);

// Sets the entries in section of the file at path (see updatedProfileText), creating the file if it does
// not exist; a symbolic link in the file's place is followed. Returns false when anything fails, and then the
// file holds exactly its old bytes and its directory is as it was.
//
// Guaranteed, whatever happens (a kill at any moment, other processes saving the same file, a full disk):
// the file holds either its complete old text or its complete new text.
//
// * Normally the new text is written to a temporary file in the same directory, flushed to disk and renamed
//   over the file. This also holds across a power cut, as far as the file system keeps the order of a flush
//   and a rename. The new file has the old one's permission bits (all of them, set-id bits included), its
//   access control list and user extended attributes, and its owner where we may give it (else ours); where
//   the file system cannot take them (no chmod), the save goes on only if the file is no wider open than
//   before. A hard link to the old file keeps the old text: the rename gives the name a new file.
// * When the directory takes no new file (its permission bits, a security module, a sticky directory refusing
//   to replace another user's file) but the file may be written, the file is changed where it is: under an
//   exclusive lock, from its text as it is once the lock is held, space reserved first, and in one write of
//   the changed bytes inside one page of the file, which the system makes whole or not at all. A shorter text
//   is padded with spaces before the line end of the last changed line, which reading ignores, so that the
//   file keeps its size and needs no truncation; the spaces after a replaced value are taken up again by the
//   next rewrite in place. A change that does not fit one page (in a large file, or one that moves its tail)
//   is refused. Not guaranteed here: the order on disk across a power cut, which the drive decides.
// * Temporary files are hidden and named ".murkhollow-save-<16 hex digits>.tmp"; the saving process holds a
//   lock on its own, and each save removes from the directory the files of exactly that name that no process
//   holds locked: only the leftovers of saves that were killed. Leftovers of killed saves stay until the next
//   save into that folder (where the system has unnamed files, there are none).
//
// Refused, besides: arguments that fail isValidProfileUpdate, a path that holds a directory or other
// non-regular file, an existing file that cannot be read or is larger than kProfileFileMax, a new text larger
// than kProfileFileMax, a file (or, for a new file, a directory) with no write permission bit for anyone (even
// for a user whom the system would let write), one we may not write, the disk or the file size limit reached.
//
// Writing sets SIGXFSZ to be ignored, unless the program already handles it, so that reaching the file size
// limit is a failed write rather than the end of the program.
//
// On Windows paths cross to the system as UTF-16, and a path that is not UTF-8 is refused. Temporary files are
// named files; a replacement takes the old file's security descriptor and streams with ReplaceFileW, and its
// hidden, system and archive attributes. A read-only file is refused, as Windows refuses to replace one. Locks
// are byte-range locks (LockFileEx), which Windows enforces on every program. Device names and the device
// namespace ("CON", "dir\NUL.txt", "\\.\pipe\...") are looked at, not opened.
bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries);
