/*
 * Converts strings between UTF-8 and UTF-16 with the Windows API, asking for the length first and
 * then filling a string of exactly that size. toSystemPath builds on toWide and passes its failure
 * on as nothing.
 */
#include "platform/WideText.h"

#include <climits>
#include <windows.h>

std::optional<std::wstring> toWide(std::string_view utf8) {
    // The API returns 0 for a length of 0, just as it does for an error, so empty text is answered
    // beforehand.
    if (utf8.empty()) {
        return std::wstring();
    }
    // The API counts in int, where a larger size could turn negative, and -1 would mean
    // NUL-terminated text.
    if (utf8.size() > INT_MAX) {
        return std::nullopt;
    }
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) != length) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> toUtf8(std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    if (wide.size() > INT_MAX) {
        return std::nullopt;
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::nullopt;
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), length, nullptr,
                              nullptr) != length) {
        return std::nullopt;
    }
    return utf8;
}

std::optional<std::wstring> toSystemPath(std::string_view utf8) {
    std::optional<std::wstring> path = toWide(utf8);
    // The shortest path CreateDirectoryW refuses without the prefix: room is left for a name of 8.3 characters.
    constexpr std::size_t kLongPath = MAX_PATH - 12;
    // GetFullPathNameW stops at the first NUL and would resolve a shorter, different path, so a
    // path holding one is returned as converted.
    if (!path || path->size() < kLongPath || path->starts_with(L"\\\\?\\") || path->starts_with(L"\\\\.\\") ||
        path->find(L'\0') != std::wstring::npos) {
        return path;
    }
    std::wstring full(path->size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path; // left to the call it is for, which then fails with its own error
        }
        // On success the length leaves out the terminating NUL; when the buffer is too small it is
        // the size needed with the NUL. Hence only a smaller length means success, and otherwise
        // the call is repeated with that size.
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    // The share's own two backslashes are dropped: "\\server\share\a" becomes
    // "\\?\UNC\server\share\a".
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}
