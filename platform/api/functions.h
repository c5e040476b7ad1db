// The calls of the platform API. Every call checks its handles: a stale or
// foreign handle gives the call's failure value (0, FALSE, -1 or none).
#pragma once

#include "platform/api/records.h"

// ---- windows and messages (platform/core) ----
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, INT16 x, INT16 y,
                    INT16 width, INT16 height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* createParams);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, INT16 x, INT16 y, INT16 width,
                  INT16 height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                  void* createParams);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(INT16 exitCode);
UINT RegisterWindowMessage(LPCSTR name);

UINT SetTimer(HWND hwnd, UINT id, UINT periodMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);
DWORD GetTickCount();

BOOL GetCursorPos(POINT* pt);
void SetCursorPos(INT16 x, INT16 y);
HCURSOR SetCursor(HCURSOR cursor);
INT16 ShowCursor(BOOL show);
HCURSOR LoadCursor(HINSTANCE instance, UINT id);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetDesktopWindow();
INT16 GetSystemMetrics(INT16 index);
// The monitors, as the desktop has them now, in the coordinates of the
// screen (the primary monitor's top-left corner is (0, 0)). An index counts
// from 0 to GetMonitorCount() - 1 and names a monitor only until the next
// WM_DISPLAYCHANGE.
INT16 GetMonitorCount();
BOOL GetMonitorRect(INT16 index, RECT* rect, BOOL* primary);
// The monitor that holds the point, else the one nearest to it.
INT16 MonitorFromPoint(POINT pt);
INT16 GetKeyState(INT16 vk);

LONG GetWindowLong(HWND hwnd, INT16 index);
LONG SetWindowLong(HWND hwnd, INT16 index, LONG value);
WORD GetWindowWord(HWND hwnd, INT16 index);
WORD SetWindowWord(HWND hwnd, INT16 index, WORD value);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
BOOL IsChild(HWND parent, HWND hwnd);
void GetClientRect(HWND hwnd, RECT* rect);
void GetWindowRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* pt);
void ScreenToClient(HWND hwnd, POINT* pt);
void MoveWindow(HWND hwnd, INT16 x, INT16 y, INT16 width, INT16 height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, INT16 command);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);
INT16 GetWindowText(HWND hwnd, LPSTR buffer, INT16 capacity);
INT16 GetWindowTextLength(HWND hwnd);
// The name of the window's class, cut to fit; answers the characters copied.
INT16 GetClassName(HWND hwnd, LPSTR buffer, INT16 capacity);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HWND WindowFromPoint(POINT pt);

HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);

// ---- procedure instances, modules, hooks (platform/core) ----
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE instance);
HOOKPROC MakeProcInstance(HOOKPROC proc, HINSTANCE instance);
void FreeProcInstance(DLGPROC proc);
void FreeProcInstance(HOOKPROC proc);
HOOKPROC SetWindowsHook(INT16 hookId, HOOKPROC proc);
BOOL UnhookWindowsHook(INT16 hookId, HOOKPROC proc);
LRESULT DefHookProc(INT16 code, WPARAM wParam, LPARAM lParam, HOOKPROC* next);
// Runs the message-filter chain for msg; nonzero means a filter handled it.
BOOL CallMsgFilter(MSG* msg, INT16 code);

// ---- resources and text (platform/core, platform/controls, platform/text) ----
INT16 LoadString(HINSTANCE instance, UINT id, LPSTR buffer, INT16 capacity);
HICON LoadIcon(HINSTANCE instance, UINT id);
BOOL DrawIcon(HDC hdc, INT16 x, INT16 y, HICON icon);
LPSTR AnsiUpper(LPSTR text);
LPSTR AnsiLower(LPSTR text);
INT16 lstrcmpi(LPCSTR a, LPCSTR b);
INT16 lstrcmp(LPCSTR a, LPCSTR b);
INT16 lstrlen(LPCSTR text);
LPSTR lstrcpy(LPSTR dest, LPCSTR src);
LPSTR lstrcat(LPSTR dest, LPCSTR src);
// Formats like the platform's: %d %u %ld %lu %x %lx %c %s; at most 1024 bytes.
INT16 wsprintf(LPSTR buffer, LPCSTR format, ...);

