// Prints the text on Windows' clipboard as UTF-8, for the tests that copy a box's text with Ctrl+C; exit
// status 1 when the clipboard holds no text.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain()
{
    // Another program may hold the clipboard for a moment.
    for (int tries = 0; !OpenClipboard(nullptr); ++tries) {
        if (tries == 50)
            return 1;
        Sleep(20);
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            if (size > 1) {
                text.resize(static_cast<std::size_t>(size));
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
                text.resize(static_cast<std::size_t>(size - 1));
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (text.empty())
        return 1;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
