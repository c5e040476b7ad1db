// The monitors from the X server's RandR extension, read live on the
// desktop connection: the video library's list of displays is made once and
// misses a monitor enabled shortly before the program started, and virtual
// monitors altogether.
#include "platform/backend/sdl/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace platform {

bool X11Desktop::monitors(std::vector<X11Monitor>* out) {
    if (!open()) return false;
    if (randrEvents_ < 0) {
        int error = 0, major = 0, minor = 0;
        // Monitors came with RandR 1.5.
        if (!XRRQueryExtension(display_, &randrEvents_, &error) ||
            !XRRQueryVersion(display_, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
            randrEvents_ = -1;
            return false;
        }
        XRRSelectInput(display_, root_,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
    }
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(display_, root_, True, &count);
    if (!list) return false;
    out->clear();
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = list[i];
        if (m.width <= 0 || m.height <= 0) continue;
        X11Monitor monitor;
        if (char* name = m.name ? XGetAtomName(display_, m.name) : nullptr) {
            monitor.name = name;
            XFree(name);
        }
        monitor.x = m.x;
        monitor.y = m.y;
        monitor.width = m.width;
        monitor.height = m.height;
        monitor.primary = m.primary != 0;
        out->push_back(monitor);
    }
    XRRFreeMonitors(list);
    return !out->empty();
}

bool X11Desktop::monitorsChanged() {
    if (!display_ || randrEvents_ < 0) return false;
    bool changed = false;
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == randrEvents_ + RRScreenChangeNotify || e.type == randrEvents_ + RRNotify) {
            XRRUpdateConfiguration(&e);
            changed = true;
        }
    }
    return changed;
}

} // namespace platform
