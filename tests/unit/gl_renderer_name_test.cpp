/*
 * Feeds renderer names, each paired with the expected verdict, to one predicate that tells
 * software renderers from GPUs, then tries a null pointer by itself.
 */
#include "platform/backend/sdl/gl_renderer_name.h"

#include <gtest/gtest.h>

namespace {

struct RendererCase {
    const char* name;
    bool software;
};

// Names as drivers give them; the GPU ones that name LLVM must stay GPUs.
constexpr RendererCase kRenderers[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Software Rasterizer", true},
    {"Mesa X11 swrast", true},
    {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
    {"", false},
};

TEST(GlRendererName, SoftwareRasterisersAreToldFromGpus) {
    for (const RendererCase& c : kRenderers)
        EXPECT_EQ(platform::SoftwareRendererName(c.name), c.software) << c.name;
    // Null and empty differ: no name at all counts as software, while the table's empty string
    // does not.
    EXPECT_TRUE(platform::SoftwareRendererName(nullptr));
}

} // namespace
