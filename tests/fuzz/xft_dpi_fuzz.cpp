// Fuzz target: the X resource text that the display scale reads Xft.dpi
// from; any client of the display can set it. The input is a screen size
// (its first four bytes) and then the text. The oracle: the dpi is a number
// of at most five digits; the scale is 1 to 4 and leaves the dialogs at
// least 640 x 480 scaled pixels whenever a larger scale was chosen; any
// notice is one line; and an Xft.dpi line put first is the one that counts.
#include "platform/core/display_scale.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "Xft.dpi oracle failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int width = 1 + (data[0] | (data[1] << 8)) % 8192;
    const int height = 1 + (data[2] | (data[3] << 8)) % 8192;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    const int dpi = platform::XftDpi(text);
    Check(dpi >= 0 && dpi <= 99999, "a dpi of at most five digits");
    Check(platform::XftDpi("Xft.dpi:\t192\n" + text) == 192, "the first Xft.dpi line counts");

    platform::ScaleSources sources;
    sources.resources = text;
    sources.screenWidth = width;
    sources.screenHeight = height;
    const platform::ScaleChoice choice = platform::ChooseDisplayScale(sources);
    Check(choice.scale >= 1 && choice.scale <= platform::kMaxDisplayScale, "a scale of 1 to 4");
    Check(choice.scale == 1 || (width / choice.scale >= 640 && height / choice.scale >= 480),
          "a larger scale leaves the dialogs their room");
    const std::size_t newline = choice.notice.find('\n');
    Check(newline == std::string::npos || newline == choice.notice.size() - 1,
          "a notice of one line");
    return 0;
}
