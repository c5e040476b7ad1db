// The program's dialog templates: controls in template order, positions and
// sizes in dialog units.
#pragma once

#include "platform/platform.h"

#include <cstddef>

struct DialogItemTemplate {
    INT16 id; // -1 for a control without id
    const char* className;
    const char* text;
    INT16 x, y, cx, cy;
    DWORD style; // besides WS_CHILD and WS_VISIBLE, which every item has
};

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

// Resource numbers of the templates.
constexpr UINT kChangePasswordTemplate = 2000;
constexpr UINT kPasswordPromptTemplate = 2001;
constexpr UINT kSetupTemplate = 2003;
constexpr UINT kWrongPasswordTemplate = 110;

// The template of a resource number, or null.
const DialogTemplate* FindDialogTemplate(UINT id);
// All templates, for tools that show them.
const DialogTemplate* const* AllDialogTemplates(std::size_t* count);
