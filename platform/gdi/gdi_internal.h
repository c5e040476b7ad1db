// What the GDI files share among themselves and nothing outside them uses.
#pragma once

#include "platform/gdi/objects.h"

namespace platform {

// The context's clip as pixels of its surface.
inline PixelClip ClipOf(const DeviceContext& dc) {
    return dc.pixelClip;
}
// True when some live device context has the object selected.
bool SelectedInAnyContext(HGDIOBJ object);

} // namespace platform
