#include "hack/hack_run.h"

#include "curves/saver_window.h"
#include "program/entry.h"

INT16 RunHackSaver(HINSTANCE instance, const SaverSettingsOverrideRecord& overrides,
                   const std::function<bool()>& runAgain) {
    for (;;) {
        // No previous instance: a host runs as many savers as it has windows,
        // and the instance lock belongs to `dud /s` alone.
        INT16 code = SaverEntry(instance, 0, "/s", SW_SHOWNORMAL, overrides, true);
        if (!runAgain || !runAgain()) return code;
        // The next window starts as the first did: its class registered
        // anew (its pointer reference and drawing state are its own).
        UnregisterClass(SAVER_CLASS_NAME, instance);
    }
}
