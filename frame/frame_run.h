// One run of the program: every value the saver's procedures share while it
// runs, in one record that the entry routine makes as the run starts and
// ends as the run ends. Procedures reach it through CurrentRun() only.
#pragma once

#include "frame/change_password.h"
#include "frame/frame_strings.h"
#include "frame/password.h"
#include "platform/platform.h"

struct FrameRun {
    // Makes this the run under way, with no saver window, no help message
    // or filter and protection not yet decided. One run at a time: a second
    // one made while another is under way ends the process with a message.
    explicit FrameRun(HINSTANCE instance);
    // Wipes every copy of the password the run held; no run is under way
    // after it.
    ~FrameRun();
    FrameRun(const FrameRun&) = delete;
    FrameRun& operator=(const FrameRun&) = delete;

    HINSTANCE instance;
    FrameStringsRecord strings{};
    // The full-screen saver window of saver mode; none in setup mode and
    // until the window exists.
    HWND saverWindow = 0;
    // The window message registered under the saver's section name (0 when
    // the registration failed), the F1 filter's procedure instance while it
    // is installed, and the filter that was installed before it.
    UINT helpRequestMessage = 0;
    HOOKPROC helpFilterInstance = nullptr;
    HOOKPROC helpFilterPrevious = nullptr;
    ProtectionLatchRecord protection{};
    // Set while the prompt shows the wrong-password notice; set by the
    // notice when it ends itself.
    WORD noticeActive = 0;
    WORD noticeClosing = 0;
    // Wrong passwords so far, and when the last one was given: the next
    // guess is taken only once its wait (GuessWaitMs) is over.
    DWORD wrongGuesses = 0;
    DWORD lastWrongAt = 0;
    ChangePasswordRecord changePassword{};
};

// The run under way. Asked with none under way, the process ends with a
// message: every procedure of the saver runs inside a run.
FrameRun& CurrentRun();
// True while a run is under way.
bool FrameRunUnderWay();
