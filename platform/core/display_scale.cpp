// Choosing the display scale and converting between screen pixels and
// scaled ones.
#include "platform/core/display_scale.h"

#include "platform/backend/backend.h"
#include "platform/context/context.h"
#include "platform/core/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Picks the whole number by which scaled pixels are enlarged to screen pixels, and converts
// between the two. DisplayScale gathers the environment, the desktop's resources and the screen
// size, lets ChooseDisplayScale decide, and keeps the result until the backend changes or
// SetDisplayScale is called. A scale set by hand goes before the chosen one.
struct DisplayScaleState {
    int set = 0;    // set by hand; 0 none
    int chosen = 0; // chosen for chosenFor
    const Backend* chosenFor = nullptr;
};
DisplayScaleState& Scale() {
    return ContextState<DisplayScaleState>();
}

// A whole number of at most three digits and nothing else; -1 otherwise.
int SmallNumber(std::string_view text) {
    if (text.empty() || text.size() > 3) return -1;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The largest scale that leaves the dialogs a 640 x 480 screen.
int Fitting(int width, int height) {
    int s = kMaxDisplayScale;
    // On 1920 x 1080, 3 leaves 640 x 360, which is too low, and 2 leaves 960 x 540, which fits. A
    // screen too small for any scale gets 1.
    while (s > 1 && (width / s < 640 || height / s < 480))
        --s;
    return s;
}

} // namespace

int XftDpi(std::string_view resources) {
    std::size_t at = 0;
    while (at < resources.size()) {
        std::size_t end = resources.find('\n', at);
        if (end == std::string_view::npos) end = resources.size();
        std::string_view line = resources.substr(at, end - at);
        at = end + 1;
        std::size_t b = line.find_first_not_of(" \t");
        if (b == std::string_view::npos) continue;
        line.remove_prefix(b);
        constexpr std::string_view kName = "Xft.dpi";
        if (line.substr(0, kName.size()) != kName) continue;
        line.remove_prefix(kName.size());
        std::size_t colon = line.find_first_not_of(" \t");
        // The colon must follow the name, so a longer name that merely starts with Xft.dpi is
        // passed over.
        if (colon == std::string_view::npos || line[colon] != ':') continue;
        line.remove_prefix(colon + 1);
        int dpi = 0, digits = 0;
        for (char c : line) {
            if ((c == ' ' || c == '\t') && digits == 0) continue;
            // Reading stops at the first other character, so "96.5" gives 96, and after five
            // digits, which keeps the number well inside an int.
            if (c < '0' || c > '9' || digits >= 5) break;
            dpi = dpi * 10 + (c - '0');
            ++digits;
        }
        return digits ? dpi : 0;
    }
    return 0;
}

// Asks the sources in order: DUD_SCALE, GDK_SCALE, the Xft.dpi resource, then the screen height.
// The first usable one decides, and what fits the screen limits it.
ScaleChoice ChooseDisplayScale(const ScaleSources& s) {
    ScaleChoice choice;
    const int fit = Fitting(s.screenWidth, s.screenHeight);
    int wanted = 0;
    if (s.dudScale && *s.dudScale) {
        int v = SmallNumber(s.dudScale);
        if (v >= 1 && v <= kMaxDisplayScale) {
            wanted = v;
            if (v > fit)
                choice.notice =
                    "dud: DUD_SCALE=" + std::to_string(v) + " leaves less than 640 x 480 of the " +
                    std::to_string(s.screenWidth) + " x " + std::to_string(s.screenHeight) +
                    " screen; using " + std::to_string(fit);
        } else {
            choice.notice = std::string("dud: DUD_SCALE=") + s.dudScale +
                            " is not a scale from 1 to 4; ignored";
        }
    }
    if (!wanted && s.gdkScale && *s.gdkScale) {
        int v = SmallNumber(s.gdkScale);
        // Too large a value is lowered to the maximum here, while the same in DUD_SCALE is ignored
        // with a notice.
        if (v >= 1) wanted = std::min(v, kMaxDisplayScale);
    }
    if (!wanted) {
        int dpi = XftDpi(s.resources);
        // The division drops the fraction: 144 dpi gives 1 and 192 gives 2, while 72 gives 0 and
        // is raised to 1.
        if (dpi > 0) wanted = std::clamp(dpi / 96, 1, kMaxDisplayScale);
    }
    if (!wanted) wanted = s.screenHeight >= 2000 ? 2 : 1;
    choice.scale = std::min(wanted, fit);
    return choice;
}

int DisplayScale() {
    if (Scale().set) return Scale().set;
    if (!HasBackend()) return 1;
    Backend& b = CurrentBackend();
    // Chosen once for each backend, so the notice is not printed again on every call.
    if (Scale().chosenFor != &b || !Scale().chosen) {
        std::string resources = b.desktop() ? b.desktop()->desktopResources() : std::string();
        ScaleSources s;
        s.dudScale = std::getenv("DUD_SCALE");
        s.gdkScale = std::getenv("GDK_SCALE");
        s.resources = resources;
        s.screenWidth = b.screenWidth();
        s.screenHeight = b.screenHeight();
        ScaleChoice c = ChooseDisplayScale(s);
        if (!c.notice.empty()) std::fprintf(stderr, "%s\n", c.notice.c_str());
        Scale().chosen = c.scale;
        Scale().chosenFor = &b;
    }
    return Scale().chosen;
}

void SetDisplayScale(int scale) {
    // 0 withdraws the setting, and the next DisplayScale call chooses afresh. A scale set here is
    // not checked against the screen size.
    Scale().set = std::clamp(scale, 0, kMaxDisplayScale);
    Scale().chosen = 0;
    Scale().chosenFor = nullptr;
}

int ScreenWidth() {
    return HasBackend() ? CurrentBackend().screenWidth() / DisplayScale() : 0;
}

int ScreenHeight() {
    return HasBackend() ? CurrentBackend().screenHeight() / DisplayScale() : 0;
}

int ToScaled(int screenPixels) {
    int s = DisplayScale();
    // Rounds down on both sides of zero, where plain division would round towards it: with s = 2,
    // 3 gives 1 and -3 gives -2. Outputs left of or above the origin need this.
    return screenPixels >= 0 ? screenPixels / s : -((-screenPixels + s - 1) / s);
}

int ToScreenPixels(int scaled) {
    return scaled * DisplayScale();
}

} // namespace platform
