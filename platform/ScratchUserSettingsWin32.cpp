/*
 * Redirects HKEY_CURRENT_USER to a volatile key from constructor to destructor. The key is
 * non-null only while the redirection holds, so after a failed set-up the destructor has nothing
 * to undo.
 */
#include "platform/ScratchUserSettings.h"

#include <string>
#include <windows.h>

struct ScratchUserSettings::Area {
    std::wstring path;
    HKEY key = nullptr;
};

ScratchUserSettings::ScratchUserSettings() : m_area(std::make_unique<Area>()) {
    m_area->path = L"Software\\Murkhollow scratch " + std::to_wstring(GetCurrentProcessId());
    // Volatile: should the program die before it is deleted, the key is gone at the next log-on all the same.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_area->path.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &m_area->key, nullptr) != ERROR_SUCCESS) {
        m_area->key = nullptr;
        return;
    }
    if (RegOverridePredefKey(HKEY_CURRENT_USER, m_area->key) != ERROR_SUCCESS) {
        RegCloseKey(m_area->key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_area->path.c_str());
        m_area->key = nullptr;
    }
}

ScratchUserSettings::~ScratchUserSettings() {
    if (!m_area->key) {
        return;
    }
    // The redirection must end first: the path below is relative to the user's real root, and
    // under the override it would be looked up inside the scratch key.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(m_area->key);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_area->path.c_str());
}
