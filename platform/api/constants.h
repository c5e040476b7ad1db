// Message numbers, styles, codes and flags of the platform API.
#pragma once

#include "platform/api/types.h"

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
// Posted to every top-level window when a monitor comes, goes or changes:
// lParam holds the primary monitor's new width and height.
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// The system key messages lie 4 above their plain forms: WM_KEYDOWN 0x0100 pairs with 0x0104,
// WM_CHAR 0x0102 with 0x0106.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button takes three numbers in the order down, up, double-click, so the right button's are
// the left's plus 3 and the middle's plus 6.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// From here to WM_NCHITTEST the numbers fall back below those above, so the list is not sorted;
// search all of it before adding a message.
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
// Base of the control messages further down, which reach up to WM_USER + 31, far below
// REGISTERED_MESSAGE_FIRST.
constexpr UINT WM_USER = 0x0400;

// Hit-test codes (the low word of WM_SETCURSOR's lParam).
constexpr INT16 HTERROR = -2;
// Negative codes need the low word read as a signed 16-bit number: HTTRANSPARENT arrives as
// 0xFFFF, which as an unsigned 65535 would not compare equal to -1.
constexpr INT16 HTTRANSPARENT = -1;
constexpr INT16 HTNOWHERE = 0;
constexpr INT16 HTCLIENT = 1;
constexpr INT16 HTCAPTION = 2;

// Cursors of the platform, loaded with no instance.
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;

// Registered messages are numbered from here up.
constexpr UINT REGISTERED_MESSAGE_FIRST = 0xC000;

// WM_ACTIVATE wParam.
constexpr WPARAM WA_INACTIVE = 0;
// Both forms of activation are nonzero, so a comparison with WA_INACTIVE covers them together.
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// Mouse key state in wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
// These are bits that arrive combined, so test them with &. The left button held with Shift gives
// 0x0005, which equals neither constant.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// System commands.
constexpr WPARAM SC_SIZE = 0xF000;
// All these commands end in a zero hex digit. The platform uses the low four bits of wParam
// itself, so mask with 0xFFF0 before comparing: 0xF012 is still SC_MOVE.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_HOTKEY = 0xF150;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// This is bit 31, so a style held in a signed 32-bit value turns negative with it; test with & and
// not with a greater-than comparison.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// WS_CAPTION is WS_BORDER and WS_DLGFRAME together. To find a caption, compare the masked style
// with the whole value; a mere nonzero test also accepts a window that has just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
// The lowest window style here. The dialog and control styles below stay in the low 16 bits, so
// they combine with these, but they reuse each other's bits: 0x40 is DS_SETFONT, ES_AUTOVSCROLL
// and CBS_AUTOHSCROLL, depending on the class.
constexpr DWORD WS_TABSTOP = 0x00010000;

// Extended styles are a separate set with their own bits. They go into the exStyle argument of
// CreateWindowEx and are read at GWL_EXSTYLE, and must not be mixed into the ordinary style.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;

// Static control styles.
constexpr DWORD SS_LEFT = 0x00;
// The values up to SS_ICON are numbers and not bits: SS_ICON, 3, contains the bits of SS_CENTER
// and SS_RIGHT. Compare the kind for equality once SS_NOPREFIX is masked off.
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_NOPREFIX = 0x80;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
// Cuts the button kind out of a style, as the kinds are numbers that share bits. A visible child
// tab stop with style 0x50010009 gives 0x09, BS_AUTORADIOBUTTON.
constexpr DWORD BS_TYPEMASK = 0x0F;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
// Left alignment is zero and cannot be tested with &; an edit field is left-aligned when neither
// this bit nor ES_RIGHT is set.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Scroll bar styles and codes.
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
// SB_HORZ, SB_VERT and SB_CTL name a bar for calls such as SetScrollPos. The WPARAM codes after
// them name a scroll action and reuse the same numbers, so the two sets must not be swapped.
constexpr INT16 SB_HORZ = 0;
constexpr INT16 SB_VERT = 1;
constexpr INT16 SB_CTL = 2;
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_ENDSCROLL = 8;

// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Holds the bits of both CBS_SIMPLE and CBS_DROPDOWN, so a test for CBS_DROPDOWN alone also
// matches this kind. Mask the low two bits and compare.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;

// Control messages. Each class numbers its own from WM_USER.
constexpr UINT STM_SETICON = WM_USER + 0;
// The receiving window's class decides what a number means: WM_USER + 1 is also DM_SETDEFID,
// BM_SETCHECK, EM_SETSEL and CB_LIMITTEXT. A message sent to the wrong kind of control is taken
// for another one.
constexpr UINT STM_GETICON = WM_USER + 1;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr UINT EM_SETREADONLY = WM_USER + 31;
constexpr UINT EM_SETPASSWORDCHAR = WM_USER + 28;
constexpr UINT CB_GETEDITSEL = WM_USER + 0;
constexpr UINT CB_LIMITTEXT = WM_USER + 1;
constexpr UINT CB_SETEDITSEL = WM_USER + 2;
constexpr UINT CB_ADDSTRING = WM_USER + 3;
constexpr UINT CB_DELETESTRING = WM_USER + 4;
constexpr UINT CB_GETCOUNT = WM_USER + 6;
constexpr UINT CB_GETCURSEL = WM_USER + 7;
constexpr UINT CB_GETLBTEXT = WM_USER + 8;
constexpr UINT CB_GETLBTEXTLEN = WM_USER + 9;
constexpr UINT CB_INSERTSTRING = WM_USER + 10;
constexpr UINT CB_RESETCONTENT = WM_USER + 11;
constexpr UINT CB_FINDSTRING = WM_USER + 12;
constexpr UINT CB_SELECTSTRING = WM_USER + 13;
constexpr UINT CB_SETCURSEL = WM_USER + 14;
constexpr UINT CB_SHOWDROPDOWN = WM_USER + 15;
constexpr UINT CB_GETDROPPEDSTATE = WM_USER + 23;
// Index 0 is a valid entry, so compare with CB_ERR and do not test for zero. A check for a
// negative answer catches CB_ERRSPACE as well.
constexpr LRESULT CB_ERR = -1;
// The most entries a combo box's list holds; CB_ADDSTRING and
// CB_INSERTSTRING answer CB_ERRSPACE beyond it.
constexpr int CB_MAXENTRIES = 32000;
constexpr LRESULT CB_ERRSPACE = -2;

// Answers of CheckProfileFile.
constexpr INT16 PROFILE_READABLE = 0;
// Nonzero does not always mean trouble: an absent file simply yields defaults, so a caller that
// reports errors must tell this answer from PROFILE_UNREADABLE.
constexpr INT16 PROFILE_ABSENT = 1;
constexpr INT16 PROFILE_UNREADABLE = 2;

// Notification codes.
constexpr WORD BN_CLICKED = 0;
// Edit codes start at 0x0100 while the combo box codes run from 1 to 8 and the button's is 0, so
// no two codes in this group coincide.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// A control answers with several of these bits at once; arrows and characters together are 0x0081.
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialog results and message boxes.
constexpr INT16 IDOK = 1;
constexpr INT16 IDCANCEL = 2;
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
// The icon is a number in bits 4 to 7, not a set of flags: hand 0x10 and question 0x20 combined
// would read as the exclamation mark, 0x30. Mask with MB_ICONMASK and compare.
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;

// Check states.
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// Window words and longs.
constexpr INT16 GWL_WNDPROC = -4;
// Negative indexes reach the fields each window has, while indexes from 0 up reach its extra
// bytes, as DWL_MSGRESULT does for a dialog. GWL_ values go with the Long calls and GWW_ values
// with the Word calls.
constexpr INT16 GWW_HINSTANCE = -6;
constexpr INT16 GWW_HWNDPARENT = -8;
constexpr INT16 GWW_ID = -12;
constexpr INT16 GWL_STYLE = -16;
constexpr INT16 GWL_EXSTYLE = -20;
constexpr INT16 DWL_MSGRESULT = 0;

