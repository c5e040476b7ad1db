// Registration of the control classes.
#include "platform/controls/controls.h"
#include "platform/core/context.h"

#include "platform/core/window.h"

#include <strings.h>

namespace platform {
namespace {

struct ControlClasses {
    bool registered = false;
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

void RegisterControlClasses() {
    if (C().registered) return;
    C().registered = true;
    Register(kStaticClass, &StaticProc, 0);
    Register(kButtonClass, &ButtonProc, CS_DBLCLKS);
    Register(kEditClass, &EditProc, CS_DBLCLKS);
    Register(kScrollBarClass, &ScrollBarProc, CS_DBLCLKS);
    Register(kComboBoxClass, &ComboBoxProc, CS_DBLCLKS);
    Register(kComboListClass, &ComboListProc, 0);
}

bool IsClass(HWND hwnd, const char* className) {
    Window* w = FindWindowRecord(hwnd);
    return w && strcasecmp(w->className.c_str(), className) == 0;
}

int ButtonKind(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || strcasecmp(w->className.c_str(), kButtonClass) != 0) return -1;
    return static_cast<int>(w->style & BS_TYPEMASK);
}

} // namespace platform
