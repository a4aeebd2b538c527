#pragma once

#include <string>
#include <string_view>

// How this system spells paths: "/" between directories, and on Windows "\" as well, where a path may also
// start with a drive, "C:".

// Whether name, put into a path, would stand for something else than one file in that directory: it holds a
// directory separator, or on Windows a ":", which names a drive or a stream of another file.
bool holdsPathSeparator(std::string_view name);

// The file name part of path: what follows its last directory separator (or, on Windows, its drive's ":").
std::string_view fileNameOf(std::string_view path);

// The directory part of path: what stands before its last directory separator, "." for a bare name. The root
// keeps its separator: "/", and on Windows "C:\" (and "C:" for "C:name").
std::string directoryOf(std::string_view path);
