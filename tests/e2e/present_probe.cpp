// dud-present-probe: shows four fixed 8-bit frames full screen through the
// desktop backend, so that a test can compare what reaches the screen with
// the colours the frames stand for, whichever way the backend presents.
//
//   dud-present-probe
//   dud-present-probe runs
//   dud-present-probe host WINDOW
//
// The first frame is presented whole; after each line on stdin the next is
// presented as changes to the one before:
//   2: new indices inside the rectangles A and the colours of the indices
//      only they use;
//   3: new indices inside the rectangles B, no colour moved; the rectangles
//      handed on cover A too, unchanged since frame 2 (rectangles may cover
//      more than the marked blocks), so a backend that puts an image which
//      missed frame 2's changes shows it;
//   4: only the colours of A's indices move (A marked), the rectangles cover
//      B too.
// Lines written: "shown N P", P being "gl" while an OpenGL context is current
// (the OpenGL path presented), "shm" when the window's frames went through
// the shared-memory images, and "other" else. The frames are the ones
// tests/e2e/test_present.py computes.
//
// With "runs", each line "N tight" or "N paced" on stdin presents the next
// N frames as changes, each new indices in two rectangles of a cycle: tight
// one after the other with no event handled between them, paced with 30 ms
// of events between frames; then "shown K P" (K the last frame's number).
// The palette stays that of the first frame. The frames are the ones
// tests/e2e/test_wayland_present.py computes.
//
// With "host WINDOW" the four frames go through dud-hack's backend into that
// window (an id as strtoul reads it), which takes the changes once its
// picture holds the frame before; P is "host".
#include "platform/backend/backend.h"
#include "platform/backend/sdl/sdl_present.h"
#include "platform/backend/table/choose_backend.h"
#include "platform/backend/x11host/x11_host_backend.h"

#include <SDL_video.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

bool g_host = false;

void Shown(int frame, SDL_Window* window) {
    const char* way = g_host                                                ? "host"
                      : SDL_GL_GetCurrentContext()                          ? "gl"
                      : SDL_GetWindowData(window, platform::kPresentWayKey) ? "shm"
                                                                            : "other";
    std::printf("shown %d %s\n", frame, way);
    std::fflush(stdout);
}

// The first frame uses indices 0-199, A's changes 200-255 only, and only
// those colours move (at frames 2 and 4): what lies outside the changes
// keeps its colour, as the backend may assume.
std::uint32_t Colour(int frame, int i) {
    const int step = frame >= 4 ? 2 : frame >= 2 ? 1 : 0;
    const int e = i < 200 ? i : (i + 17 * step) & 255;
    return static_cast<std::uint32_t>(((e * 37) & 255) << 16 | ((e * 91 + 5) & 255) << 8 |
                                      (255 - e));
}

using Rect = platform::FrameChanges::Rect;

// Whole blocks of 64 columns, marked in the row words too.
const Rect kA[] = {{0, 0, 64, 3}, {64, 17, 128, 40}, {0, 100, 64, 1}};
const Rect kB[] = {{192, 60, 64, 30}, {0, 150, 128, 20}};

