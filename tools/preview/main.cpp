// dud-preview: runs the saver window on the headless backend with a virtual
// clock and writes what it showed (a PNG of the last frame, an animated GIF,
// the logical palette).
#include "curves/saver_canvas.h"
#include "curves/saver_state.h"
#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "palette/palette_state.h"
#include "platform/backend/headless/headless.h"
#include "platform/core/core_internal.h"
#include "platform/core/timers.h"
#include "platform/core/window.h"
#include "platform/pixels/hardware_palette.h"
#include "program/entry.h"
#include "resources/resource_table.h"
#include "tools/preview/image_writers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: dud-preview [--size WxH] [--start MS] [--period MS] [--ticks N]\n"
    "                   [--png FILE] [--gif FILE] [--every K] [--palette FILE]\n";

struct Options {
    int width = 640, height = 480;
    std::uint32_t start = 0;
    std::uint32_t period = 0; // 0: the platform's timer granularity
    std::uint32_t ticks = 200;
    std::uint32_t every = 1;
    std::string png, gif, palette;
};

// For bad command lines: ends the process with status 2, while Error below hands main the status 1
// for failures while running.
[[noreturn]] void Fail(const std::string& option, const std::string& why) {
    std::fprintf(stderr, "dud-preview: %s: %s\n", option.c_str(), why.c_str());
    std::exit(2);
}

// A whole decimal number within [lo, hi], nothing else.
std::uint32_t Number(const std::string& option, const std::string& text, std::uint64_t lo,
                     std::uint64_t hi) {
    // Ten digits are enough for any 32-bit value and keep strtoull far from overflow. Signs,
    // spaces and a second "x" in a size are refused here as well, and leading zeros count towards
    // the ten.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        Fail(option, "expected a whole number, got \"" + text + "\"");
    std::uint64_t v = std::strtoull(text.c_str(), nullptr, 10);
    if (v < lo || v > hi)
        Fail(option, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<std::uint32_t>(v);
}

// Accepts both "--size=320x200" and "--size 320x200". The first block reduces either form to a
// name and a value, and the second interprets them. An option given twice keeps the last value.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        std::string value;
        std::size_t eq = name.find('=');
        // Splits at the first "=", so a file name may itself contain that character. The name is
        // not checked here; an unknown one such as "--foo=1" is caught by the last branch below.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (name == "--size" || name == "--start" || name == "--period" ||
                   name == "--ticks" || name == "--png" || name == "--gif" || name == "--every" ||
                   name == "--palette") {
            if (i + 1 >= argc) Fail(name, "needs a value");
            value = argv[++i];
        } else {
            Fail(name, "unknown option");
        }
        if (name == "--size") {
            std::size_t x = value.find_first_of("xX");
            if (x == std::string::npos) Fail(name, "expected WxH, got \"" + value + "\"");
            // The limits also keep width times height within an int: 8192 x 8192 is 67108864.
            o.width = static_cast<int>(Number(name, value.substr(0, x), 16, 8192));
            o.height = static_cast<int>(Number(name, value.substr(x + 1), 16, 8192));
        } else if (name == "--start") {
            o.start = Number(name, value, 0, 0xFFFFFFFFu);
        } else if (name == "--period") {
            // 0 is refused, so a period of 0 after parsing can only mean that the option was not
            // given.
            o.period = Number(name, value, 1, 60000);
        } else if (name == "--ticks") {
            o.ticks = Number(name, value, 0, 10000000);
        } else if (name == "--every") {
            o.every = Number(name, value, 1, 10000000);
        } else if (name == "--png" || name == "--gif" || name == "--palette") {
            if (value.empty()) Fail(name, "needs a file name");
            (name == "--png" ? o.png : name == "--gif" ? o.gif : o.palette) = value;
        } else {
            Fail(name, "unknown option");
        }
    }
    return o;
}

int Error(const std::string& text) {
    std::fprintf(stderr, "dud-preview: %s\n", text.c_str());
    return 1;
}

