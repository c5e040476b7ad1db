// The program's resources as the platform reads them: dialog templates,
// string resources and icons. The program registers its table once at start;
// DialogBox, LoadString and LoadIcon look their resource numbers up in it.
#pragma once

#include "platform/api/types.h"

#include <cstddef>

struct DialogItemTemplate {
    INT16 id; // -1 for a control without id
    const char* className;
    const char* text;
    INT16 x, y, cx, cy;
    DWORD style; // besides WS_CHILD and WS_VISIBLE, which every item has
};

// Controls in template order, positions and sizes in dialog units.
struct DialogTemplate {
    UINT id;
    DWORD style;
    INT16 x, y, cx, cy;
    const char* caption;
    const char* fontName;
    INT16 pointSize;
    const DialogItemTemplate* items;
    std::size_t itemCount;
};

struct StringResource {
    UINT id;
    const char* text;
};

// An icon is a pixel map of 32 rows of 32 characters, one a pixel, in the
// static colours: '.' transparent, 'K' and 'k' black, 'W' white, 'R' red,
// 'Y' yellow, 'B' blue, 'b' dark blue, 'g' dark grey, 'G' light grey,
// 'M' magenta, 'C' cyan.
constexpr int ICON_SIZE = 32;
struct IconResource {
    UINT id;
    const char* const* rows;
};

struct ResourceTable {
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
    const IconResource* icons;
    std::size_t iconCount;
};

// The table must live as long as the process; registering again replaces
// the table.
void RegisterResources(const ResourceTable& table);
// The registered template of a resource number, or null.
const DialogTemplate* FindDialogTemplate(UINT id);