// ---- memory (platform/memory) ----
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);

// ---- profile files (platform/profile) ----
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT16 defaultValue, LPCSTR file);
INT16 GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                              INT16 capacity, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file);
// Several writes as one replace of the file: from Begin on, the writes to
// that file are queued (answering whether the change is acceptable) and
// Commit makes them all at once under the file's lock, answering whether the
// file now holds them. Reads meanwhile see the file as it is.
BOOL BeginProfileTransaction(LPCSTR file);
BOOL CommitProfileTransaction();
// Whether a profile file can be read: PROFILE_READABLE when it is read whole,
// PROFILE_ABSENT when there is none (its reads give the defaults),
// PROFILE_UNREADABLE when it exists but cannot be read (its reads give the
// defaults too; GetProfileFailure tells why).
INT16 CheckProfileFile(LPCSTR file);
// The file and the reason, in words, of the last profile write that failed
// or the last CheckProfileFile that found a file unreadable; FALSE, with
// both texts empty, when there was none.
BOOL GetProfileFailure(LPSTR path, INT16 pathCapacity, LPSTR reason, INT16 reasonCapacity);

// ---- drawing (platform/gdi) ----
HDC GetDC(HWND hwnd);
INT16 ReleaseDC(HWND hwnd, HDC hdc);
INT16 GetDeviceCaps(HDC hdc, INT16 index);
BOOL PatBlt(HDC hdc, INT16 x, INT16 y, INT16 width, INT16 height, DWORD rop);
HGDIOBJ GetStockObject(INT16 index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HPEN CreatePen(INT16 style, INT16 width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL MoveToEx(HDC hdc, INT16 x, INT16 y, POINT* previous);
BOOL LineTo(HDC hdc, INT16 x, INT16 y);
INT16 FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC hdc, INT16 left, INT16 top, INT16 right, INT16 bottom);
COLORREF SetPixel(HDC hdc, INT16 x, INT16 y, COLORREF color);
COLORREF GetPixel(HDC hdc, INT16 x, INT16 y);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
INT16 SetBkMode(HDC hdc, INT16 mode);
BOOL TextOut(HDC hdc, INT16 x, INT16 y, LPCSTR text, INT16 length);
INT16 DrawText(HDC hdc, LPCSTR text, INT16 length, RECT* rect, UINT format);

HPALETTE CreatePalette(const LOGPALETTE* description);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC hdc);
void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL UnrealizeObject(HGDIOBJ object);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// ---- dialogs and controls (platform/dialogs, platform/controls) ----
INT16 DialogBox(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc);
INT16 DialogBoxParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM init);
void EndDialog(HWND dialog, INT16 result);
HWND GetDlgItem(HWND dialog, INT16 id);
INT16 GetDlgCtrlID(HWND hwnd);
LRESULT SendDlgItemMessage(HWND dialog, INT16 id, UINT msg, WPARAM wParam, LPARAM lParam);
INT16 GetDlgItemText(HWND dialog, INT16 id, LPSTR buffer, INT16 capacity);
void SetDlgItemText(HWND dialog, INT16 id, LPCSTR text);
void SetDlgItemInt(HWND dialog, INT16 id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, INT16 id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, INT16 id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, INT16 id);
void CheckRadioButton(HWND dialog, INT16 firstId, INT16 lastId, INT16 checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
INT16 SetScrollPos(HWND hwnd, INT16 bar, INT16 pos, BOOL redraw);
INT16 GetScrollPos(HWND hwnd, INT16 bar);
void SetScrollRange(HWND hwnd, INT16 bar, INT16 minPos, INT16 maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, INT16 bar, INT16* minPos, INT16* maxPos);
INT16 MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);