// Handles what the saver window has queued, leaving out the platform's own
// timer messages: the preview delivers those itself, on its own schedule.
void Drain() {
    MSG m;
    // The count bounds the loop should handlers keep posting new messages. PM_REMOVE takes timer
    // and quit messages off the queue too, and they are then dropped.
    for (int i = 0; i < 10000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_TIMER || m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Answers null once the window or its surface is gone, so callers check it each time. Pending
// drawing is flushed first, otherwise the pixels could lack the latest output. The surface stays
// owned by the window.
platform::Surface* ScreenOf(HWND hwnd) {
    platform::Window* w = platform::FindWindowRecord(hwnd);
    if (!w || !w->surface) return nullptr;
    w->surface->flushPending();
    return w->surface.get();
}

bool WritePalette(HPALETTE palette, const std::string& path, std::string* error) {
    // Starts zeroed, so without a palette the file still has its full number of lines, each "0 0
    // 0".
    PALETTEENTRY entries[kPaletteEntries] = {};
    if (palette) GetPaletteEntries(palette, 0, kPaletteEntries, entries);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    for (const PALETTEENTRY& e : entries)
        std::fprintf(f, "%u %u %u\n", e.peRed, e.peGreen, e.peBlue);
    if (std::fclose(f) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    // Resolved before the loop, because the clock steps and the frame delays are both computed
    // from it.
    if (o.period == 0) o.period = platform::TimerGranularity();

    platform::HeadlessBackend& backend = platform::UseHeadless(o.width, o.height, o.start);
    backend.onStall([] {}); // nothing waits here: the preview drives the clock
    platform::SetTimerGranularity(o.period);
    FrameRun run(1);
    RegisterResources(ProgramResources());
    if (!CreateSaverWindow(1, 0)) return Error("the saver window could not be created");
    const HWND hwnd = run.saverWindow;
    // Handles the messages left by the window's creation before the first tick.
    Drain();
    // Whatever fails from here on, the saver's window and drawing go first.
    const auto Fail = [hwnd](const std::string& message) {
        // The failure may be that the window has already gone, so it is checked before being
        // destroyed.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        Drain();
        return Error(message);
    };

    // Lives in main's scope, so every early return below still closes the file through the
    // destructor.
    GifWriter gif;
    std::string error;
    if (!o.gif.empty() && !gif.open(o.gif, o.width, o.height, &error)) return Fail(error);

    for (std::uint32_t k = 0; k < o.ticks; ++k) {
        // With a start of 1000 and a period of 55, the third tick (k = 2) is at 1110. The sum is
        // unsigned 32-bit and wraps to 0 past 0xFFFFFFFF, so a high start runs the saver across
        // the wrap.
        const std::uint32_t now = o.start + k * o.period;
        // The clock moves before the queue is drained, so handlers run at this tick's time.
        backend.setTick(now);
        Drain();
        // Looked up anew on each tick, since a message handled in Drain may have destroyed the
        // window.
        const SaverState* saver = SaverStateOf(hwnd);
        if (!saver) return Fail("the saver window went away");
        // Handed straight to the window procedure rather than queued, so Drain cannot discard it
        // and each pass delivers exactly one timer message, whatever the real time is.
        MSG m{hwnd, WM_TIMER, saver->SaverCanvas.timerMarker, 0, now, POINT{0, 0}};
        DispatchMessage(&m);
        // Counts from 1: with every = 3, frames are taken after ticks 3, 6 and 9, and a tenth tick
        // adds none. Each frame is shown for the time of the ticks it stands for, three periods
        // here.
        if (!o.gif.empty() && (k + 1) % o.every == 0) {
            platform::Surface* s = ScreenOf(hwnd);
            if (!s) return Fail("the saver window went away");
            if (!gif.addFrame(s->pixels().data(), platform::HardwareColours(), o.period * o.every,
                              &error))
                return Fail(error);
        }
    }
    // Closed explicitly to report a failure the destructor would swallow. If no frame was taken,
    // close writes the black one.
    if (!o.gif.empty() && !gif.close(&error)) return Fail(error);

    if (!o.png.empty()) {
        // What the user sees: the frame as presented, through the palette.
        platform::PresentChangedWindows();
        const platform::Window* w = platform::FindWindowRecord(hwnd);
        const auto* shown = w ? backend.window(w->backendWindow) : nullptr;
        std::vector<std::uint32_t> frame;
        // The presented frame is used only if its size matches exactly, because WritePng reads
        // width x height pixels from it.
        if (shown && shown->width == o.width && shown->height == o.height &&
            shown->frame.size() == static_cast<std::size_t>(o.width) * o.height) {
            frame = shown->frame;
        } else {
            // Otherwise the picture is made from the window's 8-bit surface, each index looked up
            // in the current hardware colours.
            platform::Surface* s = ScreenOf(hwnd);
            if (!s) return Fail("the saver window went away");
            const std::uint32_t* colours = platform::HardwareColours();
            const std::vector<std::uint8_t>& pixels = s->pixels();
            frame.resize(pixels.size());
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = colours[pixels[i]];
        }
        if (!WritePng(o.png, o.width, o.height, frame.data(), &error)) return Fail(error);
    }
    // Read while the window still exists, since the palette handle comes from its state. Without a
    // state the handle is 0 and the file gets zeros.
    const SaverState* saver = SaverStateOf(hwnd);
    if (!o.palette.empty() &&
        !WritePalette(saver ? saver->PaletteEngine.paletteHandle : 0, o.palette, &error))
        return Fail(error);

    // Draining afterwards handles whatever the destruction has queued.
    DestroyWindow(hwnd);
    Drain();
    return 0;
}
