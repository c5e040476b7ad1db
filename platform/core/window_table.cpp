// The table of windows: handles, records, the stacking order of top-level
// windows and the coordinate helpers built on them.
#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"
#include "platform/core/display_scale.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

// Owns the window records. Pointers from FindWindowRecord are borrowed; after ForgetWindow they
// stay valid only until the graveyard is emptied.
struct WindowTable {
    std::map<HWND, std::unique_ptr<Window>> table;
    // Records of destroyed windows, kept until no message is being handled.
    std::vector<std::unique_ptr<Window>> graveyard;
    std::vector<HWND> order; // top-level windows, bottom to top
    HWND nextHandle = 0x100;
    HWND desktop = 0;
    int callDepth = 0;
};
WindowTable& W() {
    return ContextState<WindowTable>();
}
std::map<HWND, std::unique_ptr<Window>>& Table() {
    return W().table;
}
std::vector<std::unique_ptr<Window>>& Graveyard() {
    return W().graveyard;
}
std::vector<HWND>& Order() {
    return W().order;
}

} // namespace

// Returned by reference so that callers can count up and down around a call; FreeGraveyard waits
// for it to be zero.
int& CallDepth() {
    return W().callDepth;
}

// Takes ownership and returns the new handle, or 0 when the table is full, in which case the
// record is freed. The stacking order is not touched; a top-level window enters it through
// BringToTop.
HWND AllocateWindow(std::unique_ptr<Window> w) {
    auto& table = Table();
    // The limit leaves the loop below a free handle to find: 0x100 to 0x7FFF is 32512 values,
    // while at most 32256 records are held.
    if (table.size() >= 0x7E00) return 0;
    // Handles are not reused soon, so a stale handle is seldom a live one.
    do {
        // Advanced before use, so the first handle is 0x101; after 0x7FFF the count wraps to 0x100
        // and passes over handles still in the table.
        W().nextHandle = static_cast<HWND>(W().nextHandle + 1);
        if (W().nextHandle < 0x100 || W().nextHandle >= 0x8000)
            W().nextHandle = 0x100; // the top bit names system menus
    } while (table.count(W().nextHandle));
    HWND h = W().nextHandle;
    w->handle = h;
    table[h] = std::move(w);
    LayoutChanged();
    return h;
}

void ForgetWindow(HWND hwnd) {
    auto& table = Table();
    auto it = table.find(hwnd);
    if (it == table.end()) return;
    auto& order = Order();
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    // The record moves instead of being freed, because a window may be destroyed inside its own
    // message while callers further up still hold a pointer to it.
    Graveyard().push_back(std::move(it->second));
    table.erase(it);
    LayoutChanged();
}

void FreeGraveyard() {
    if (CallDepth() == 0) Graveyard().clear();
}

// Null for zero and for handles no longer in the table, which is how callers notice that a message
// they sent destroyed the window.
Window* FindWindowRecord(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    auto& table = Table();
    auto it = table.find(hwnd);
    return it == table.end() ? nullptr : it->second.get();
}

HWND DesktopHandle() {
    // Made on first use, and made again should its record have gone. Without a backend its rect
    // stays empty.
    if (W().desktop && FindWindowRecord(W().desktop)) return W().desktop;
    auto w = std::make_unique<Window>();
    w->className = "#32769";
    w->style = WS_POPUP | WS_VISIBLE;
    if (HasBackend()) {
        w->rect.right = static_cast<INT16>(ScreenWidth());
        w->rect.bottom = static_cast<INT16>(ScreenHeight());
    }
    W().desktop = AllocateWindow(std::move(w));
    return W().desktop;
}

Window* TopLevelOf(Window* w) {
    while (w && w->isChild()) {
        Window* p = FindWindowRecord(w->parent);
        // A child whose parent has no record is itself returned as the top.
        if (!p) break;
        w = p;
    }
    return w;
}

