// dud-present-probe: shows two fixed 8-bit frames full screen through the
// desktop backend, so that a test can compare what reaches the screen with
// the colours the frames stand for, whichever way the backend presents.
//
//   dud-present-probe
//
// The first frame is presented whole. After a line on stdin the second is
// presented as changes to the first: new indices inside a few rectangles
// and the colours of the indices only they use. Lines written: "shown 1 P",
// "shown 2 P", P being "gl" while an OpenGL context is current (the OpenGL
// path presented) and "other" when none is. The frames are the ones tests/e2e/test_present.py
// computes.
#include "platform/backend/backend.h"
#include "platform/backend/table/choose_backend.h"

#include <SDL_video.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Shown(int frame) {
    std::printf("shown %d %s\n", frame, SDL_GL_GetCurrentContext() ? "gl" : "other");
    std::fflush(stdout);
}

// The first frame uses indices 0-199, the second's changes 200-255 only, and
// only those colours change: what lies outside the changes keeps its colour,
// as the backend may assume.
std::uint32_t Colour(int step, int i) {
    const int e = i < 200 ? i : (i + 17 * step) & 255;
    return static_cast<std::uint32_t>(((e * 37) & 255) << 16 | ((e * 91 + 5) & 255) << 8 |
                                      (255 - e));
}

std::uint8_t Index(int step, int x, int y) {
    return static_cast<std::uint8_t>(step == 0 ? (x * 7 + y * 13 + (x * y) % 5) % 200
                                               : 200 + (x * 3 + y * 11) % 56);
}

// The second frame's rectangles, whole blocks of 64 columns, marked in the
// row words too.
const platform::FrameChanges::Rect kChanged[] = {{0, 0, 64, 3}, {64, 17, 128, 40}, {0, 100, 64, 1}};

bool Inside(int x, int y) {
    for (const auto& r : kChanged)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

} // namespace

int main() {
    std::string error;
    if (!platform::InstallDefaultBackend(&error)) {
        std::fprintf(stderr, "dud-present-probe: %s\n", error.c_str());
        return 1;
    }
    platform::Backend& backend = platform::CurrentBackend();
    const int w = backend.screenWidth(), h = backend.screenHeight();
    // Odd widths and a pitch wider than the frame, as the saver's own.
    const int pitch = w + 13;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * h, 0xEE);
    std::uint32_t colours[256];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * pitch + x] = Index(0, x, y);
    for (int i = 0; i < 256; ++i)
        colours[i] = Colour(0, i);

    platform::BackendWindowSpec spec;
    spec.fullscreen = true;
    spec.title = "dud-present-probe";
    const int window = backend.createWindow(spec);
    if (!window) {
        std::fprintf(stderr, "dud-present-probe: no window\n");
        return 1;
    }
    backend.showWindow(window, true);
    backend.present(window, pixels.data(), w, h, pitch, colours);
    Shown(1);

    int step = 0;
    for (;;) {
        platform::BackendEvent e;
        while (backend.pollEvent(&e)) {
            if (e.type == platform::BackendEvent::Type::Quit) return 0;
            if (e.type == platform::BackendEvent::Type::Exposed ||
                e.type == platform::BackendEvent::Type::WindowLost)
                backend.present(window, pixels.data(), w, h, pitch, colours);
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (step == 0 && poll(&in, 1, 20) > 0) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) return 0;
            step = 1;
            std::vector<std::uint64_t> rows(static_cast<std::size_t>(h), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (Inside(x, y)) {
                        pixels[static_cast<std::size_t>(y) * pitch + x] = Index(1, x, y);
                        rows[static_cast<std::size_t>(y)] |= std::uint64_t{1} << ((x >> 6) & 63);
                    }
            for (int i = 0; i < 256; ++i)
                colours[i] = Colour(1, i);
            platform::FrameChanges changes;
            changes.rows = rows.data();
            changes.rects = kChanged;
            changes.rectCount = 3;
            backend.presentChanges(window, pixels.data(), w, h, pitch, colours, changes);
            Shown(2);
        } else if (step == 1) {
            backend.waitEvent(backend.ticks() + 50, false);
        }
    }
}
