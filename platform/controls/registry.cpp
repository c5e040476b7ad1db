// Registration of the control classes, and what the controls know of the
// controls beside them.
#include "platform/context/context.h"
#include "platform/controls/controls.h"

#include "platform/core/window.h"

#include <algorithm>
#include <strings.h>

namespace platform {
namespace {

// The control classes are registered once per state object, and windows are looked up by class,
// kind and group. RegisterControlClasses fills the shared state that ControlTookFocus later reads
// to pass focus changes on. The queries start from window records and answer an empty list, false
// or -1 when a handle has none.
struct ControlClasses {
    bool registered = false;
    void (*focusNotice)(HWND control) = nullptr;
};
ControlClasses& C() {
    return ContextState<ControlClasses>();
}

void Register(const char* name, WNDPROC proc, UINT style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

} // namespace

void RegisterControlClasses(void (*focusNotice)(HWND control)) {
    // A null argument keeps the notice already set, and a later call can still replace it although
    // the classes are registered just once.
    if (focusNotice) C().focusNotice = focusNotice;
    if (C().registered) return;
    C().registered = true;
    Register(kStaticClass, &StaticProc, 0);
    Register(kButtonClass, &ButtonProc, CS_DBLCLKS);
    Register(kEditClass, &EditProc, CS_DBLCLKS);
    Register(kScrollBarClass, &ScrollBarProc, CS_DBLCLKS);
    Register(kComboBoxClass, &ComboBoxProc, CS_DBLCLKS);
    // Without CS_DBLCLKS a quick second click reaches the list as an ordinary button press.
    Register(kComboListClass, &ComboListProc, 0);
}

void ControlTookFocus(HWND control) {
    if (C().focusNotice) C().focusNotice(control);
}

std::vector<HWND> ControlsOf(HWND parent) {
    Window* d = FindWindowRecord(parent);
    std::vector<HWND> out;
    if (!d) return out;
    // A combo box's list is left out, so it doesn't count as a neighbour in a group.
    for (HWND h : d->children)
        if (!IsClass(h, kComboListClass)) out.push_back(h);
    return out;
}

// A group runs from a control with WS_GROUP up to the next one that has it. With A and D carrying
// the style in A B C D, asking for C gives A B C.
std::vector<HWND> ControlGroupOf(HWND control) {
    Window* w = FindWindowRecord(control);
    std::vector<HWND> group;
    if (!w || !w->isChild()) return group;
    std::vector<HWND> all = ControlsOf(w->parent);
    auto it = std::find(all.begin(), all.end(), control);
    if (it == all.end()) return group;
    auto hasGroupStyle = [](HWND h) {
        Window* c = FindWindowRecord(h);
        return c && (c->style & WS_GROUP) != 0;
    };
    auto first = it;
    while (first != all.begin() && !hasGroupStyle(*first))
        --first;
    // The search starts after the control itself, so its own WS_GROUP doesn't end the group.
    auto last = it + 1;
    while (last != all.end() && !hasGroupStyle(*last))
        ++last;
    group.assign(first, last);
    return group;
}

bool IsClass(HWND hwnd, const char* className) {
    Window* w = FindWindowRecord(hwnd);
    return w && strcasecmp(w->className.c_str(), className) == 0;
}

int ButtonKind(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // -1 marks a window that isn't a button, since 0 is itself a valid button type.
    if (!w || strcasecmp(w->className.c_str(), kButtonClass) != 0) return -1;
    return static_cast<int>(w->style & BS_TYPEMASK);
}

} // namespace platform
