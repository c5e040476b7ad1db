// Named sets of the seven curve and palette settings, kept in the setup
// dialog's list and stored as SAVED_0, SAVED_1, ... in the saver's section.
//
// A selection is one text of at most 255 characters: a name, " ..... [",
// Beziers, Symetry, TailLength, PenWidth, Tweak, Shifted and Effect in
// decimal separated by ",", and "]" (the order of settings/settings_table.h).
#pragma once

#include "platform/platform.h"

// The longest selection text; the buffers that hold one are a byte longer.
constexpr int SELECTION_TEXT_MAX = 255;

// Fills the list from SAVED_0 up to the first missing or empty key, or
// until the list is full (CB_MAXENTRIES); with no SAVED_0 the list gets the
// built-in selections. Writes nothing.
void LoadSelections(HWND list);
// Adds the six built-in selections to the list.
void AddBuiltInSelections(HWND list);
// Adds a selection named by the list's edit text, with the values of the
// dialog's scroll bars and buttons. A name too long for the text is cut.
// Answers the new entry's index, or CB_ERRSPACE when the list is full and
// nothing was added.
LRESULT ComposeSelection(HWND dialog);
// Removes the first entry that begins with the list's edit text, compared
// without regard to case, and answers its index with its text in removed;
// CB_ERR when nothing was removed. An empty edit text removes nothing.
LRESULT DeleteSelection(HWND dialog, char (&removed)[SELECTION_TEXT_MAX + 1]);
// Stores the list as SAVED_0 ... SAVED_(n-1) and deletes SAVED_n, as one
// replace of the file. False when the file was not written.
bool RewriteSelections(HWND dialog);
// Puts the values of the list's current entry into the dialog's controls;
// with no current entry nothing changes.
void ApplySelection(HWND dialog);
