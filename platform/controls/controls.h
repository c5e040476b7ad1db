// The standard control classes that dialogs are made of.
#pragma once

#include "platform/platform.h"

namespace platform {

inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kScrollBarClass = "ScrollBar";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kComboListClass = "ComboLBox";

// Registers the classes once after every platform reset.
void RegisterControlClasses();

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
