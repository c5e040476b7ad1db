// WinHelp: opens our help viewer on the topic of a context number, and
// closes the viewer that a window opened.
#include "platform/context/context.h"
#include "platform/controls/controls.h"
#include "platform/controls/painter.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/help/help_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace platform {
namespace {

constexpr const char* kHelpClass = "DudHelpViewer";
constexpr INT16 kWidth = 380, kHeight = 300;
constexpr int kPad = 8;

// An opener has at most one viewer, because WinHelp closes the old one before it stores the new.
// An entry leaves the map through CloseViewerOf or, when the viewer is closed by itself, through
// WM_DESTROY.
struct HelpViewers {
    bool registered = false;
    std::map<HWND, HWND> viewers; // opener -> viewer
};
HelpViewers& V() {
    return ContextState<HelpViewers>();
}

struct ViewerData : WindowExtension {
    HelpTopic topic;
    int scroll = 0; // lines scrolled out at the top
    HWND bar = 0;
};

// Null for an unknown window and for a viewer whose WM_CREATE has not attached its data yet, so
// callers must be ready for null.
ViewerData* DataOf(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? dynamic_cast<ViewerData*>(w->extension.get()) : nullptr;
}

int LineHeight() {
    return MetricsOf(DialogFont()).height;
}

// Wraps the text afresh on each call, so the lines fit the present client width. The 16 is the
// scroll bar's width from WM_CREATE: a client area 376 wide with a bar leaves 376 - 16 - 16 = 344
// for text.
std::vector<TextLine> Lines(HWND hwnd, const ViewerData& d) {
    RECT r;
    GetClientRect(hwnd, &r);
    int width = r.right - 2 * kPad - (d.bar ? 16 : 0);
    return LayoutText(DialogFont(), d.topic.text, width, DT_WORDBREAK | DT_NOPREFIX);
}

// Counts whole lines below the title, with the same padding and 6-pixel gap that Paint leaves
// above the text. A height of 280 and lines of 16 give (280 - 16 - 16 - 6) / 16 = 15. At least 1,
// so that a page step still moves in a tiny window.
int VisibleLines(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, (r.bottom - 2 * kPad - LineHeight() - 6) / LineHeight());
}

// Brings scroll back into range, so callers may set it past either end. With 40 lines and 15
// visible, maxScroll is 25: -1 becomes 0 and 0x7FFF becomes 25.
void Sync(HWND hwnd, ViewerData& d) {
    int total = static_cast<int>(Lines(hwnd, d).size());
    int maxScroll = std::max(0, total - VisibleLines(hwnd));
    d.scroll = std::clamp(d.scroll, 0, maxScroll);
    if (d.bar) {
        // The range is set without a redraw, since the position call after it redraws the bar for
        // both.
        SetScrollRange(d.bar, SB_CTL, 0, static_cast<INT16>(maxScroll), FALSE);
        SetScrollPos(d.bar, SB_CTL, static_cast<INT16>(d.scroll), TRUE);
    }
}

void Paint(HWND hwnd) {
    PaintScope scope(hwnd);
    Painter& c = scope.painter();
    RECT r;
    GetClientRect(hwnd, &r);
    c.fill(r, kWindowColour);
    if (ViewerData* d = DataOf(hwnd)) {
        RECT title = MakeRect(kPad, kPad, r.right - kPad, kPad + LineHeight());
        c.text(title, d->topic.title, DT_SINGLELINE | DT_NOPREFIX, kDarkBlue, true);
        int top = kPad + LineHeight() + 6;
        c.hline(kPad, r.right - kPad - (d->bar ? 16 : 0), top - 3, kShadowColour);
        auto lines = Lines(hwnd, *d);
        int shown = VisibleLines(hwnd);
        for (int i = 0; i < shown && d->scroll + i < static_cast<int>(lines.size()); ++i) {
            const TextLine& l = lines[static_cast<std::size_t>(d->scroll + i)];
            RECT box = MakeRect(kPad, top + i * LineHeight(), r.right - kPad,
                                top + (i + 1) * LineHeight());
            c.text(box, l.text, DT_SINGLELINE | DT_NOPREFIX, kTextColour);
        }
    }
}

