// The dialog-item calls: controls by id, their texts, numbers and checks.
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace platform;

// Direct children are searched in their stored order and the first match wins, so of two controls
// with the same id the earlier one answers. The id is compared as a WORD, so -1 finds a control
// whose stored id is 65535. Handles without a record are skipped.
HWND GetDlgItem(HWND dialog, INT16 id) {
    Window* d = FindWindowRecord(dialog);
    if (!d) return 0;
    for (HWND h : d->children) {
        Window* c = FindWindowRecord(h);
        if (c && c->id == static_cast<WORD>(id)) return h;
    }
    return 0;
}

// Gives 0 for an unknown handle and for a window that is not a child, so 0 does not prove that a
// control has id 0.
INT16 GetDlgCtrlID(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && w->isChild() ? static_cast<INT16>(w->id) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, INT16 id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

INT16 GetDlgItemText(HWND dialog, INT16 id, LPSTR buffer, INT16 capacity) {
    if (!buffer || capacity <= 0) return 0;
    // Emptied before the lookup, so that a missing control still leaves the caller with a
    // terminated string.
    buffer[0] = 0;
    HWND h = GetDlgItem(dialog, id);
    return h ? GetWindowText(h, buffer, capacity) : 0;
}

void SetDlgItemText(HWND dialog, INT16 id, LPCSTR text) {
    if (HWND h = GetDlgItem(dialog, id)) SetWindowText(h, text);
}

void SetDlgItemInt(HWND dialog, INT16 id, UINT value, BOOL isSigned) {
    // The longest signed text, "-32768", takes seven bytes with its terminator.
    char buffer[8];
    if (isSigned)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<INT16>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, buffer);
}

UINT GetDlgItemInt(HWND dialog, INT16 id, BOOL* translated, BOOL isSigned) {
    // Set to FALSE up front so that each early return below reports failure; only the last step
    // sets TRUE.
    if (translated) *translated = FALSE;
    char buffer[32];
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    const char* p = buffer;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return 0;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Checked after each digit, so v stays at or below 655359 and a long row of digits cannot
        // overflow it.
        if (v > 65535) return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p) return 0;
    if (negative) v = -v;
    // The range depends on the reading: "40000" fails as signed but passes as unsigned, and
    // "-32768" passes as signed.
    if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

void CheckDlgButton(HWND dialog, INT16 id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, INT16 id) {
    HWND h = GetDlgItem(dialog, id);
    if (ButtonKind(h) < 0) return 0;
    return static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, INT16 firstId, INT16 lastId, INT16 checkId) {
    for (INT16 id = firstId; id <= lastId; ++id) {
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        // With lastId 32767 the increment would wrap to a negative id and the loop would never
        // end.
        if (id == 32767) break;
    }
}
