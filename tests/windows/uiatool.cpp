// What a Windows screen reader gets from the game, read through UI Automation's client side (as NVDA and
// Narrator read it), with the calls that Wine 10 implements: a tree walker made from the true condition and
// GetCurrentPropertyValueEx. Printed in UTF-8, one line an element, fields split by tabs:
//   uiatool tree FILE PROGRAM [ID...]
//                               every visible top-level window of the process whose program file is named
//                               PROGRAM (e.g. Gallopix.exe), or only those whose automation id is among the
//                               IDs given (a walk costs 0.1 to 0.2 s an element under Wine), walked depth
//                               first from the window itself:
//                               "element", depth, control type, name, full description, help text,
//                               automation id, enabled, keyboard focusable, access key, has the focus (1
//                               or 0 for the flags)
//   uiatool focus FILE STOP     each focus change a reader is told of, as it comes: "focus", the milliseconds
//                               since the start, control type, name, automation id; until the file STOP
//                               exists, then "end"
// A tab, a line break or a backslash inside a text is written \t, \n, \r, \\. Started inside the game's Wine
// desktop, it has no console: it writes into FILE, flushed after each line. Exit status 0, or 1 with the
// failing call on standard error and in FILE.
#include <windows.h>
#include <uiautomationclient.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

FILE *out = nullptr;

std::string utf8(const wchar_t *text, int length = -1)
{
    if (!text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string converted(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, converted.data(), size, nullptr, nullptr);
    if (length < 0)
        converted.pop_back();  // the terminating zero
    return converted;
}

std::string escaped(const std::string &text)
{
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '\t': result += "\\t"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\\': result += "\\\\"; break;
        default: result += c;
        }
    }
    return result;
}

int fail(const char *what, HRESULT result)
{
    std::fprintf(stderr, "uiatool: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
    if (out) {
        std::fprintf(out, "failed\t%s\t0x%08lx\n", what, static_cast<unsigned long>(result));
        std::fflush(out);
    }
    return 1;
}

// The control types a reader names, by UI Automation's numbers.
const char *controlType(int id)
{
    static const char *const names[] = {
        "Button", "Calendar", "CheckBox", "ComboBox", "Edit", "Hyperlink", "Image", "ListItem", "List", "Menu",
        "MenuBar", "MenuItem", "ProgressBar", "RadioButton", "ScrollBar", "Slider", "Spinner", "StatusBar",
        "Tab", "TabItem", "Text", "ToolBar", "ToolTip", "Tree", "TreeItem", "Custom", "Group", "Thumb",
        "DataGrid", "DataItem", "Document", "SplitButton", "Window", "Pane", "Header", "HeaderItem", "Table",
        "TitleBar", "Separator", "SemanticZoom", "AppBar"};
    const int index = id - UIA_ButtonControlTypeId;
    return index >= 0 && index < static_cast<int>(sizeof names / sizeof names[0]) ? names[index] : "Unknown";
}

// One property through GetCurrentPropertyValueEx (Wine implements no shortcut such as get_CurrentName).
VARIANT property(IUIAutomationElement *element, PROPERTYID id)
{
    VARIANT value;
    VariantInit(&value);
    if (FAILED(element->GetCurrentPropertyValueEx(id, FALSE, &value)))
        VariantInit(&value);
    return value;
}

std::string text(IUIAutomationElement *element, PROPERTYID id)
{
    VARIANT value = property(element, id);
    std::string result;
    if (value.vt == VT_BSTR && value.bstrVal)
        result = utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
    VariantClear(&value);
    return escaped(result);
}

const char *flag(IUIAutomationElement *element, PROPERTYID id)
{
    VARIANT value = property(element, id);
    const bool set = value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return set ? "1" : "0";
}

const char *typeOf(IUIAutomationElement *element)
{
    VARIANT value = property(element, UIA_ControlTypePropertyId);
    const int id = value.vt == VT_I4 ? value.lVal : 0;
    VariantClear(&value);
    return controlType(id);
}

IUIAutomation *automation()
{
    IUIAutomation *client = nullptr;
    const HRESULT result = CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IUIAutomation, reinterpret_cast<void **>(&client));
    if (FAILED(result)) {
        fail("CoCreateInstance(CUIAutomation)", result);
        return nullptr;
    }
    return client;
}

// -- the tree --------------------------------------------------------------------------------------------

IUIAutomationTreeWalker *walker = nullptr;

void walk(IUIAutomationElement *element, int depth)
{
    std::fprintf(out, "element\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", depth, typeOf(element),
                 text(element, UIA_NamePropertyId).c_str(), text(element, UIA_FullDescriptionPropertyId).c_str(),
                 text(element, UIA_HelpTextPropertyId).c_str(),
                 text(element, UIA_AutomationIdPropertyId).c_str(),
                 flag(element, UIA_IsEnabledPropertyId), flag(element, UIA_IsKeyboardFocusablePropertyId),
                 text(element, UIA_AccessKeyPropertyId).c_str(), flag(element, UIA_HasKeyboardFocusPropertyId));
    if (depth > 20)
        return;  // a tree that loops back on itself
    IUIAutomationElement *child = nullptr;
    walker->GetFirstChildElement(element, &child);
    while (child) {
        walk(child, depth + 1);
        IUIAutomationElement *next = nullptr;
        walker->GetNextSiblingElement(child, &next);
        child->Release();
        child = next;
    }
}

