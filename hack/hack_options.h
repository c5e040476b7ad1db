// dud-hack's command line: where to draw, and which settings replace the
// file's for this run. Parsed from a table of options; nothing here touches
// the display or the settings file.
#pragma once

#include "settings/settings_overrides.h"

#include <string>

struct HackOptions {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    unsigned long windowId = 0; // -window-id; 0 when not given
    bool root = false;          // -root (-window undoes it)
    std::string display;        // -display; empty when not given
    bool wallpaper = false;     // -wallpaper
    SaverSettingsOverrideRecord overrides;
};

// Parses the arguments after the program name. Both "-name" and "--name",
// with the value as the next argument or after "=". A number given to a
// setting is kept within 0 to 65535; the saver then clamps it as it clamps
// the file's values. On an unknown option or a bad value answers false with
// one line naming it in *error. The options that every XScreenSaver hack
// takes are accepted too: -window and -display with their meaning, the
// others (colours, visuals, frame rate, delay) without effect.
bool ParseHackOptions(int argc, const char* const* argv, HackOptions* options, std::string* error);

// Where the animation goes; the first that applies wins: -window-id, else
// $XSCREENSAVER_WINDOW (xscreensaverWindow, null or empty when unset), else
// -root, else a window of the program's own.
struct HackTarget {
    enum class Kind { OwnWindow, GivenWindow, Root };
    Kind kind = Kind::OwnWindow;
    unsigned long window = 0; // GivenWindow only
};
bool ChooseHackTarget(const HackOptions& options, const char* xscreensaverWindow,
                      HackTarget* target, std::string* error);

// Whether the animation goes on Wayland layer surfaces, one per output,
// rather than into an X window: as a lock screen's guest (a connected
// waylandSocket) unless a window is given, or on a Wayland session
// (waylandDisplay) when no X window or display is given or asked for. False, with one
// line in *error, when -wallpaper cannot be honoured; false and no error
// for X11.
bool DrawsOnWayland(const HackOptions& options, const HackTarget& target,
                    const char* waylandDisplay, const char* waylandSocket, std::string* error);

// A window id as hosts write it: decimal, or hexadecimal after 0x; nonzero
// and within 32 bits.
bool ParseWindowId(const std::string& text, unsigned long* id);

// What --help prints: every option with its range and default.
std::string HackUsage();
