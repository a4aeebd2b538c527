#pragma once

#include <memory>

// While it lives, what this process reads and writes as the user's own settings goes to a scratch area of its
// own, which is removed when it ends. On Windows the user's settings are the registry's HKEY_CURRENT_USER, which
// every library of the process may write to (Qt's file dialog does, for every Qt program of the user); the
// scratch area is a volatile key that is deleted at the end, so that a session leaves no key behind. Elsewhere
// settings are files, which the libraries are told of by other means, and this does nothing.
//
// Keep it short: for its life the whole process, every thread, sees the scratch area instead of the user's keys.
class ScratchUserSettings {
public:
    ScratchUserSettings();
    ~ScratchUserSettings();
    ScratchUserSettings(const ScratchUserSettings&) = delete;
    ScratchUserSettings& operator=(const ScratchUserSettings&) = delete;

private:
    struct Area;
    std::unique_ptr<Area> m_area;
};
