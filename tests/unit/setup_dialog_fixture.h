// Running the setup dialog headless against a private settings file, with
// a script of steps that each run when the dialog's loop would wait.
#pragma once

#include "frame/frame_run.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/dialogs/dialog_manager.h"
#include "platform/platform.h"
#include "settings/saved_selections.h"
#include "settings/settings_table.h"
#include "settings/setup_dialog.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace setup_dialog_test {

using Strings = std::vector<std::string>;
using Step = std::function<void(HWND)>;

// The settings shown by a scroll bar and its box, in the dialog's order.
inline std::vector<SettingSpec> NumericSettings() {
    std::vector<SettingSpec> numeric;
    for (const SettingSpec& s : SETTINGS)
        if (s.kind == SettingKind::Number) numeric.push_back(s);
    return numeric;
}

inline HWND OpenDialog = 0;

inline BOOL RecordingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) OpenDialog = dialog;
    return SCREENSAVERCONFIGUREDIALOG(dialog, msg, wParam, lParam);
}

// The list of saved selections, and the texts it holds in its order.
inline HWND List(HWND dialog) {
    return GetDlgItem(dialog, IDC_SELECTIONS);
}
inline Strings ListTexts(HWND dialog) {
    Strings texts;
    LRESULT count = SendMessage(List(dialog), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[SELECTION_TEXT_MAX + 1] = {};
        SendMessage(List(dialog), CB_GETLBTEXT, static_cast<WPARAM>(i),
                    reinterpret_cast<LPARAM>(text));
        texts.emplace_back(text);
    }
    return texts;
}

inline void Command(HWND dialog, INT16 id, WORD code = 0) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id),
                MAKELPARAM(GetDlgItem(dialog, id), code));
}

struct DialogRun {
    std::vector<Step> steps;
    size_t next = 0;
};

class SetupDialogFixture : public ::testing::Test, protected test_support::TempWindir {
  protected:
    explicit SetupDialogFixture(const char* prefix) : TempWindir(prefix) {}
    void SetUp() override {
        backend_ = &platform::UseHeadless();
        OpenDialog = 0;
    }

    // Runs the setup dialog and answers its result. Each step runs once the
    // dialog is idle; the last one must end it.
    INT16 runDialog(std::vector<Step> steps) {
        // Shared with the callbacks, which the backend may keep after a failure.
        auto run = std::make_shared<DialogRun>();
        run->steps = std::move(steps);
        backend_->onIdle([run]() {
            if (run->next < run->steps.size()) {
                run->steps[run->next++](OpenDialog);
                // Wakes the modal loop, which waits for a message: the step
                // may have ended the dialog without sending it one.
                PostMessage(OpenDialog, WM_NULL, 0, 0);
            }
            return run->next < run->steps.size();
        });
        // The backend finds nothing of its own to wait for after each step;
        // only with every step done and no message due is the dialog stuck.
        backend_->onStall([run]() {
            MSG pending;
            if (run->next < run->steps.size() || PeekMessage(&pending, 0, 0, 0, PM_NOREMOVE))
                return;
            ADD_FAILURE() << "the dialog did not end";
            // A message box left open over it must end too, or its loop
            // would keep the dialog's from ever seeing the end.
            for (HWND h : platform::TopLevelOrder())
                if (platform::DialogDataOf(h)) {
                    EndDialog(h, -1);
                    PostMessage(h, WM_NULL, 0, 0);
                }
        });
        INT16 result = DialogBox(run_.instance, IDD_SETUP, 0, RecordingProc);
        EXPECT_EQ(run->steps.size(), run->next);
        return result;
    }

    platform::HeadlessBackend* backend_ = nullptr;
    FrameRun run_{1};
};

} // namespace setup_dialog_test
