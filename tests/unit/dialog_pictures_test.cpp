// The pictures of the program's four dialogs: each template rendered on the
// headless backend, as its controls make it with a procedure that leaves
// everything to the dialog manager, must present the same frame every time.
//
// The fingerprints below are of the frames as the renderer now draws them.
// A deliberate change to fonts, controls, frames or colours changes them:
// look at the new pictures (dud-snapshot writes them), then put the hashes
// this test prints in place of the old ones.
#include "dialog_test_support.h"
#include "frame/change_password.h"
#include "frame/password_prompt.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/platform.h"
#include "resources/dialog_templates.h"
#include "settings/setup_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace dialog_test;

namespace {

constexpr std::uint32_t kBlackRgb = 0x000000;
constexpr std::uint32_t kFaceRgb = 0xC0C0C0;
constexpr std::uint32_t kActiveCaptionRgb = 0x000080;
constexpr int kFramePixels = 4;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb; // 0x00RRGGBB, rows top to bottom
    std::uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};

// 64-bit FNV-1a over the red, green and blue bytes of each pixel in order.
std::uint64_t Fingerprint(const Picture& p) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint32_t c : p.rgb)
        for (int shift : {16, 8, 0}) {
            h ^= (c >> shift) & 0xFF;
            h *= 0x100000001b3ull;
        }
    return h;
}

BOOL AnswersFalse(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) g_dialog = dialog;
    return FALSE;
}

// The frame last presented for the dialog, read when its loop first waits.
Picture Render(UINT templateId) {
    platform::HeadlessBackend& hb = platform::UseHeadless(800, 600);
    g_dialog = 0;
    Picture picture;
    Script(hb, {[&] {
               platform::Window* w = platform::FindWindowRecord(g_dialog);
               ASSERT_NE(w, nullptr);
               const platform::HeadlessBackend::WindowState* s = hb.window(w->backendWindow);
               ASSERT_NE(s, nullptr);
               ASSERT_GT(s->presents, 0);
               picture.width = s->width;
               picture.height = s->height;
               picture.rgb = s->frame;
           }},
           0);
    EXPECT_EQ(DialogBox(0, templateId, 0, &AnswersFalse), 0);
    return picture;
}

struct Expected {
    UINT id;
    int width, height;
    std::uint64_t fingerprint;
};

constexpr Expected kPictures[] = {
    {IDD_PASSWORD_PROMPT, 263, 183, 0x4f6f785353b144daull},
    {IDD_WRONG_PASSWORD, 269, 155, 0xc6bce2e243b4b7d1ull},
    {IDD_CHANGE_PASSWORD, 269, 155, 0x7e936e9ea02dbdecull},
    {IDD_SETUP, 441, 330, 0x8f75e552075b6f05ull},
};

TEST(DialogPictures, EachTemplatePresentsItsStoredPicture) {
    ASSERT_EQ(ProgramDialogTemplates().size(), std::size(kPictures));
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.id);
        Picture p = Render(e.id);
        ASSERT_EQ(p.rgb.size(), static_cast<std::size_t>(p.width) * p.height);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        if (p.width < 40 || p.height < 40) continue;
        // The black outline, the active caption just right of the
        // system-menu box, and the grey face inside the bottom right corner.
        EXPECT_EQ(p.at(0, 0), kBlackRgb);
        EXPECT_EQ(p.at(p.width - 1, p.height - 1), kBlackRgb);
        EXPECT_EQ(p.at(kFramePixels + 22, kFramePixels + 2), kActiveCaptionRgb);
        EXPECT_EQ(p.at(p.width - kFramePixels - 2, p.height - kFramePixels - 2), kFaceRgb);
        std::uint64_t f = Fingerprint(p);
        EXPECT_EQ(f, e.fingerprint) << "now 0x" << std::hex << f << "ull";
    }
}

// The same template drawn twice in a row gives the same frame: nothing of
// one run (a caret, a focus, a cached glyph) leaks into the next picture.
TEST(DialogPictures, RenderingAgainGivesTheSameFrame) {
    for (UINT id : {IDD_CHANGE_PASSWORD, IDD_SETUP}) {
        SCOPED_TRACE(id);
        Picture first = Render(id);
        Render(IDD_PASSWORD_PROMPT);
        Picture again = Render(id);
        ASSERT_FALSE(first.rgb.empty());
        EXPECT_EQ(first.width, again.width);
        EXPECT_EQ(first.height, again.height);
        EXPECT_TRUE(first.rgb == again.rgb);
    }
}

} // namespace
