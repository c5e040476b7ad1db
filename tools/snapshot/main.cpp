// dud-snapshot: renders each of the program's dialogs through the headless
// backend and writes one PNG file per dialog.
//
//   dud-snapshot [output directory]   (default: the current directory)
#include "frame/change_password.h"
#include "frame/password_prompt.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/pixels/hardware_palette.h"
#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "resources/resource_table.h"
#include "settings/setup_dialog.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The dialog now open, or 0. PlainProc sets it and the idle handler in main reads it, because
// DialogBox does not return until the dialog has ended; main clears it before each dialog.
HWND g_dialog = 0;

// The tool's own procedure: the dialogs as their templates make them.
BOOL PlainProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    // FALSE leaves the messages to the dialog's default handling. For WM_INITDIALOG it also says
    // that the default focus is not wanted.
    if (msg == WM_INITDIALOG) g_dialog = dialog;
    return FALSE;
}

// Fills the controls with what the program shows at first, so that the
// pictures look like the dialogs in use.
void Populate(UINT id, HWND d) {
    if (id == IDD_PASSWORD_PROMPT || id == IDD_WRONG_PASSWORD)
        SendDlgItemMessage(d, IDC_PROMPT_ICON, STM_SETICON,
                           LoadIcon(0, id == IDD_PASSWORD_PROMPT ? IDI_EXCLAMATION : IDI_HAND), 0);
    if (id == IDD_PASSWORD_PROMPT) {
        SetDlgItemText(d, IDC_PROMPT_PASSWORD, "secret");
        SetFocus(GetDlgItem(d, IDC_PROMPT_PASSWORD));
        // Start and end both at 6, the length of "secret": nothing is selected and the caret
        // stands after the last character.
        SendDlgItemMessage(d, IDC_PROMPT_PASSWORD, EM_SETSEL, 0, MAKELPARAM(6, 6));
    }
    if (id == IDD_CHANGE_PASSWORD) {
        SetFocus(GetDlgItem(d, IDC_OLD_PASSWORD));
        // The fields for the new password are shown disabled, with the focus on the old one.
        for (INT16 c : {IDC_NEW_LABEL, IDC_NEW_PASSWORD, IDC_RETYPE_LABEL, IDC_RETYPE_PASSWORD})
            EnableWindow(GetDlgItem(d, c), FALSE);
    }
    // The rest fills controls that belong to the setup dialog alone.
    if (id != IDD_SETUP) return;
    struct Bar {
        INT16 bar, box, min, max, value;
    } bars[] = {{IDC_BEZIERS_BAR, IDC_BEZIERS_BOX, 1, 20, 1},
                {IDC_SYMMETRY_BAR, IDC_SYMMETRY_BOX, 1, 32, 10},
                {IDC_TRAIL_BAR, IDC_TRAIL_BOX, 1, 100, 100},
                {IDC_PEN_WIDTH_BAR, IDC_PEN_WIDTH_BOX, 0, 200, 12},
                {IDC_DURATION_BAR, IDC_DURATION_BOX, 1, 1000, 15}};
    for (const Bar& b : bars) {
        HWND h = GetDlgItem(d, b.bar);
        // The range goes first, because a position is held within the range in force when it is
        // set. The symmetry bar, for example, gets 1 to 32, then position 10, and its box shows
        // the same 10.
        SetScrollRange(h, SB_CTL, b.min, b.max, FALSE);
        SetScrollPos(h, SB_CTL, b.value, TRUE);
        SetDlgItemInt(d, b.box, static_cast<UINT>(b.value), FALSE);
    }
    CheckDlgButton(d, IDC_RANDOM, BST_CHECKED);
    CheckDlgButton(d, IDC_SHIFTED, BST_CHECKED);
    CheckDlgButton(d, IDC_PROTECTED, BST_CHECKED);
    for (const char* s :
         {"Default ..... [1,10,100,12,15,1,4]", "Flasher ..... [2,6,100,18,15,1,0]",
          "Narrow Way..... [2,5,15,1,15,1,3]", "Sun Flower ..... [1,20,100,6,20,1,2]",
          "Pixel Dance ..... [2,7,1,1,20,1,2]", "Spastic Runner..... [1,8,100,100,15,1,4]"})
        SendDlgItemMessage(d, IDC_SELECTIONS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetDlgItemText(d, IDC_VIDEO_MODE,
                   "All screen saver features are fully functional in this video mode.");
    SetFocus(GetDlgItem(d, IDOK));
}

// Saves an 8-bit surface as RGB by looking up each index in the hardware colours of the moment, so
// it has to run while the dialog's palette is still in effect. It gives no reason for a failure,
// just false.
bool WritePng(const std::string& path, const platform::Surface& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // With no handlers given, libpng prints its messages to stderr and an error jumps to the
    // setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order matters: setjmp is reached only when both structures exist, as png_jmpbuf needs a
    // valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::uint32_t* colours = platform::HardwareColours();
    std::vector<png_byte> row(static_cast<std::size_t>(s.width) * 3);
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* src = s.row(y);
        for (int x = 0; x < s.width; ++x) {
            std::uint32_t c = colours[src[x]];
            // A colour of 0x00C08040 is stored as 192, 128, 64.
            row[x * 3] = static_cast<png_byte>((c >> 16) & 0xFF);
            row[x * 3 + 1] = static_cast<png_byte>((c >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<png_byte>(c & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A failed flush at closing also counts as a failed write.
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    // Has to precede DialogBox, which finds the templates by their number among the registered
    // resources.
    RegisterResources(ProgramResources());
    int failures = 0;
    for (const DialogTemplate& t : ProgramDialogTemplates()) {
        // Each dialog starts with a headless screen of its own size setting, 800 x 600, and with
        // the handle and step count reset.
        platform::HeadlessBackend& hb = platform::UseHeadless(800, 600);
        g_dialog = 0;
        int step = 0;
        bool written = false;
        std::string path = dir + "/dialog_" + std::to_string(t.id) + ".png";
        // DialogBox blocks, so the work is done from this idle handler, in stages: wait until
        // PlainProc has seen the dialog, fill it in, then on a later call take the picture and end
        // the dialog. The captured locals stay alive because DialogBox returns within the same
        // pass of the loop.
        hb.onIdle([&] {
            if (!g_dialog) {
                hb.queue(platform::BackendEvent{});
                return true;
            }
            // Filling and picture are separate calls, so the messages and repainting caused by
            // Populate can be handled in between.
            if (step++ == 0) {
                Populate(t.id, g_dialog);
                hb.queue(platform::BackendEvent{});
                return true;
            }
            // If the window or its surface is missing, written stays false and the dialog is still
            // ended, so the run goes on.
            if (platform::Window* w = platform::FindWindowRecord(g_dialog); w && w->surface) {
                // Completes pending drawing before the pixels are read.
                w->surface->flushPending();
                written = WritePng(path, *w->surface);
            }
            // Lets the DialogBox call below return.
            EndDialog(g_dialog, 0);
            hb.queue(platform::BackendEvent{});
            return false;
        });
        DialogBox(0, t.id, 0, &PlainProc);
        // A failure does not stop the run: the remaining dialogs are still tried, and the exit
        // status is 1 if one or more failed. Paths written go to stdout, failures to stderr.
        if (written) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "dud-snapshot: could not write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
