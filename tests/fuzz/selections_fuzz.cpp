// Fuzz target: saved selections loaded from a settings file, applied to the
// setup dialog and saved back. The input is a name line and then the file.
// The oracle: applying any entry leaves every scroll bar inside its range
// and at most one effect button checked; Save Selection stores exactly the
// list, in its order, and leaves the rest of the file as it was; opening the
// dialog again shows the same list.
#include "frame/frame_run.h"
#include "fuzz_temp_dir.h"
#include "platform/backend/headless/headless.h"
#include "platform/platform.h"
#include "resources/resource_table.h"
#include "settings/saved_selections.h"
#include "settings/settings_table.h"
#include "settings/setup_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "selections oracle failed: %s\n", what);
        std::abort();
    }
}

std::string g_ini;
HWND g_dialog = 0;
std::function<void(HWND)> g_step;

void Setup() {
    static bool done = false;
    if (done) return;
    setenv("DUD_WINDIR", FuzzTempDir("selections").c_str(), 1);
    g_ini = FuzzTempDir("selections") + "/control.ini";
    RegisterResources(ProgramResources());
    // One run for the whole process: every input is a dialog action in it.
    static FrameRun run(1);
    done = true;
}

std::string ReadFile() {
    std::ifstream in(g_ini, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

BOOL Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) g_dialog = dialog;
    return SCREENSAVERCONFIGUREDIALOG(dialog, msg, wParam, lParam);
}

// Opens the setup dialog, runs step once it is idle, and cancels it.
void WithDialog(std::function<void(HWND)> step) {
    platform::HeadlessBackend& backend = platform::UseHeadless();
    g_dialog = 0;
    g_step = std::move(step);
    backend.onIdle([]() {
        if (g_step && g_dialog) {
            auto run = std::move(g_step);
            g_step = nullptr;
            run(g_dialog);
            EndDialog(g_dialog, FALSE);
            PostMessage(g_dialog, WM_NULL, 0, 0);
        }
        return false;
    });
    backend.onStall([]() {
        if (g_dialog) EndDialog(g_dialog, -1);
    });
    DialogBox(CurrentRun().instance, IDD_SETUP, 0, Proc);
}

std::vector<std::string> ListOf(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    std::vector<std::string> out;
    LRESULT n = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[SELECTION_TEXT_MAX + 1] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

// The settings file without the saver's section, which Save Selection owns.
std::string Foreign(const std::string& data) {
    std::string out;
    bool inside = false, seen = false;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t nl = data.find('\n', start);
        std::size_t end = nl == std::string::npos ? data.size() : nl + 1;
        std::string line = data.substr(start, end - start);
        std::string t = line;
        if (start == 0 && t.rfind("\xEF\xBB\xBF", 0) == 0) t.erase(0, 3); // a byte-order mark
        std::size_t lead = t.find_first_not_of(" \t");
        if (lead != std::string::npos && t[lead] == '[') {
            std::string name = t.substr(lead + 1);
            if (name.find(']') != std::string::npos) {
                name = name.substr(0, name.find(']'));
            } else if (!name.empty() && name.back() == '\n') {
                name.pop_back();
                if (!name.empty() && name.back() == '\r') name.pop_back();
            }
            name.erase(0, std::min(name.find_first_not_of(" \t"), name.size()));
            name.erase(name.find_last_not_of(" \t") + 1);
            // Only the first section of the name is the saver's.
            bool same = name.size() == 15 && lstrcmpi(name.c_str(), "ScreenSaver.Bez") == 0;
            inside = same && !seen;
            seen = seen || same;
        }
        if (!inside) out += line;
        start = end;
    }
    // A section added at the end may give the last line the newline it lacked.
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
        if (!out.empty() && out.back() == '\r') out.pop_back();
    }
    return out;
}

// A value as the file gives it back: without the blanks it began with.
std::string Unblanked(const std::string& s) {
    return s.substr(std::min(s.find_first_not_of(" \t"), s.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Setup();
    std::string input(reinterpret_cast<const char*>(bytes), size);
    if (input.size() > 16384) return 0;
    std::size_t nl = input.find('\n');
    std::string name = nl == std::string::npos ? std::string() : input.substr(0, nl);
    std::string file = nl == std::string::npos ? input : input.substr(nl + 1);
    if (name.find('\0') != std::string::npos || name.size() > 300) return 0;
    std::ofstream(g_ini, std::ios::binary | std::ios::trunc) << file;
    const std::string before = ReadFile();

    std::vector<std::string> saved;
    WithDialog([&](HWND d) {
        HWND list = GetDlgItem(d, IDC_SELECTIONS);
        std::vector<std::string> entries = ListOf(d);
        for (std::size_t i = 0; i < entries.size() && i < 64; ++i) {
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ApplySelection(d);
            for (const SettingSpec& c : SETTINGS) {
                if (c.kind != SettingKind::Number) continue;
                INT16 pos = GetScrollPos(GetDlgItem(d, c.bar), SB_CTL);
                Check(pos >= c.minimum && pos <= c.maximum, "a bar left its range");
            }
            int checked = 0;
            for (INT16 id : EFFECT_BUTTONS)
                checked += IsDlgButtonChecked(d, id) ? 1 : 0;
            Check(checked <= 1, "more than one effect checked");
        }
        SetWindowText(list, name.c_str());
        ComposeSelection(d);
        RewriteSelections(d);
        saved = ListOf(d);
    });

    const std::string after = ReadFile();
    Check(Foreign(after) == Foreign(before), "the rest of the file changed");
    for (std::size_t i = 0; i <= saved.size(); ++i) {
        char key[16], text[SELECTION_TEXT_MAX + 1];
        wsprintf(key, "SAVED_%d", static_cast<int>(i));
        GetPrivateProfileString("ScreenSaver.Bez", key, "\x01", text, sizeof text, "control.ini");
        if (i == saved.size())
            Check(std::string(text) == "\x01", "a key past the list stayed");
        else
            Check(Unblanked(saved[i]) == text, "a stored selection differs from the list");
    }
    // Opened again, the dialog shows the same entries; only blanks at the
    // start of a name are lost, as the file drops them around every value.
    std::vector<std::string> reloaded;
    WithDialog([&](HWND d) { reloaded = ListOf(d); });
    std::vector<std::string> expected;
    for (const std::string& e : saved)
        expected.push_back(Unblanked(e));
    if (expected.empty()) return 0; // the built-ins come back
    std::sort(expected.begin(), expected.end());
    std::sort(reloaded.begin(), reloaded.end());
    Check(reloaded == expected, "the list came back differently");
    return 0;
}
