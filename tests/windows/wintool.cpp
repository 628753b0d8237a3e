// What the installer tests read through Windows' own interfaces, printed in UTF-8, one "name=value" a line:
//   wintool shortcut FILE.lnk   the shortcut's target, arguments, working folder and icon (IShellLinkW)
//   wintool windows [FILE]      every visible top-level window and each of its child windows: class, rectangle
//                               on the screen (left,top,width,height) and text
//                               (into FILE when given: started inside a Wine desktop, it has no console)
//   wintool language            the user's UI language (GetUserDefaultUILanguage), as a number and a name
// Exit status 0, or 1 with the failing call on standard error.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

FILE *out = stdout;

std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

void print(const char *name, const std::string &value)
{
    std::fprintf(out, "%s=%s\n", name, value.c_str());
}

int fail(const char *what, HRESULT result)
{
    std::fprintf(stderr, "wintool: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
    return 1;
}

int shortcut(const wchar_t *path)
{
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result))
        return fail("CoInitializeEx", result);
    IShellLinkW *link = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void **>(&link));
    if (FAILED(result))
        return fail("CoCreateInstance(ShellLink)", result);
    IPersistFile *file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file));
    if (FAILED(result))
        return fail("QueryInterface(IPersistFile)", result);
    result = file->Load(path, STGM_READ);
    if (FAILED(result))
        return fail("IPersistFile::Load", result);

    wchar_t text[MAX_PATH * 2] = {};
    if (FAILED(result = link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH)))
        return fail("GetPath", result);
    print("target", utf8(text));
    text[0] = 0;
    if (FAILED(result = link->GetArguments(text, MAX_PATH * 2)))
        return fail("GetArguments", result);
    print("arguments", utf8(text));
    text[0] = 0;
    if (FAILED(result = link->GetWorkingDirectory(text, MAX_PATH * 2)))
        return fail("GetWorkingDirectory", result);
    print("working", utf8(text));
    text[0] = 0;
    int index = 0;
    if (FAILED(result = link->GetIconLocation(text, MAX_PATH * 2, &index)))
        return fail("GetIconLocation", result);
    print("icon", utf8(text) + "," + std::to_string(index));
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
}

// A window's class, rectangle and text on one line: a line break inside the text becomes a blank.
std::string describe(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    // WM_GETTEXT rather than GetWindowText, which gives only the stored caption of another process's
    // window: a rich edit control keeps its text itself.
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                             &copied))
        GetWindowTextW(window, text, 1024);
    RECT rect = {};
    GetWindowRect(window, &rect);
    return utf8(name) + "|" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top) + "|" +
           oneLine(utf8(text));
}

BOOL CALLBACK child(HWND window, LPARAM)
{
    if (IsWindowVisible(window))
        print("child", describe(window));
    return TRUE;
}

BOOL CALLBACK top(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    print("window", describe(window));
    EnumChildWindows(window, child, 0);
    return TRUE;
}

int windows()
{
    EnumWindows(top, 0);
    return 0;
}

int language()
{
    const LANGID id = GetUserDefaultUILanguage();
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    LCIDToLocaleName(MAKELCID(id, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0);
    print("language", std::to_string(id) + "," + utf8(name));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"shortcut" && argc == 3)
        return shortcut(argv[2]);
    if (command == L"windows" && argc == 2)
        return windows();
    if (command == L"windows" && argc == 3) {
        out = _wfopen(argv[2], L"w");
        if (!out)
            return fail("_wfopen", HRESULT_FROM_WIN32(GetLastError()));
        windows();
        return std::fclose(out) == 0 ? 0 : 1;
    }
    if (command == L"language" && argc == 2)
        return language();
    std::fprintf(stderr, "usage: wintool shortcut FILE.lnk | windows [FILE] | language\n");
    return 2;
}
