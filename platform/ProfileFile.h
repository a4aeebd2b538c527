#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Profile files: the "[SECTION]" / "KEY=value" text files the program keeps its characters in. New files use
// CR LF line ends, so that the character files written on Windows and here are the same bytes.
//
// How a text is read, line by line (LF or CR LF ends, the last line with or without one):
//   * a line whose first non-blank character is ';' is a comment; blanks are spaces and tabs;
//   * a line whose first non-blank character is '[' starts a section; its name is what stands between the
//     '[' and the first ']' (or the end of the line), blanks around it dropped;
//   * a line holding '=' is an entry: the key is the text before the first '=', the value the text after it,
//     both without the blanks around them;
//   * any other line, and any entry before the first section, belongs to no section and is never read.
// Section and key names match ignoring the case of ASCII letters. Only the first section with the name is
// read or written, and within it only the first entry with the key. A UTF-8 byte order mark at the start of
// the text is skipped.

// Longest value read: longer values are cut to this many characters.
inline constexpr std::size_t kProfileValueMax = 1023;

struct ProfileEntry {
    std::string key;
    std::string value;
};

// The value of key in section of text, or defaultValue when the section or the key is absent.
std::string profileString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// The text with every entry set in section, everything else kept byte for byte:
//   * an existing entry keeps its line, key spelling and blanks; only its value is replaced;
//   * missing entries are added in the given order after the last entry of the section (right after its
//     "[SECTION]" line when it has none);
//   * a missing section is added at the end of the text, spelled as given, holding the entries.
// Added lines end as the first line of the text does; a text without a line end gets CR LF, and a last line
// that lacks one gets one when lines are added after it.
// The section and the keys are expected to pass isValidProfileName and the values isValidProfileValue, and
// the keys to be distinct ignoring case.
std::string updatedProfileText(std::string_view text, std::string_view section, std::span<const ProfileEntry> entries);

// A section or key name that reads back as itself: not empty, no blank at either end, no line end, no
// '=' or ']', and not starting with '[' or ';'.
bool isValidProfileName(std::string_view name);

// A value that reads back as itself: no line end and no blank at either end.
bool isValidProfileValue(std::string_view value);

// The whole text of the file at path, or nothing when it is not a regular file that can be read (missing,
// a directory, a pipe or device, no permission...). Never blocks on a pipe.
std::optional<std::string> readProfileText(const std::string& path);

// profileString applied to the file at path; defaultValue when the file cannot be read.
std::string readProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue);

// Sets the entries in section of the file at path (see updatedProfileText), creating the file if it does
// not exist. The new text is written to a temporary file in the same directory, flushed to disk and renamed
// over the file, so the file always holds either its old text or the new one. The new file keeps the old
// one's permission bits (and owner, when allowed); a symbolic link in the file's place is followed.
//
// Returns false, leaving the file and its directory as they were, when anything fails, and in particular
// when the names or values are not valid, the path holds a directory or other non-regular file, the
// existing file cannot be read, the file or its directory has no write permission bit for anyone (even
// for a user whom the system would let write), or we may not write there, or the disk or the file size
// limit is reached.
//
// Writing sets SIGXFSZ to be ignored, unless the program already handles it, so that reaching the file size
// limit is a failed write rather than the end of the program.
bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries);
