#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The text of profile files: the "[SECTION]" / "KEY=value" files the program keeps its characters in. This
// unit holds the rules only, on text in memory; ProfileFile.h reads and writes the files.
//
// How a text is read is how Windows' own profile calls read it, so that files players edited by hand load as
// they do there. Line by line, lines ending in LF, CR LF or a lone CR (the last line with or without one):
//   * blanks are spaces, tabs, vertical tabs, form feeds and Ctrl+Z;
//   * a line whose first non-blank character is ';' is a comment;
//   * a line whose first non-blank character is '[' and that holds a ']' starts a section; its name is what
//     stands between the '[' and the last ']', blanks around it dropped;
//   * any other line that is not blank is an entry: the key is the text before the first '=', the value the
//     text after it, both without the blanks around them. A value ends at a NUL character, and loses one pair
//     of quotes around it, '"' or "'". A line without '=' is a key without a value: it reads as absent;
//   * entries before the first section belong to no section and are never read.
// Section and key names match ignoring the case of ASCII letters. Only the first section with the name is
// read or written, and within it only the first entry with the key. A UTF-8 byte order mark at the start of
// the text is skipped; a text with a UTF-16 byte order mark is read as UTF-16 and updated as UTF-16, with
// names and values in UTF-8 as everywhere else. Reading takes a unit without its surrogate pair for U+FFFD and
// drops an odd last byte; updating keeps both as they were.

// Longest value read: longer values are cut to this many characters.
inline constexpr std::size_t kProfileValueMax = 1023;

struct ProfileEntry {
    std::string key;
    std::string value;
};

// The text of a profile file's bytes as the rules read it: UTF-16 files (with their byte order mark) turned
// into UTF-8, any other bytes as they are. Reading many values of one file, convert it once with this.
std::string profileTextInUtf8(std::string bytes);

// The value of key in section of text, or defaultValue when the section or the key is absent.
std::string profileString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// The text with every entry set in section, everything else kept byte for byte:
//   * an existing entry keeps its line, key spelling and blanks; only its value is replaced;
//   * missing entries are added in the given order after the last entry of the section (right after its
//     "[SECTION]" line when it has none);
//   * a missing section is added at the end of the text, spelled as given, holding the entries.
// Added lines end as the first line of the text does; a text without a line end gets CR LF, and a last line
// that lacks one gets one when lines are added after it. A key without a value gets "=" and the value.
// With blanksAfterValues Replace, the blanks between a replaced value and its line end go with the value: a
// rewrite in place puts them back as padding (profileTextPadded), so that they do not pile up.
// The arguments are expected to pass isValidProfileUpdate.
enum class BlanksAfterValues { Keep, Replace };
std::string updatedProfileText(std::string_view text, std::string_view section, std::span<const ProfileEntry> entries,
                               BlanksAfterValues blanks = BlanksAfterValues::Keep);

// The text with count spaces at the end of the line that holds offset at (before its line end), which reads
// exactly as the text does: blanks before a line end belong to no name and no value. UTF-16 text gets UTF-16
// spaces; nothing when count is odd there.
std::optional<std::string> profileTextPadded(std::string_view text, std::size_t at, std::size_t count);

// A section or key name that reads back as itself: not empty, no blank at either end, no line end, no
// '=', ']' or NUL, and not starting with '[' or ';'.
bool isValidProfileName(std::string_view name);

// A value that reads back as itself: no line end, no NUL, no blank at either end and no quotes around it.
bool isValidProfileValue(std::string_view value);

// An update whose every entry reads back as written: valid names and values, keys distinct ignoring case.
bool isValidProfileUpdate(std::string_view section, std::span<const ProfileEntry> entries);
