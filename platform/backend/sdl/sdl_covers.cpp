// Making, showing, hiding and painting the cover windows.
#include "platform/backend/sdl/sdl_covers.h"
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

// Keeps one borderless black window per secondary display, made hidden and then shown or hidden as
// a group through the shared list windows_. Index 0, the primary display, is skipped, so with
// three displays covers go on 1 and 2. Calling this again without destroy() first would add a
// second set.
void Covers::create() {
    int displays = SDL_GetNumVideoDisplays();
    for (int i = 1; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        SDL_Window* cover = SDL_CreateWindow("", r.x, r.y, r.w, r.h,
                                             SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                                 SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                                 SDL_WINDOW_SKIP_TASKBAR);
        if (cover) windows_.push_back(cover);
    }
}

void Covers::destroy() {
    for (SDL_Window* cover : windows_) {
        // The native step needs a live window, so it comes before the destroy.
        BeforeHidingNative(cover);
        SDL_DestroyWindow(cover);
    }
    windows_.clear();
}

void Covers::show() {
    for (SDL_Window* cover : windows_) {
        SDL_ShowWindow(cover);
        // Painted on each show, after the window is up, rather than relying on earlier contents.
        PaintBlack(cover);
    }
}

void Covers::hide() {
    for (SDL_Window* cover : windows_) {
        BeforeHidingNative(cover);
        SDL_HideWindow(cover);
    }
}

bool Covers::contains(SDL_Window* w) const {
    return std::find(windows_.begin(), windows_.end(), w) != windows_.end();
}

void Covers::PaintBlack(SDL_Window* w) {
    if (SDL_Surface* s = SDL_GetWindowSurface(w)) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        SDL_UpdateWindowSurface(w);
    }
}

} // namespace platform