// Works down from the top-level window: each child's rect counts from its parent's client corner.
// With a top-level inset of 4, a child at left 10 with an inset of 1 has its client area start at
// 4 + 10 + 1 = 15.
RECT ClientRectOnSurface(const Window* w) {
    RECT r{};
    if (!w) return r;
    if (!w->isChild()) {
        r.left = w->ncLeft;
        r.top = w->ncTop;
        r.right = static_cast<INT16>(w->width() - w->ncRight);
        r.bottom = static_cast<INT16>(w->height() - w->ncBottom);
        // Insets larger than the window would turn the rectangle inside out; it collapses to zero
        // size instead.
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        return r;
    }
    RECT p = ClientRectOnSurface(FindWindowRecord(w->parent));
    r.left = static_cast<INT16>(p.left + w->rect.left + w->ncLeft);
    r.top = static_cast<INT16>(p.top + w->rect.top + w->ncTop);
    r.right = static_cast<INT16>(p.left + w->rect.right - w->ncRight);
    r.bottom = static_cast<INT16>(p.top + w->rect.bottom - w->ncBottom);
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

RECT ClientRectOnScreen(const Window* w) {
    RECT r = ClientRectOnSurface(w);
    Window* top = TopLevelOf(const_cast<Window*>(w));
    if (!top) return r;
    r.left = static_cast<INT16>(UnitsToScreen(top, r.left + top->rect.left));
    // The far edges round up and the near ones down, so partly covered screen coordinates are
    // included: at scale 2, units 3 to 7 become 1 to 4.
    r.right = static_cast<INT16>(UnitsToScreen(top, r.right + top->rect.left, true));
    r.top = static_cast<INT16>(UnitsToScreen(top, r.top + top->rect.top));
    r.bottom = static_cast<INT16>(UnitsToScreen(top, r.bottom + top->rect.top, true));
    return r;
}

namespace {

int FloorDiv(int a, int b) {
    // Plain division rounds toward zero, which would shift windows left of or above the origin.
    // Here -3 by 2 gives -((3 + 1) / 2) = -2. The divisor must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int PixelScaleOf(const Window* top) {
    return top && top->screenPixels ? 1 : DisplayScale();
}

int UnitsToScreen(const Window* top, int units, bool roundUp) {
    const int scale = DisplayScale();
    if (!top || !top->screenPixels || scale == 1) return units;
    int pixels = units;
    // Rounding up is a floor on the negated value: 7 at scale 2 gives -FloorDiv(-7, 2) = 4, while
    // rounding down gives 3.
    return roundUp ? -FloorDiv(-pixels, scale) : FloorDiv(pixels, scale);
}

int ScreenToUnits(const Window* top, int screen) {
    const int scale = DisplayScale();
    if (!top || !top->screenPixels) return screen;
    // Gives the first unit inside a screen coordinate: at scale 2, screen 4 covers units 8 and 9,
    // and the result is 8.
    return screen * scale;
}

RECT ScreenRectOf(const Window* top) {
    if (!top) return RECT{};
    return RECT{static_cast<INT16>(UnitsToScreen(top, top->rect.left)),
                static_cast<INT16>(UnitsToScreen(top, top->rect.top)),
                static_cast<INT16>(UnitsToScreen(top, top->rect.right, true)),
                static_cast<INT16>(UnitsToScreen(top, top->rect.bottom, true))};
}

RECT PixelRectOf(const Window* top) {
    if (!top) return RECT{};
    const int k = PixelScaleOf(top);
    return RECT{static_cast<INT16>(top->rect.left * k), static_cast<INT16>(top->rect.top * k),
                static_cast<INT16>(top->rect.right * k), static_cast<INT16>(top->rect.bottom * k)};
}

RECT VisibleClientOnSurface(const Window* w) {
    RECT r = ClientRectOnSurface(w);
    const Window* cur = w;
    // Clips by the client area of each ancestor in turn. One hidden window on the way up leaves
    // nothing visible.
    while (cur) {
        if (!cur->visible()) return RECT{0, 0, 0, 0};
        if (!cur->isChild()) break;
        const Window* p = FindWindowRecord(cur->parent);
        if (!p) break;
        RECT pr = ClientRectOnSurface(p);
        r.left = std::max(r.left, pr.left);
        r.top = std::max(r.top, pr.top);
        r.right = std::min(r.right, pr.right);
        r.bottom = std::min(r.bottom, pr.bottom);
        cur = p;
    }
    const Window* top = cur;
    // The surface can be smaller than the client area, so drawing is limited to the pixels it
    // holds.
    if (top && top->surface) {
        r.left = std::max<INT16>(r.left, 0);
        r.top = std::max<INT16>(r.top, 0);
        r.right = std::min<INT16>(r.right, static_cast<INT16>(top->surface->width));
        r.bottom = std::min<INT16>(r.bottom, static_cast<INT16>(top->surface->height));
    }
    // Clipping against an area that does not overlap gives crossed edges, which are turned into an
    // empty rectangle.
    if (r.right < r.left || r.bottom < r.top) return RECT{0, 0, 0, 0};
    return r;
}

const std::vector<HWND>& TopLevelOrder() {
    return Order();
}

namespace {

// A window owned by a topmost window lives in the topmost layer too, so it
// stays in front of its owner.
bool InTopmostLayer(const Window* w) {
    // The depth limit ends the walk even if windows should own each other in a circle.
    for (int depth = 0; w && depth < 64; ++depth) {
        if (w->exStyle & WS_EX_TOPMOST) return true;
        w = FindWindowRecord(w->owner);
    }
    return false;
}

} // namespace

// Also the way a window first enters the order. With A and B below a topmost T, raising A gives B,
// A, T; if A owns B, B is then lifted over it and the result is A, B, T.
void BringToTop(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || w->isChild()) return;
    auto& order = Order();
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    // Topmost windows stay above the others; a window goes to the top of its
    // own layer, and the windows it owns stay above it, in their order.
    auto pos = order.end();
    if (!InTopmostLayer(w)) {
        pos = std::find_if(order.begin(), order.end(),
                           [](HWND h) { return InTopmostLayer(FindWindowRecord(h)); });
    }
    order.insert(pos, hwnd);
    // Collected in a list of its own first, since erasing from the order while walking it would
    // invalidate the loop.
    std::vector<HWND> owned;
    for (HWND h : order) {
        Window* o = FindWindowRecord(h);
        if (o && o->owner == hwnd) owned.push_back(h);
    }
    for (HWND h : owned)
        order.erase(std::remove(order.begin(), order.end(), h), order.end());
    // Searched for again, because the erasures above may have moved the window and made earlier
    // iterators invalid.
    auto after = std::find(order.begin(), order.end(), hwnd) + 1;
    order.insert(after, owned.begin(), owned.end());
    if (w->surface) w->surface->damageAll();
}

// The window as a whole is to be shown again (uncovered, restacked, a new
// frame drawn around it), not only what was drawn.
void MarkDirty(Window* topLevel) {
    if (topLevel && topLevel->surface) topLevel->surface->damageAll();
}

// One set shared by all callers. A hook may be unset, so it is tested before the call, as
// PlaceDialog does with insets.
NonClientHooks& NonClient() {
    static NonClientHooks hooks;
    return hooks;
}

bool IsOverlay(const Window* topLevel) {
    return topLevel && topLevel->displayHost != 0;
}

} // namespace platform