// A step of 0 serves after scroll was set directly: it clamps the value, moves the bar and
// repaints.
void ScrollBy(HWND hwnd, ViewerData& d, int lines) {
    d.scroll += lines;
    Sync(hwnd, d);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ViewerData* d = DataOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        Window* w = FindWindowRecord(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto data = std::make_unique<ViewerData>();
        // The topic is copied because the creator's is a local variable of WinHelp, gone when that
        // call returns.
        if (cs && cs->lpCreateParams)
            data->topic = *static_cast<const HelpTopic*>(cs->lpCreateParams);
        w->extension = std::move(data);
        // The window owns the data now, and d was looked up before it was attached.
        d = DataOf(hwnd);
        RECT r;
        GetClientRect(hwnd, &r);
        d->bar =
            CreateWindowEx(0, kScrollBarClass, "", WS_CHILD | WS_VISIBLE | SBS_VERT,
                           static_cast<INT16>(r.right - 16), 0, 16, r.bottom, hwnd, 1, 0, nullptr);
        // Comes after bar is set, because the bar narrows the text and so changes how many lines
        // there are to scroll.
        Sync(hwnd, *d);
        return 0;
    }
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_VSCROLL:
        if (d) {
            int page = VisibleLines(hwnd);
            switch (wParam) {
            case SB_LINEUP: ScrollBy(hwnd, *d, -1); break;
            case SB_LINEDOWN: ScrollBy(hwnd, *d, 1); break;
            case SB_PAGEUP: ScrollBy(hwnd, *d, -page); break;
            case SB_PAGEDOWN: ScrollBy(hwnd, *d, page); break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                d->scroll = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
                ScrollBy(hwnd, *d, 0);
                break;
            case SB_TOP:
                d->scroll = 0;
                ScrollBy(hwnd, *d, 0);
                break;
            case SB_BOTTOM:
                d->scroll = 0x7FFF;
                ScrollBy(hwnd, *d, 0);
                break;
            default: break;
            }
        }
        return 0;
    case WM_KEYDOWN:
        if (!d) return 0;
        switch (wParam) {
        case VK_UP: ScrollBy(hwnd, *d, -1); break;
        case VK_DOWN: ScrollBy(hwnd, *d, 1); break;
        case VK_PRIOR: ScrollBy(hwnd, *d, -VisibleLines(hwnd)); break;
        case VK_NEXT: ScrollBy(hwnd, *d, VisibleLines(hwnd)); break;
        case VK_HOME:
            d->scroll = 0;
            ScrollBy(hwnd, *d, 0);
            break;
        case VK_END:
            d->scroll = 0x7FFF;
            ScrollBy(hwnd, *d, 0);
            break;
        // Posted rather than sent, so the window is not destroyed while this key message is still
        // being handled.
        case VK_ESCAPE: PostMessage(hwnd, WM_CLOSE, 0, 0); break;
        default: break;
        }
        return 0;
    case WM_DESTROY:
        // The map is keyed by opener, so a closing viewer has to search for itself by value.
        // Without this an entry would outlive its window. After CloseViewerOf there is nothing
        // left to find.
        for (auto it = V().viewers.begin(); it != V().viewers.end();)
            it = it->second == hwnd ? V().viewers.erase(it) : std::next(it);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterViewer() {
    if (V().registered) return;
    V().registered = true;
    WNDCLASS wc{};
    wc.lpfnWndProc = &ViewerProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kHelpClass;
    RegisterClass(&wc);
}

// The viewer simply does not open, as when the help engine has no file; the
// one line says why, for whoever reads the terminal or the session log.
bool FindAndReadHelpFile(const char* name, std::string* text) {
    std::string path = FindHelpFile(name);
    if (path.empty()) {
        std::fprintf(stderr, "dud: help file %s not found (looked in %s)\n", name ? name : "",
                     HelpFileSearchPath().c_str());
        return false;
    }
    std::string why;
    if (!ReadHelpFile(path, text, &why)) {
        std::fprintf(stderr, "dud: cannot read help file %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

void CloseViewerOf(HWND opener) {
    auto it = V().viewers.find(opener);
    if (it == V().viewers.end()) return;
    HWND viewer = it->second;
    // Erased before the window is destroyed: DestroyWindow runs WM_DESTROY, which walks and erases
    // from this same map, and the iterator must not be in use by then.
    V().viewers.erase(it);
    if (IsWindow(viewer)) DestroyWindow(viewer);
}

} // namespace
} // namespace platform

using namespace platform;

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
    EnsureDialogSystem();
    RegisterViewer();
    if (command == HELP_QUIT) {
        CloseViewerOf(hwnd);
        return TRUE;
    }
    if (command != HELP_CONTEXT) return FALSE;
    std::string text;
    if (!FindAndReadHelpFile(helpFile, &text)) return FALSE;
    // The topic is found before the old viewer is closed, so a request for a missing file or topic
    // leaves the open viewer alone.
    std::optional<HelpTopic> topic = FindHelpTopic(text, data);
    if (!topic) return FALSE;
    CloseViewerOf(hwnd);
    std::string caption = "Help - " + topic->title;
    INT16 sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Near the right edge and a third of the way down the spare height: a 1024 x 768 screen gives
    // x = 1024 - 380 - 24 = 620 and y = (768 - 300) / 3 = 156. On a smaller screen both stop at 0.
    INT16 x = static_cast<INT16>(std::max(0, sw - kWidth - 24));
    INT16 y = static_cast<INT16>(std::max(0, (sh - kHeight) / 3));
    HWND viewer =
        CreateWindowEx(0, kHelpClass, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x,
                       y, kWidth, kHeight, 0, 0, 0, &*topic);
    if (!viewer) return FALSE;
    V().viewers[hwnd] = viewer;
    // Shown without being activated, so the opener stays the active window.
    ShowWindow(viewer, SW_SHOWNA);
    return TRUE;
}
