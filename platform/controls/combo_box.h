// What the two windows of a drop-down combo box share: the box (an edit
// field and its button) and the list that drops below it.
#pragma once

#include "platform/core/window.h"

#include <string>
#include <vector>

namespace platform {

struct ComboData : WindowExtension {
    std::vector<std::string> entries;
    int current = -1;
    HWND edit = 0;
    HWND list = 0;         // while dropped
    int droppedHeight = 0; // the template's height: box and list together
    int visibleRows = 1;
    int top = 0; // first entry shown in the list
    bool buttonDown = false;
    bool settingEdit = false;
};

ComboData* ComboDataOf(HWND combo);
// The list's entry was picked (mouse: the list then closes).
void ComboListChoice(HWND combo, int index, bool close);

} // namespace platform
