// The integer scale that our windows are drawn at on the screen: each of
// their pixels a square of scale x scale screen pixels, so that the classic
// look stays crisp on a high-resolution screen. The platform's coordinates
// (window rectangles, the pointer, the screen's metrics) count these scaled
// pixels; only a window that covers the whole screen (the saver) draws in
// the screen's own pixels, and its rectangle and surface count those.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr int kMaxDisplayScale = 4;

struct ScaleSources {
    const char* dudScale = nullptr; // DUD_SCALE
    const char* gdkScale = nullptr; // GDK_SCALE
    std::string_view resources;     // the desktop's X resources (Xft.dpi)
    int screenWidth = 0, screenHeight = 0;
};

struct ScaleChoice {
    int scale = 1;
    std::string notice; // one line for stderr when a setting was not taken
};

// DUD_SCALE (1 to 4) when set, else GDK_SCALE, else Xft.dpi / 96 rounded
// down, else 2 on a screen at least 2000 pixels high, else 1; lowered where
// it would leave less than 640 x 480 scaled pixels.
ScaleChoice ChooseDisplayScale(const ScaleSources& sources);

// The Xft.dpi value of an X resource text, rounded down; 0 when it has none.
int XftDpi(std::string_view resources);

// The scale in force: chosen once for the installed backend from its
// desktop and the environment, unless set.
int DisplayScale();
// Sets it (tests); 0 chooses again from the desktop. Windows made before
// keep the scale they were made with.
void SetDisplayScale(int scale);

// The screen in scaled pixels.
int ScreenWidth();
int ScreenHeight();
// Screen pixels to scaled ones (rounded down) and back (a scaled pixel's
// top-left screen pixel).
int ToScaled(int screenPixels);
int ToScreenPixels(int scaled);

} // namespace platform
