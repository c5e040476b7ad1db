// Telling a software rasteriser from a GPU by the name OpenGL gives its
// renderer (GL_RENDERER).
#pragma once

namespace platform {

// True for the rasterisers that run on the CPU (Mesa's llvmpipe, softpipe
// and swrast, and others calling themselves software), and for no name.
bool SoftwareRendererName(const char* renderer);

} // namespace platform
