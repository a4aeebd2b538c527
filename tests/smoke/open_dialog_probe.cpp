// Reads a program's Open dialog from outside, as a tester reads it off the screen, for the real-window check
// under Wine: finds the visible top-level window titled "Open" and prints what it is and what it offers.
//
//   open_dialog_probe        prints, one per line:  class=<window class>
//                                                  name=<text of the file name field>
//                                                  types=<file type choices, separated by "|">
//                                                  type=<the chosen file type>
//                            and exits 1 when no such window is shown.
// The system's dialog is a dialog window (class #32770) whose file types are a drop-down list; a dialog that a
// toolkit draws itself has neither.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring windowText(HWND window) {
    // WM_GETTEXT rather than GetWindowText, which does not ask a window of another process for its text.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

struct Dialog {
    HWND window = nullptr;
    std::wstring name;
    std::wstring types;
    std::wstring type;
};

BOOL CALLBACK readControl(HWND control, LPARAM parameter) {
    auto& dialog = *reinterpret_cast<Dialog*>(parameter);
    if (!IsWindowVisible(control)) {
        return TRUE;
    }
    const std::wstring kind = className(control);
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    if (kind == L"ComboBox" && (style & 3) == CBS_DROPDOWNLIST) {
        const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        const LRESULT chosen = SendMessageW(control, CB_GETCURSEL, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            std::wstring item(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(wcslen(item.c_str()));
            dialog.types += (i > 0 ? L"|" : L"") + item;
            if (i == chosen) {
                dialog.type = item;
            }
        }
    } else if (kind == L"Edit" && dialog.name.empty() && (style & ES_READONLY) == 0) {
        dialog.name = windowText(control);
    }
    return TRUE;
}

BOOL CALLBACK findDialog(HWND window, LPARAM parameter) {
    auto& dialog = *reinterpret_cast<Dialog*>(parameter);
    if (IsWindowVisible(window) && windowText(window) == L"Open") {
        dialog.window = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main() {
    Dialog dialog;
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog.window) {
        std::puts("no window titled Open");
        return 1;
    }
    EnumChildWindows(dialog.window, readControl, reinterpret_cast<LPARAM>(&dialog));
    std::printf("class=%s\nname=%s\ntypes=%s\ntype=%s\n", utf8(className(dialog.window)).c_str(),
                utf8(dialog.name).c_str(), utf8(dialog.types).c_str(), utf8(dialog.type).c_str());
    return 0;
}
