// Window classes.
#include "platform/context/context.h"
#include "platform/core/core_internal.h"

#include <cstring>
#include <vector>

namespace platform {
namespace {

// Keeps the table of window classes that CreateWindowEx builds windows from. RegisterClass adds a
// checked copy, and FindWindowClass searches the table by name and instance, ignoring case in the
// name. The entries lie in one vector, so a pointer to an entry holds only until the table
// changes.
struct ClassTable {
    std::vector<WindowClass> classes;
};
std::vector<WindowClass>& Classes() {
    return ContextState<ClassTable>().classes;
}

bool SameName(const std::string& a, LPCSTR b) {
    return lstrcmpi(a.c_str(), b) == 0;
}

} // namespace

const WindowClass* FindWindowClass(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    const WindowClass* any = nullptr;
    for (const auto& c : Classes()) {
        if (!SameName(c.name, name)) continue;
        if (c.wc.hInstance == instance) return &c;
        // Remembers the first match of another instance, while the search goes on for an exact
        // one.
        if (!any) any = &c;
    }
    return any;
}

} // namespace platform

using namespace platform;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || !wc->lpszClassName[0] ||
        std::strlen(wc->lpszClassName) > 255)
        return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbWndExtra > 1024) return 0;
    auto& classes = Classes();
    // One instance cannot register a name twice, but two instances may each have a class of the
    // same name.
    for (const auto& c : classes)
        if (c.wc.hInstance == wc->hInstance && SameName(c.name, wc->lpszClassName)) return 0;
    if (classes.size() >= 1000) return 0;
    WindowClass c;
    c.wc = *wc;
    c.name = wc->lpszClassName;
    c.wc.lpszClassName = nullptr; // the name lives in c.name
    c.wc.lpszMenuName = nullptr;
    c.cursor = wc->hCursor;
    classes.push_back(std::move(c));
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    if (!className) return FALSE;
    auto& classes = Classes();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        // The instance must match exactly; there is no fallback to another instance's class as in
        // FindWindowClass.
        if (it->wc.hInstance == instance && SameName(it->name, className)) {
            classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out) {
    const WindowClass* c = FindWindowClass(className, instance);
    if (!c || !out) return FALSE;
    *out = c->wc;
    // The stored WNDCLASS has a null name, so the caller gets a pointer into the table's own
    // string.
    out->lpszClassName = c->name.c_str();
    return TRUE;
}
