/*
 * Keeps one process-wide pointer to the run under way, set by the constructor and cleared by the
 * destructor, and aborts the process when a second run begins inside the first or a run is asked
 * for without one.
 */
#include "frame/frame_run.h"

#include <cstdio>
#include <cstdlib>

namespace {

FrameRun* Current = nullptr;

[[noreturn]] void Misused(const char* what) {
    std::fprintf(stderr, "dud: %s\n", what);
    std::abort();
}

} // namespace

FrameRun::FrameRun(HINSTANCE instance_) : instance(instance_) {
    if (Current) Misused("a run of the program began inside another");
    Current = this;
}

FrameRun::~FrameRun() {
    WipePassword(changePassword.storedPassword, sizeof changePassword.storedPassword);
    WipePassword(protection.password, sizeof protection.password);
    Current = nullptr;
}

FrameRun& CurrentRun() {
    if (!Current) Misused("a saver procedure ran outside a run of the program");
    return *Current;
}

// Lets a caller ask first, since CurrentRun() aborts when there is no run.
bool FrameRunUnderWay() {
    return Current != nullptr;
}