bool In(const Rect* rects, int n, int x, int y) {
    for (int i = 0; i < n; ++i) {
        const Rect& r = rects[i];
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

std::uint8_t Index(int frame, int x, int y) {
    if (frame >= 3 && In(kB, 2, x, y)) return static_cast<std::uint8_t>((x * 5 + y * 3) % 200);
    if (frame >= 2 && In(kA, 3, x, y))
        return static_cast<std::uint8_t>(200 + (x * 3 + y * 11) % 56);
    return static_cast<std::uint8_t>((x * 7 + y * 13 + (x * y) % 5) % 200);
}

// The rectangles that frames 2, 3, ... of the runs change, frame n the
// ones at n - 2 and n + 1 of the cycle: in blocks of 64 columns but for the
// last, narrower block of a 331-wide screen, overlapping now and then.
const Rect kRunRects[] = {
    {0, 0, 64, 10},    {64, 5, 128, 20},   {192, 30, 139, 50}, {0, 60, 64, 127},
    {128, 100, 64, 1}, {64, 150, 256, 37}, {0, 0, 331, 3},
};
constexpr int kRunCycle = sizeof kRunRects / sizeof kRunRects[0];

std::uint8_t RunIndex(int frame, int x, int y) {
    return static_cast<std::uint8_t>((x * 3 + y * 11 + frame * 29) % 256);
}

// Frame `frame` (from 2) of the runs into pixels, and its changes against
// the one before, clipped to the screen.
void RunFrame(int frame, int w, int h, int pitch, std::vector<std::uint8_t>& pixels,
              std::vector<std::uint64_t>& rows, Rect (&rects)[2], platform::FrameChanges* changes) {
    rows.assign(static_cast<std::size_t>(h), 0);
    for (int k = 0; k < 2; ++k) {
        const Rect& r = kRunRects[(frame - 2 + 3 * k) % kRunCycle];
        const int x0 = std::min(r.x, w), x1 = std::min(r.x + r.width, w);
        const int y0 = std::min(r.y, h), y1 = std::min(r.y + r.height, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                pixels[static_cast<std::size_t>(y) * pitch + x] = RunIndex(frame, x, y);
                rows[static_cast<std::size_t>(y)] |= std::uint64_t{1} << ((x >> 6) & 63);
            }
        rects[k] = {x0, y0, x1 - x0, y1 - y0};
    }
    changes->rows = rows.data();
    changes->rects = rects;
    changes->rectCount = 2;
}

} // namespace

int main(int argc, char** argv) {
    const bool runs = argc > 1 && std::string(argv[1]) == "runs";
    g_host = argc > 2 && std::string(argv[1]) == "host";
    std::string error;
    if (g_host) {
        platform::X11HostSpec spec;
        spec.target = platform::X11HostSpec::Target::GivenWindow;
        spec.window = std::strtoul(argv[2], nullptr, 0);
        spec.programName = "dud-present-probe";
        bool noDisplay = false;
        auto host = platform::OpenX11HostBackend(spec, &error, &noDisplay);
        if (!host) {
            std::fprintf(stderr, "dud-present-probe: %s\n", error.c_str());
            return 1;
        }
        platform::InstallBackend(std::move(host));
    } else if (!platform::InstallDefaultBackend(&error)) {
        std::fprintf(stderr, "dud-present-probe: %s\n", error.c_str());
        return 1;
    }
    platform::Backend& backend = platform::CurrentBackend();
    const int w = backend.screenWidth(), h = backend.screenHeight();
    // Odd widths and a pitch wider than the frame, as the saver's own.
    const int pitch = w + 13;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * h, 0xEE);
    std::uint32_t colours[256];
    auto draw = [&](int frame) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<std::size_t>(y) * pitch + x] = Index(frame, x, y);
        for (int i = 0; i < 256; ++i)
            colours[i] = Colour(frame, i);
    };
    draw(1);

    platform::BackendWindowSpec spec;
    spec.fullscreen = true;
    spec.title = "dud-present-probe";
    const int window = backend.createWindow(spec);
    if (!window) {
        std::fprintf(stderr, "dud-present-probe: no window\n");
        return 1;
    }
    SDL_Window* sdlWindow = g_host ? nullptr : SDL_GetWindowFromID(static_cast<Uint32>(window));
    backend.showWindow(window, true);
    backend.present(window, pixels.data(), w, h, pitch, colours);
    Shown(1, sdlWindow);

    if (runs) {
        // Handles the events until the clock reaches until; false on Quit.
        auto handle = [&](std::uint32_t until) {
            for (;;) {
                platform::BackendEvent e;
                while (backend.pollEvent(&e)) {
                    if (e.type == platform::BackendEvent::Type::Quit) return false;
                    if (e.type == platform::BackendEvent::Type::Exposed ||
                        e.type == platform::BackendEvent::Type::WindowLost)
                        backend.present(window, pixels.data(), w, h, pitch, colours);
                }
                if (static_cast<std::int32_t>(until - backend.ticks()) <= 0) return true;
                backend.waitEvent(until, false);
            }
        };
        int frame = 1;
        std::vector<std::uint64_t> rows;
        Rect rects[2];
        platform::FrameChanges changes;
        for (;;) {
            if (!handle(backend.ticks() + 20)) return 0;
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (poll(&in, 1, 0) <= 0) continue;
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) return 0;
            int n = 0;
            char how[16] = "";
            if (std::sscanf(line, "%d %15s", &n, how) != 2) return 1;
            for (int k = 0; k < n; ++k) {
                if (k > 0 && std::string(how) == "paced" && !handle(backend.ticks() + 30)) return 0;
                RunFrame(++frame, w, h, pitch, pixels, rows, rects, &changes);
                backend.presentChanges(window, pixels.data(), w, h, pitch, colours, changes);
            }
            Shown(frame, sdlWindow);
        }
    }

    // Per frame: the rectangles whose blocks are marked, and those handed on.
    struct Step {
        const Rect* marked;
        int markedCount;
        std::vector<Rect> handed;
    };
    const Step steps[] = {
        {kA, 3, {std::begin(kA), std::end(kA)}},
        {kB, 2, {kB[0], kB[1], kA[0], kA[1], kA[2]}},
        {kA, 3, {kA[0], kA[1], kA[2], kB[0], kB[1]}},
    };
    int frame = 1;
    for (;;) {
        platform::BackendEvent e;
        while (backend.pollEvent(&e)) {
            if (e.type == platform::BackendEvent::Type::Quit) return 0;
            if (e.type == platform::BackendEvent::Type::Exposed ||
                e.type == platform::BackendEvent::Type::WindowLost)
                backend.present(window, pixels.data(), w, h, pitch, colours);
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (frame < 4 && poll(&in, 1, 20) > 0) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) return 0;
            const Step& step = steps[frame - 1];
            draw(++frame);
            std::vector<std::uint64_t> rows(static_cast<std::size_t>(h), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (In(step.marked, step.markedCount, x, y))
                        rows[static_cast<std::size_t>(y)] |= std::uint64_t{1} << ((x >> 6) & 63);
            platform::FrameChanges changes;
            changes.rows = rows.data();
            changes.rects = step.handed.data();
            changes.rectCount = static_cast<int>(step.handed.size());
            backend.presentChanges(window, pixels.data(), w, h, pitch, colours, changes);
            Shown(frame, sdlWindow);
        } else if (frame == 4) {
            backend.waitEvent(backend.ticks() + 50, false);
        }
    }
}
