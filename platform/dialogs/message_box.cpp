// MessageBox: a modal dialog built for its text, with the icon that the
// flags ask for and the buttons of the flags.
#include "platform/controls/icons.h"
#include "platform/controls/painter.h"
#include "platform/dialogs/dialog_manager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr INT16 kIconId = 20;
constexpr INT16 kTextId = 21;
constexpr INT16 kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7;

struct ButtonSpec {
    INT16 id;
    const char* text;
};

// The low four bits choose the set, and an unlisted value gives a lone OK. The order counts:
// MessageBox places the buttons from left to right and makes the first one the default.
std::vector<ButtonSpec> ButtonsOf(UINT flags) {
    switch (flags & 0x0F) {
    case 1: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case 2: return {{kIdAbort, "&Abort"}, {kIdRetry, "&Retry"}, {kIdIgnore, "&Ignore"}};
    case 3: return {{kIdYes, "&Yes"}, {kIdNo, "&No"}, {IDCANCEL, "Cancel"}};
    case 4: return {{kIdYes, "&Yes"}, {kIdNo, "&No"}};
    case 5: return {{kIdRetry, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// Answers 0 for no icon, and MessageBox then leaves out the icon item and the room for it.
UINT IconOf(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
    }
}

// Lives on MessageBox's stack and reaches the dialog procedure as the WM_INITDIALOG parameter. It
// stays valid there because the call is modal.
struct BoxState {
    UINT icon = 0;
    bool hasCancel = false;
    INT16 onlyButton = IDOK;
};

BOOL MessageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<BoxState*>(lParam);
        if (state && state->icon)
            SendDlgItemMessage(dialog, kIconId, STM_SETICON, LoadIcon(0, state->icon), 0);
        // The window long at offset 4 holds the id that Esc should stand for, or 0 if there is a
        // Cancel button or more than one button. WM_COMMAND reads it back, so the state is not
        // needed after this point.
        SetWindowLong(dialog, 4, state && !state->hasCancel ? state->onlyButton : 0);
        return TRUE;
    }
    case WM_COMMAND: {
        INT16 id = static_cast<INT16>(wParam);
        if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) {
            // Esc in a box without Cancel presses its single button.
            LONG only = GetWindowLong(dialog, 4);
            // Several buttons and no Cancel, as with Yes and No: Esc has no clear meaning, so the
            // box stays open.
            if (!only) return TRUE;
            id = static_cast<INT16>(only);
        }
        // Only the button ids, from IDOK to kIdNo, end the dialog; the icon and text ids, 20 and
        // 21, lie outside that range.
        if (id >= IDOK && id <= kIdNo) EndDialog(dialog, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

} // namespace
} // namespace platform

using namespace platform;

INT16 MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    EnsureDialogSystem();
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    std::vector<ButtonSpec> buttons = ButtonsOf(flags);
    UINT icon = IconOf(flags);

    int bx = 0, by = 0;
    DialogBaseUnits(&bx, &by);
    const FontFace& font = DialogFont();
    // Lay the text out in dialog units: wide enough for its longest
    // paragraph up to five eighths of the screen.
    int screenW = std::max<int>(GetSystemMetrics(SM_CXSCREEN), 320);
    // On a 640-pixel screen the text may be 400 pixels wide, less the icon and 16 pixels when
    // there is an icon.
    int maxTextPx = screenW * 5 / 8 - (icon ? ICON_SIZE + 16 : 0);
    auto lines = LayoutText(font, body, maxTextPx, DT_WORDBREAK | DT_NOPREFIX);
    int textW = 0;
    for (const TextLine& l : lines)
        textW = std::max(textW, l.width);
    // An empty text still gets the height of one line.
    int textH = std::max<int>(1, static_cast<int>(lines.size())) * MetricsOf(font).height;
    // Four horizontal units make one base width and eight vertical units one base height. Both
    // conversions round up so that the control is not smaller than the measured text: with bx 8,
    // 33 pixels give (132 + 7) / 8 = 17 units.
    auto toDuX = [&](int px) { return static_cast<INT16>((px * 4 + bx - 1) / bx); };
    auto toDuY = [&](int px) { return static_cast<INT16>((px * 8 + by - 1) / by); };

    INT16 margin = 8;
    INT16 iconDu = icon ? toDuX(ICON_SIZE) : 0;
    INT16 textX = static_cast<INT16>(margin + (icon ? iconDu + 8 : 0));
    INT16 textDuW = static_cast<INT16>(toDuX(textW) + 2);
    INT16 textDuH = toDuY(textH);
    INT16 iconDuH = icon ? toDuY(ICON_SIZE) : 0;
    INT16 contentH = std::max(textDuH, iconDuH);
    INT16 buttonW = 40, buttonH = 14, gap = 6;
    // Three buttons need 3 * 40 + 2 * 6 = 132 units.
    INT16 buttonsW = static_cast<INT16>(buttons.size() * buttonW + (buttons.size() - 1) * gap);
    INT16 width =
        static_cast<INT16>(std::max<int>(textX + textDuW + margin, buttonsW + 2 * margin));
    int titleW = TextWidth(DialogFont(true), title);
    // A long title can widen the box beyond its text and buttons; 60 pixels are added to the width
    // of the title itself.
    width = static_cast<INT16>(std::max<int>(width, toDuX(titleW + 60)));
    INT16 height = static_cast<INT16>(margin + contentH + 8 + buttonH + margin);
    // The lower of text and icon is centred against the taller one.
    INT16 textY = static_cast<INT16>(margin + (contentH - textDuH) / 2);

    std::vector<DialogItemTemplate> items;
    if (icon)
        items.push_back({kIconId, "Static", "", margin,
                         static_cast<INT16>(margin + (contentH - iconDuH) / 2), 0, 0, SS_ICON});
    // The template points into body and title, locals that outlive the modal call. SS_NOPREFIX
    // matches the DT_NOPREFIX used for measuring, so ampersands show as written and the measured
    // width holds.
    items.push_back({kTextId, "Static", body.c_str(), textX, textY, textDuW, textDuH,
                     SS_LEFT | SS_NOPREFIX | WS_GROUP});
    INT16 x = static_cast<INT16>((width - buttonsW) / 2);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Only the first button starts a group, so the arrow keys can move along the whole row,
        // and Tab stops at each one.
        DWORD style = (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON) | WS_TABSTOP;
        items.push_back({buttons[i].id, "Button", buttons[i].text, x,
                         static_cast<INT16>(height - margin - buttonH), buttonW, buttonH, style});
        x = static_cast<INT16>(x + buttonW + gap);
    }
    // Centred on the screen.
    INT16 sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    INT16 px = static_cast<INT16>(std::max(0, (sw - DialogUnitsX(width)) / 2));
    INT16 py = static_cast<INT16>(std::max(0, (sh - DialogUnitsY(height)) / 2));
    // DS_ABSALIGN makes the position count from the screen and not from the owner. Pixels go back
    // to dialog units here, rounded down: with bx 8, px 101 becomes 404 / 8 = 50.
    DialogTemplate t{0,
                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN,
                     static_cast<INT16>(px * 4 / std::max(bx, 1)),
                     static_cast<INT16>(py * 8 / std::max(by, 1)),
                     width,
                     height,
                     title.c_str(),
                     "MS Sans Serif",
                     8,
                     items.data(),
                     items.size()};
    BoxState state;
    state.icon = icon;
    for (const ButtonSpec& b : buttons)
        state.hasCancel = state.hasCancel || b.id == IDCANCEL;
    // Left at 0 when there is a choice, which MessageBoxProc takes as no substitute for Esc.
    state.onlyButton = buttons.size() == 1 ? buttons[0].id : 0;
    INT16 r = RunModalDialog(t, 0, owner, &MessageBoxProc, reinterpret_cast<LPARAM>(&state),
                             MSGF_MESSAGEBOX);
    // A dialog that could not be created comes back negative and is reported as 0, which is no
    // button's id.
    return r < 0 ? 0 : r;
}