std::wstring programOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    const bool found = QueryFullProcessImageNameW(handle, 0, path, &size);
    CloseHandle(handle);
    if (!found)
        return {};
    const std::wstring full(path, size);
    const size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

struct Search {
    std::wstring program;
    IUIAutomation *client;
    std::vector<std::string> ids;  // the windows to walk; all when empty
    int windows = 0;
};

BOOL CALLBACK topWindow(HWND window, LPARAM data)
{
    Search &search = *reinterpret_cast<Search *>(data);
    if (!IsWindowVisible(window) || _wcsicmp(programOf(window).c_str(), search.program.c_str()) != 0)
        return TRUE;
    IUIAutomationElement *element = nullptr;
    const HRESULT result = search.client->ElementFromHandle(window, &element);
    if (FAILED(result) || !element) {
        fail("ElementFromHandle", result);
        return TRUE;
    }
    if (!search.ids.empty() &&
        std::find(search.ids.begin(), search.ids.end(), text(element, UIA_AutomationIdPropertyId)) == search.ids.end()) {
        element->Release();
        return TRUE;
    }
    ++search.windows;
    walk(element, 0);
    element->Release();
    std::fflush(out);
    return TRUE;
}

int tree(const wchar_t *program, const std::vector<std::string> &ids)
{
    IUIAutomation *client = automation();
    if (!client)
        return 1;
    IUIAutomationCondition *all = nullptr;
    HRESULT result = client->CreateTrueCondition(&all);
    if (FAILED(result))
        return fail("CreateTrueCondition", result);
    // The control and raw views' own walkers are not implemented by Wine; this one walks every element.
    result = client->CreateTreeWalker(all, &walker);
    if (FAILED(result))
        return fail("CreateTreeWalker", result);
    Search search{program, client, ids};
    EnumWindows(topWindow, reinterpret_cast<LPARAM>(&search));
    std::fprintf(out, "windows\t%d\n", search.windows);
    walker->Release();
    all->Release();
    client->Release();
    return 0;
}

// -- the focus -------------------------------------------------------------------------------------------

DWORD started = 0;
CRITICAL_SECTION writing;

class FocusWatch : public IUIAutomationFocusChangedEventHandler {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (id == IID_IUnknown || id == IID_IUIAutomationFocusChangedEventHandler) {
            *object = static_cast<IUIAutomationFocusChangedEventHandler *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_count); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_count); }  // lives in main

    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) override
    {
        if (!sender)
            return S_OK;
        const std::string type = typeOf(sender);
        const std::string name = text(sender, UIA_NamePropertyId);
        const std::string id = text(sender, UIA_AutomationIdPropertyId);
        EnterCriticalSection(&writing);
        std::fprintf(out, "focus\t%lu\t%s\t%s\t%s\n", static_cast<unsigned long>(GetTickCount() - started),
                     type.c_str(), name.c_str(), id.c_str());
        std::fflush(out);
        LeaveCriticalSection(&writing);
        return S_OK;
    }

private:
    LONG m_count = 1;
};

int focus(const wchar_t *stop)
{
    IUIAutomation *client = automation();
    if (!client)
        return 1;
    InitializeCriticalSection(&writing);
    started = GetTickCount();
    FocusWatch watch;
    HRESULT result = client->AddFocusChangedEventHandler(nullptr, &watch);
    if (FAILED(result))
        return fail("AddFocusChangedEventHandler", result);
    EnterCriticalSection(&writing);
    std::fprintf(out, "watching\n");
    std::fflush(out);
    LeaveCriticalSection(&writing);
    while (GetFileAttributesW(stop) == INVALID_FILE_ATTRIBUTES) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    client->RemoveFocusChangedEventHandler(&watch);
    EnterCriticalSection(&writing);
    std::fprintf(out, "end\n");
    std::fflush(out);
    LeaveCriticalSection(&writing);
    client->Release();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (argc < 4 || (command != L"tree" && command != L"focus") || (command == L"focus" && argc != 4)) {
        std::fprintf(stderr, "usage: uiatool tree FILE PROGRAM [ID...] | focus FILE STOP\n");
        return 2;
    }
    out = _wfopen(argv[2], L"w");
    if (!out)
        return fail("_wfopen", HRESULT_FROM_WIN32(GetLastError()));
    // Events come on the automation's own threads: the watch and its file are shared under a lock.
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(result))
        return fail("CoInitializeEx", result);
    std::vector<std::string> ids;
    for (int i = 4; i < argc; ++i)
        ids.push_back(escaped(utf8(argv[i])));
    const int status = command == L"tree" ? tree(argv[3], ids) : focus(argv[3]);
    CoUninitialize();
    return std::fclose(out) == 0 ? status : 1;
}
