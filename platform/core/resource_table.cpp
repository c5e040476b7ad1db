// The registered resource table and the look-ups of templates and strings.
#include "platform/core/resource_table.h"

#include "platform/api/functions.h"

#include <cstring>

namespace {
// The program's resources are part of its image: one table per process,
// outliving every window and test.
ResourceTable g_resources{};
} // namespace

namespace platform {

const ResourceTable& RegisteredResources() {
    return g_resources;
}

} // namespace platform

void RegisterResources(const ResourceTable& table) {
    g_resources = table;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
    for (std::size_t i = 0; i < g_resources.dialogCount; ++i)
        if (g_resources.dialogs[i].id == id) return &g_resources.dialogs[i];
    return nullptr;
}

INT16 LoadString(HINSTANCE, UINT id, LPSTR buffer, INT16 capacity) {
    if (!buffer || capacity <= 0) return 0;
    const char* text = nullptr;
    for (std::size_t i = 0; i < g_resources.stringCount && !text; ++i)
        if (g_resources.strings[i].id == id) text = g_resources.strings[i].text;
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(capacity - 1)) n = static_cast<std::size_t>(capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<INT16>(n);
}
