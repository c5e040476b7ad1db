// Basic types of the platform API: 16-bit words and flags, 32-bit longs,
// small-number handles, and the records that calls exchange.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using INT16 = std::int16_t;
using LONG = std::int32_t;
using BOOL = std::int16_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

// wParam is a 16-bit word. lParam carries a 32-bit value in its low 32 bits;
// it is as wide as a pointer here so that records and texts can travel in it.
using WPARAM = std::uint16_t;
using LPARAM = std::intptr_t;
using LRESULT = std::int32_t;

using LPSTR = char*;
using LPCSTR = const char*;

// Handles are small numbers looked up in the platform's tables; 0 is none.
using HANDLE = std::uint16_t;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HPEN = HANDLE;
using HBRUSH = HANDLE;
using HFONT = HANDLE;
using HPALETTE = HANDLE;
using HGLOBAL = HANDLE;
using HHOOK = HANDLE;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct POINT {
    INT16 x;
    INT16 y;
};

struct RECT {
    INT16 left;
    INT16 top;
    INT16 right;
    INT16 bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(INT16 code, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>(v >> 8); }

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Signed 16-bit coordinates packed in an lParam, as mouse messages carry them.
constexpr INT16 GET_X_LPARAM(LPARAM lp) { return static_cast<INT16>(LOWORD(static_cast<DWORD>(lp))); }
constexpr INT16 GET_Y_LPARAM(LPARAM lp) { return static_cast<INT16>(HIWORD(static_cast<DWORD>(lp))); }
