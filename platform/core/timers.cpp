// SetTimer and KillTimer. A due timer produces one WM_TIMER when the queue is
// otherwise empty; timers never pile up messages.
#include "platform/core/timers.h"
#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/core_internal.h"

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// Keeps the running timers of a context in one vector and turns due ones into WM_TIMER messages on
// request. Nothing fires by itself: TakeDueTimer must be called to look for a due timer, and
// NextTimerDue tells when the next call is worthwhile. SetTimer adds a timer or restarts one,
// KillTimer and KillTimersOf remove them, and all times are ticks of the backend's clock.
struct Timer {
    HWND hwnd;
    UINT id;
    UINT marker; // what SetTimer answered
    DWORD period;
    DWORD due;
    TIMERPROC proc;
};

struct TimerTable {
    std::vector<Timer> timers;
    unsigned granularity = 0; // 0 until first asked: DUD_TIMER_MS or 55
    UINT nextMarker = 1;
};
TimerTable& T() {
    return ContextState<TimerTable>();
}
std::vector<Timer>& Timers() {
    return T().timers;
}

DWORD Now() {
    return HasBackend() ? CurrentBackend().ticks() : 0;
}

// Unsigned 32-bit clock arithmetic: a tick is reached when the difference,
// read as signed, is not negative.
bool Reached(DWORD now, DWORD due) {
    // Holds across the wrap while the two are less than 2^31 ticks apart: now 0xFFFFFFFB and due 5
    // differ by -10, so the tick is not reached yet.
    return static_cast<std::int32_t>(now - due) >= 0;
}

UINT NewMarker() {
    for (;;) {
        UINT m = T().nextMarker++;
        // 0 is skipped because SetTimer answers it for failure. After a wrap, old markers may
        // still be in use, hence the search below.
        if (T().nextMarker == 0) T().nextMarker = 1;
        bool used = false;
        for (const auto& t : Timers())
            used = used || t.marker == m;
        if (!used && m != 0) return m;
    }
}

} // namespace

unsigned TimerGranularity() {
    // A value set earlier by SetTimerGranularity is not 0 either, so the environment is then not
    // read.
    if (T().granularity == 0) {
        T().granularity = kDefaultTimerGranularityMs;
        if (const char* env = std::getenv("DUD_TIMER_MS")) {
            char* end = nullptr;
            long v = std::strtol(env, &end, 10);
            // The whole string must be a number: "20ms" leaves end at the "m" and keeps the
            // default.
            if (end != env && *end == 0 && v >= 1 && v <= 1000)
                T().granularity = static_cast<unsigned>(v);
        }
    }
    return T().granularity;
}

void SetTimerGranularity(unsigned ms) {
    // Never stores 0, which would make TimerGranularity read the environment again.
    T().granularity = ms < 1 ? 1 : (ms > 1000 ? 1000 : ms);
}

int LiveTimers() {
    return static_cast<int>(Timers().size());
}

bool TakeDueTimer(MSG* msg, HWND hwnd, bool remove) {
    DWORD now = Now();
    Timer* best = nullptr;
    for (auto& t : Timers()) {
        if (!Reached(now, t.due)) continue;
        if (hwnd && t.hwnd != hwnd && !IsChild(hwnd, t.hwnd)) continue;
        // The longest overdue timer wins, so one with a short period cannot starve the others.
        if (!best || static_cast<std::int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    // Counted from now, not from the old due tick, so missed periods are dropped: period 55, due
    // at 100 and taken at 300 gives one message and 355 next. Without remove the timer stays due
    // and is found again.
    if (remove) best->due = now + best->period;
    *msg = MSG{};
    msg->hwnd = best->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = best->id;
    msg->lParam = reinterpret_cast<LPARAM>(best->proc);
    msg->time = now;
    return true;
}

bool NextTimerDue(DWORD* tick) {
    auto& timers = Timers();
    if (timers.empty()) return false;
    DWORD now = Now();
    // Signed, so an overdue timer counts as negative and the answer becomes the current tick.
    std::int32_t soonest = INT32_MAX;
    for (const auto& t : timers) {
        std::int32_t left = static_cast<std::int32_t>(t.due - now);
        if (left < soonest) soonest = left;
    }
    *tick = now + static_cast<DWORD>(soonest < 0 ? 0 : soonest);
    return true;
}

bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc) {
    // The procedure must belong to a timer that still runs, so a pointer from a killed timer's
    // message no longer matches.
    for (const auto& t : Timers())
        if (t.hwnd == hwnd && t.id == id && t.proc && t.proc == proc) return true;
    return false;
}

void KillTimersOf(HWND hwnd) {
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();)
        it = it->hwnd == hwnd ? timers.erase(it) : it + 1;
}

} // namespace platform

using namespace platform;

UINT SetTimer(HWND hwnd, UINT id, UINT periodMs, TIMERPROC proc) {
    if (hwnd && !FindWindowRecord(hwnd)) return 0;
    auto& timers = Timers();
    DWORD period = periodMs < TimerGranularity() ? TimerGranularity() : periodMs;
    DWORD now = Now();
    if (hwnd) {
        // Setting the same identifier again restarts the timer in place, which works even when the
        // table is full. Without a window this is skipped, and each call makes a new timer.
        for (auto& t : timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.period = period;
                t.due = now + period;
                t.proc = proc;
                return t.marker;
            }
        }
    }
    if (timers.size() >= 1024) return 0;
    Timer t{};
    t.hwnd = hwnd;
    t.marker = NewMarker();
    // A window's timer is named by its identifier; an identifier of 0 still
    // gets a nonzero answer, which KillTimer also accepts.
    t.id = hwnd ? id : t.marker;
    if (hwnd && id != 0) t.marker = id;
    t.period = period;
    t.due = now + period;
    t.proc = proc;
    timers.push_back(t);
    return t.marker;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        // A timer set with identifier 0 that was answered 7 can be killed by 0 or by 7.
        if (it->hwnd == hwnd && (it->id == id || it->marker == id)) {
            timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

DWORD GetTickCount() {
    return Now();
}