// ShowWindow.
constexpr INT16 SW_HIDE = 0;
constexpr INT16 SW_SHOWNORMAL = 1;
constexpr INT16 SW_SHOW = 5;
constexpr INT16 SW_SHOWNA = 8;

// System metrics.
constexpr INT16 SM_CXSCREEN = 0;
constexpr INT16 SM_CYSCREEN = 1;
constexpr INT16 SM_CXICON = 11;
constexpr INT16 SM_CYICON = 12;
constexpr INT16 SM_CYCAPTION = 4;
constexpr INT16 SM_CXDLGFRAME = 7;
constexpr INT16 SM_CYDLGFRAME = 8;
constexpr INT16 SM_CXDOUBLECLK = 36;
constexpr INT16 SM_CYDOUBLECLK = 37;

// Menus.
constexpr UINT MF_BYCOMMAND = 0x0000;
// Enabled is the absence of MF_GRAYED and MF_DISABLED. Being zero, like MF_BYCOMMAND, it adds
// nothing to a combination and cannot be tested with &.
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;

// Hooks.
constexpr INT16 WH_MSGFILTER = -1;
// The MSGF_ values are the code passed to CallMsgFilter, whereas WH_MSGFILTER is the hook number
// used to install the filter.
constexpr INT16 MSGF_DIALOGBOX = 0;
constexpr INT16 MSGF_MESSAGEBOX = 1;
constexpr INT16 MSGF_MENU = 2;

// Help.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;

// Icons of the platform, loaded with no instance.
constexpr UINT IDI_APPLICATION = 32512;
// The cursors above use the same numbers: 32513 is IDC_IBEAM for LoadCursor and IDI_HAND for
// LoadIcon, so the call decides which is meant.
constexpr UINT IDI_HAND = 32513;
constexpr UINT IDI_QUESTION = 32514;
constexpr UINT IDI_EXCLAMATION = 32515;
constexpr UINT IDI_ASTERISK = 32516;

// Virtual keys.
constexpr WPARAM VK_LBUTTON = 0x01;
// Key codes are not characters, though Back, Tab, Return, Escape and Space agree with ASCII.
// VK_DELETE is 0x2E, the code of a full stop, so keep the wParam of WM_KEYDOWN apart from that of
// WM_CHAR.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
// The Alt key.
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_CAPITAL = 0x14;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
// The keypad digits follow one another up to 0x69, so digit n is VK_NUMPAD0 + n, for example 0x67
// for 7.
constexpr WPARAM VK_NUMPAD0 = 0x60;
constexpr WPARAM VK_MULTIPLY = 0x6A;
constexpr WPARAM VK_ADD = 0x6B;
constexpr WPARAM VK_SUBTRACT = 0x6D;
constexpr WPARAM VK_DECIMAL = 0x6E;
constexpr WPARAM VK_DIVIDE = 0x6F;
// Function keys are consecutive, so key n is VK_F1 + n - 1; F10 is 0x70 + 9 = 0x79.
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F4 = 0x73;
constexpr WPARAM VK_F10 = 0x79;
constexpr WPARAM VK_F6 = 0x75;
constexpr WPARAM VK_F12 = 0x7B;
constexpr WPARAM VK_NUMLOCK = 0x90;
constexpr WPARAM VK_SCROLL = 0x91;
// Keys of later keyboards, reported by the desktop backend.
constexpr WPARAM VK_CLEAR = 0x0C;
constexpr WPARAM VK_SELECT = 0x29;
constexpr WPARAM VK_EXECUTE = 0x2B;
constexpr WPARAM VK_SNAPSHOT = 0x2C;
constexpr WPARAM VK_HELP = 0x2F;
constexpr WPARAM VK_LWIN = 0x5B;
constexpr WPARAM VK_RWIN = 0x5C;
constexpr WPARAM VK_APPS = 0x5D;
constexpr WPARAM VK_F13 = 0x7C;
// The characters noted beside the VK_OEM_ keys are those of a US keyboard; other layouts can put
// different characters on the same code.
constexpr WPARAM VK_OEM_1 = 0xBA; // ;:
constexpr WPARAM VK_OEM_PLUS = 0xBB;
constexpr WPARAM VK_OEM_COMMA = 0xBC;
constexpr WPARAM VK_OEM_MINUS = 0xBD;
constexpr WPARAM VK_OEM_PERIOD = 0xBE;
constexpr WPARAM VK_OEM_2 = 0xBF;   // /?
constexpr WPARAM VK_OEM_3 = 0xC0;   // `~
constexpr WPARAM VK_OEM_4 = 0xDB;   // [{
constexpr WPARAM VK_OEM_5 = 0xDC;   // \|
constexpr WPARAM VK_OEM_6 = 0xDD;   // ]}
constexpr WPARAM VK_OEM_7 = 0xDE;   // '"
constexpr WPARAM VK_OEM_102 = 0xE2; // the extra key beside left Shift

