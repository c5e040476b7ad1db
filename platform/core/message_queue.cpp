// The one message queue of the program's one thread. Posted messages (input
// included) come first, in order; then the quit message; then WM_PAINT for
// windows that need it; then due timers. With nothing to deliver, changed
// windows are presented and the loop waits for the backend.
#include "platform/core/message_queue.h"

#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kQueueLimit = 8192;

struct MessageQueue {
    std::deque<MSG> queue;
    std::vector<std::string> registered; // RegisterWindowMessage names
    bool quitPending = false;
    INT16 quitCode = 0;
};
MessageQueue& Q() {
    return ContextState<MessageQueue>();
}
std::deque<MSG>& Queue() {
    return Q().queue;
}
std::vector<std::string>& Registered() {
    return Q().registered;
}

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

DWORD Now() {
    return HasBackend() ? CurrentBackend().ticks() : 0;
}

// One look for a message; false when there is none to deliver now.
bool Look(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
    FreeGraveyard();
    PumpBackendEvents();
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        *msg = *it;
        if (remove) q.erase(it);
        return true;
    }
    if (Q().quitPending) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(Q().quitCode);
        msg->time = Now();
        if (remove) Q().quitPending = false;
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        HWND p = NextWindowToPaint();
        if (p && (!hwnd || p == hwnd || IsChild(hwnd, p))) {
            *msg = MSG{};
            msg->hwnd = p;
            msg->message = WM_PAINT;
            msg->time = Now();
            return true;
        }
    }
    PresentChangedWindows();
    if (InRange(WM_TIMER, first, last) && TakeDueTimer(msg, hwnd, remove)) return true;
    return false;
}

} // namespace

bool PostToQueue(const MSG& msg) {
    auto& q = Queue();
    if (q.size() >= kQueueLimit) return false;
    q.push_back(msg);
    return true;
}

bool PostToQueueFront(const MSG& msg) {
    auto& q = Queue();
    if (q.size() >= kQueueLimit) return false;
    q.push_front(msg);
    return true;
}

bool QueueIsEmpty() {
    return Queue().empty();
}

bool CoreHasWork() {
    return !Queue().empty() || Q().quitPending || NextWindowToPaint() != 0;
}

void DropMessagesFor(HWND hwnd) {
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end();)
        it = it->hwnd == hwnd ? q.erase(it) : it + 1;
}

} // namespace platform

using namespace platform;

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    for (;;) {
        if (Look(msg, hwnd, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        if (!HasBackend()) {
            // Nothing can ever arrive: answer a quit rather than hang.
            *msg = MSG{};
            msg->message = WM_QUIT;
            return FALSE;
        }
        DWORD due = 0;
        bool timer = NextTimerDue(&due);
        CurrentBackend().waitEvent(due, !timer);
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    if (!msg) return FALSE;
    return Look(msg, hwnd, first, last, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !FindWindowRecord(hwnd)) return FALSE;
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = Now();
    return PostToQueue(m) ? TRUE : FALSE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    // Deep recursion means a procedure that keeps sending itself messages.
    if (CallDepth() > 400) return 0;
    ++CallDepth();
    LRESULT r = proc(hwnd, message, wParam, lParam);
    --CallDepth();
    return r;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (hwnd == DesktopHandle()) return DefWindowProc(hwnd, message, wParam, lParam);
    return CallWindowProc(w->proc, hwnd, message, wParam, lParam);
}

void PostQuitMessage(INT16 exitCode) {
    Q().quitPending = true;
    Q().quitCode = exitCode;
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !name[0]) return 0;
    auto& names = Registered();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lstrcmpi(names[i].c_str(), name) == 0)
            return static_cast<UINT>(REGISTERED_MESSAGE_FIRST + i);
    if (names.size() >= 0x3FFF) return 0;
    names.emplace_back(name);
    return static_cast<UINT>(REGISTERED_MESSAGE_FIRST + names.size() - 1);
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A posted WM_TIMER may carry any lParam; only a running timer's own
    // procedure is called through it.
    if (msg->message == WM_TIMER && msg->lParam &&
        IsTimerProc(msg->hwnd, msg->wParam, reinterpret_cast<TIMERPROC>(msg->lParam))) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        ++CallDepth();
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        --CallDepth();
        return 0;
    }
    Window* w = FindWindowRecord(msg->hwnd);
    if (!w) return 0;
    LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that does not validate would get WM_PAINT forever.
        if (Window* again = FindWindowRecord(msg->hwnd)) {
            again->needsPaint = false;
            again->needsErase = false;
        }
    }
    return r;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    MSG c = *msg;
    c.time = msg->time;
    if (msg->message == WM_KEYDOWN) {
        // Printable characters come from the backend's text input; the keys
        // that type control characters are made into WM_CHAR here.
        switch (msg->wParam) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
            c.message = WM_CHAR;
            c.wParam = msg->wParam;
            return PostToQueueFront(c) ? TRUE : FALSE;
        default: return FALSE;
        }
    }
    if (msg->message == WM_SYSKEYDOWN) {
        WPARAM vk = msg->wParam;
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE) {
            c.message = WM_SYSCHAR;
            c.wParam = (vk >= 'A' && vk <= 'Z') ? static_cast<WPARAM>(vk - 'A' + 'a') : vk;
            return PostToQueueFront(c) ? TRUE : FALSE;
        }
    }
    return FALSE;
}
