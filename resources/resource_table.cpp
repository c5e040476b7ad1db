// The program's resource table, gathered from its parts.
#include "resources/resource_table.h"

#include "resources/dialog_templates.h"
#include "resources/icons.h"
#include "resources/string_table.h"

const ResourceTable& ProgramResources() {
    // Built once, at the first call, and shared by later ones. It takes addresses and counts
    // rather than the rows themselves, so the three tables must live as long as the program does.
    static const ResourceTable table = [] {
        std::span<const DialogTemplate> dialogs = ProgramDialogTemplates();
        std::span<const StringResource> strings = ProgramStrings();
        std::span<const IconResource> icons = ProgramIcons();
        return ResourceTable{dialogs.data(), dialogs.size(), strings.data(),
                             strings.size(), icons.data(),   icons.size()};
    }();
    return table;
}
