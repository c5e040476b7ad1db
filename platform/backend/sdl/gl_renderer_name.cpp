#include "platform/backend/sdl/gl_renderer_name.h"

#include <cstring>
#include <initializer_list>

namespace platform {

bool SoftwareRendererName(const char* renderer) {
    if (!renderer) return true;
    // Whole names only: GPU drivers name the LLVM they compile shaders with.
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software", "software"})
        if (std::strstr(renderer, word)) return true;
    return false;
}

} // namespace platform