// Device capabilities.
constexpr INT16 HORZRES = 8;
constexpr INT16 VERTRES = 10;
constexpr INT16 BITSPIXEL = 12;
// Colour depth is BITSPIXEL times PLANES: 1 bit on 4 planes makes 4 bits, or 16 colours. Reading
// just one of the two can mislead.
constexpr INT16 PLANES = 14;
constexpr INT16 NUMCOLORS = 24;
// The answer for this index is a set of bits. PaletteAnimationStep tests it for RC_PALETTE and
// stops animating from the next step on when the bit is missing.
constexpr INT16 RASTERCAPS = 38;
constexpr INT16 SIZEPALETTE = 104;
// Subtract this from SIZEPALETTE to get the entries left for programs: 256 less 20 leaves 236,
// which has room for the 235 of kPaletteEntries.
constexpr INT16 NUMRESERVED = 106;
constexpr INT16 RC_PALETTE = 0x0100;

// Raster operations.
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD PATCOPY = 0x00F00021;

// Stock objects.
constexpr INT16 WHITE_BRUSH = 0;
constexpr INT16 LTGRAY_BRUSH = 1;
constexpr INT16 GRAY_BRUSH = 2;
constexpr INT16 DKGRAY_BRUSH = 3;
constexpr INT16 BLACK_BRUSH = 4;
constexpr INT16 NULL_BRUSH = 5;
constexpr INT16 WHITE_PEN = 6;
constexpr INT16 BLACK_PEN = 7;
constexpr INT16 NULL_PEN = 8;
constexpr INT16 SYSTEM_FONT = 13;
// Selecting the default palette into a device context releases a created palette, which should not
// be deleted while it is still selected.
constexpr INT16 DEFAULT_PALETTE = 15;

// Pens and palettes.
constexpr INT16 PS_SOLID = 0;
constexpr INT16 PS_DASH = 1;
constexpr INT16 PS_DOT = 2;
constexpr INT16 PS_DASHDOT = 3;
constexpr INT16 PS_DASHDOTDOT = 4;
constexpr INT16 PS_NULL = 5;
constexpr INT16 PS_INSIDEFRAME = 6;
// AnimatePalette changes only entries that carry this flag, which is why PaletteAnimationStep sets
// it in every entry it writes.
constexpr BYTE PC_RESERVED = 0x01;

// Text drawing.
constexpr INT16 TRANSPARENT = 1;
constexpr INT16 OPAQUE = 2;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_NOPREFIX = 0x0800;
// Measures the text into the caller's rectangle instead of drawing it, so a second call without
// this flag is needed to show the text.
constexpr UINT DT_CALCRECT = 0x0400;

// Global memory.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
// A moveable block is reached through GlobalLock, since its handle is not an address. The zero
// fill means that fields nobody has set yet read as 0.
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
