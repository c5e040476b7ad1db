// The standard control classes that dialogs are made of.
#pragma once

#include "platform/platform.h"

#include <vector>

namespace platform {

inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kScrollBarClass = "ScrollBar";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kComboListClass = "ComboLBox";

// Registers the classes once after every platform reset. A control that
// takes the focus tells focusNotice, with which the dialog manager shows
// the push button that Enter presses; outside a dialog there is none.
void RegisterControlClasses(void (*focusNotice)(HWND control) = nullptr);
// A control took the focus.
void ControlTookFocus(HWND control);

// The children of a window that are controls of their own (a combo box's
// list is part of its combo box), in template order.
std::vector<HWND> ControlsOf(HWND parent);
// The controls of the group that a control belongs to, in template order,
// whatever their state.
std::vector<HWND> ControlGroupOf(HWND control);

// Window procedures, one per file.
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);

bool IsClass(HWND hwnd, const char* className);
// The button kind (BS_*) of a button window, or -1 for another window.
int ButtonKind(HWND hwnd);

// Messages between the parts of a combo box.
constexpr UINT kComboListChosen = WM_USER + 0x200; // wParam: index; the list closes
constexpr UINT kComboListCancel = WM_USER + 0x201; // the list closes without a choice
// A button pressed from the keyboard by the dialog manager (arrows in a
// group of radio buttons, mnemonics).
constexpr UINT kButtonClick = WM_USER + 0x203;

} // namespace platform
