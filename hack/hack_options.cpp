#include "hack/hack_options.h"

#include "settings/saver_settings.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

enum class Kind {
    Number,
    Effect,
    FlagOn,
    FlagOff,
    WindowId,
    Root,
    Wallpaper,
    Window,
    Display,
    Ignored, // a host option that means nothing here
    Help,
    Version
};

using OverrideField = std::optional<WORD> SaverSettingsOverrideRecord::*;

struct OptionSpec {
    const char* name; // without dashes
    Kind kind;
    OverrideField field;                 // settings only
    INT16 SaverSettingsRecord::*setting; // for the range and default in --help
    const char* value;                   // the value's name in --help, null for none
    const char* help;
};

constexpr const char* kEffectNames[] = {"ramp", "fade", "smooth", "coarse", "random"};

constexpr OptionSpec kOptions[] = {
    {"window-id", Kind::WindowId, nullptr, nullptr, "ID",
     "draw into the window ID (decimal, or hex after 0x)"},
    {"root", Kind::Root, nullptr, nullptr, nullptr, "draw into the root window"},
    {"window", Kind::Window, nullptr, nullptr, nullptr,
     "draw into a window of its own (the default; undoes -root)"},
    {"display", Kind::Display, nullptr, nullptr, "HOST:N", "the X display to draw on"},
    // Not -background: the hosts pass that with a colour.
    {"wallpaper", Kind::Wallpaper, nullptr, nullptr, nullptr,
     "on Wayland, draw behind the windows (an animated wallpaper)"},
    {"beziers", Kind::Number, &SaverSettingsOverrideRecord::Beziers, &SaverSettingsRecord::Beziers,
     "N", "curve size"},
    {"symmetry", Kind::Number, &SaverSettingsOverrideRecord::Symetry, &SaverSettingsRecord::Symetry,
     "N", "copies of the curve about the centre"},
    {"trail-length", Kind::Number, &SaverSettingsOverrideRecord::TailLength,
     &SaverSettingsRecord::TailLength, "N", "trail length (at the top, nothing is erased)"},
    {"pen-width", Kind::Number, &SaverSettingsOverrideRecord::PenWidth,
     &SaverSettingsRecord::PenWidth, "N", "pen width in pixels"},
    {"palette-duration", Kind::Number, &SaverSettingsOverrideRecord::Tweak,
     &SaverSettingsRecord::Tweak, "N", "seconds each palette is shown"},
    {"effect", Kind::Effect, &SaverSettingsOverrideRecord::Effect, &SaverSettingsRecord::Effect,
     "NAME", "palette effect: ramp, fade, smooth, coarse or random"},
    {"shifted", Kind::FlagOn, &SaverSettingsOverrideRecord::Shifted, nullptr, nullptr,
     "each colour channel moves at its own speed"},
    {"no-shifted", Kind::FlagOff, &SaverSettingsOverrideRecord::Shifted, nullptr, nullptr,
     "all colour channels move alike"},
    // What hosts and their users pass to every hack. The saver keeps its own
    // palette, speed (its timer) and visual (the window's), and shows no
    // frame rate, so these change nothing; they must not fail the run.
    {"mono", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"install", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"noinstall", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"visual", Kind::Ignored, nullptr, nullptr, "X", nullptr},
    {"fps", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"no-fps", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"pair", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"delay", Kind::Ignored, nullptr, nullptr, "N", nullptr},
    {"foreground", Kind::Ignored, nullptr, nullptr, "C", nullptr},
    {"fg", Kind::Ignored, nullptr, nullptr, "C", nullptr},
    {"background", Kind::Ignored, nullptr, nullptr, "C", nullptr},
    {"bg", Kind::Ignored, nullptr, nullptr, "C", nullptr},
    {"geometry", Kind::Ignored, nullptr, nullptr, "G", nullptr},
    {"name", Kind::Ignored, nullptr, nullptr, "N", nullptr},
    {"xrm", Kind::Ignored, nullptr, nullptr, "R", nullptr},
    {"synchronize", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"sync", Kind::Ignored, nullptr, nullptr, nullptr, nullptr},
    {"help", Kind::Help, nullptr, nullptr, nullptr, "print this and exit"},
    {"version", Kind::Version, nullptr, nullptr, nullptr, "print the version and exit"},
};

const OptionSpec* FindOption(const std::string& name) {
    for (const OptionSpec& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

bool Lower(const std::string& a, const char* b) {
    std::string l;
    for (char c : a)
        l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l == b;
}

// A whole decimal number, optionally signed, kept within 0 to 65535 so
// that the saver's own clamp decides what a number outside the range means.
bool ParseSettingNumber(const std::string& text, WORD* value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        if (v <= 65535) v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    *value = negative ? 0 : static_cast<WORD>(v > 65535 ? 65535 : v);
    return true;
}

// A setting's range as the saver clamps it: the clamp of the smallest and of
// the largest stored value.
void RangeOf(INT16 SaverSettingsRecord::*setting, int* low, int* high) {
    SaverSettingsRecord lo{}, hi{};
    lo.*setting = 0;
    hi.*setting = static_cast<INT16>(0xFFFF);
    ClampSaverSettings(&lo);
    ClampSaverSettings(&hi);
    *low = lo.*setting;
    *high = hi.*setting;
}

int DefaultOf(INT16 SaverSettingsRecord::*setting) {
    SaverSettingsRecord d{kDefaultBeziers, kDefaultSymetry, kDefaultTailLength,  kDefaultPenWidth,
                          kDefaultTweak,   kDefaultEffect,  kDefaultPWProtected, kDefaultShifted};
    return d.*setting;
}

} // namespace

bool ParseWindowId(const std::string& text, unsigned long* id) {
    std::size_t i = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i == text.size() || text.size() - i > (base == 16 ? 8u : 10u)) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        int d = std::isdigit(static_cast<unsigned char>(text[i]))
                    ? text[i] - '0'
                    : (base == 16 && std::isxdigit(static_cast<unsigned char>(text[i]))
                           ? std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10
                           : -1);
        if (d < 0) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    if (v == 0 || v > 0xFFFFFFFFull) return false;
    *id = static_cast<unsigned long>(v);
    return true;
}

bool ParseHackOptions(int argc, const char* const* argv, HackOptions* options, std::string* error) {
    HackOptions o;
    bool help = false, version = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg.size() < 2 || arg[0] != '-') {
            *error = "unexpected argument \"" + arg + "\" (see --help)";
            return false;
        }
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        std::optional<std::string> value;
        if (std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (arg == "-h") name = "help";
        const OptionSpec* spec = FindOption(name);
        if (!spec) {
            *error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
        const std::string shown = arg.substr(0, arg.find('='));
        if (spec->value) {
            if (!value) {
                if (i + 1 >= argc) {
                    *error = shown + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
        } else if (value) {
            *error = shown + " takes no value";
            return false;
        }
        switch (spec->kind) {
        case Kind::Number: {
            WORD v = 0;
            if (!ParseSettingNumber(*value, &v)) {
                *error = shown + ": \"" + *value + "\" is not a whole number";
                return false;
            }
            o.overrides.*(spec->field) = v;
            break;
        }
        case Kind::Effect: {
            std::optional<WORD> code;
            for (WORD c = 0; c < 5; ++c)
                if (Lower(*value, kEffectNames[c])) code = c;
            if (!code) {
                *error = shown + ": \"" + *value +
                         "\" is not an effect (ramp, fade, smooth, coarse or random)";
                return false;
            }
            o.overrides.Effect = code;
            break;
        }
        case Kind::FlagOn: o.overrides.*(spec->field) = 1; break;
        case Kind::FlagOff: o.overrides.*(spec->field) = 0; break;
        case Kind::WindowId:
            if (!ParseWindowId(*value, &o.windowId)) {
                *error = shown + ": \"" + *value + "\" is not a window id";
                return false;
            }
            break;
        case Kind::Root: o.root = true; break;
        case Kind::Window: o.root = false; break;
        case Kind::Display:
            if (value->empty()) {
                *error = shown + " needs a display name";
                return false;
            }
            o.display = *value;
            break;
        case Kind::Ignored: break;
        case Kind::Wallpaper: o.wallpaper = true; break;
        case Kind::Help: help = true; break;
        case Kind::Version: version = true; break;
        }
    }
    // The whole line is checked first, so a host's bad line never passes
    // for good because --help came early in it.
    o.action = help ? HackOptions::Action::Help
                    : (version ? HackOptions::Action::Version : HackOptions::Action::Run);
    *options = o;
    return true;
}

bool ChooseHackTarget(const HackOptions& options, const char* xscreensaverWindow,
                      HackTarget* target, std::string* error) {
    HackTarget t;
    if (options.windowId != 0) {
        t.kind = HackTarget::Kind::GivenWindow;
        t.window = options.windowId;
    } else if (xscreensaverWindow && xscreensaverWindow[0]) {
        if (!ParseWindowId(xscreensaverWindow, &t.window)) {
            *error = std::string("XSCREENSAVER_WINDOW: \"") + xscreensaverWindow +
                     "\" is not a window id";
            return false;
        }
        t.kind = HackTarget::Kind::GivenWindow;
    } else if (options.root) {
        t.kind = HackTarget::Kind::Root;
    }
    *target = t;
    return true;
}

bool DrawsOnWayland(const HackOptions& options, const HackTarget& target,
                    const char* waylandDisplay, const char* waylandSocket, std::string* error) {
    const bool socket = waylandSocket && waylandSocket[0];
    const bool session = waylandDisplay && waylandDisplay[0];
    // A lock screen hands its guest a connected socket and nothing else.
    if (socket && target.kind != HackTarget::Kind::GivenWindow) return true;
    // -display asks for an X display by name.
    const bool x11Asked = !options.display.empty();
    if (target.kind == HackTarget::Kind::OwnWindow && session && !x11Asked) return true;
    if (options.wallpaper) {
        *error = target.kind == HackTarget::Kind::OwnWindow && !x11Asked
                     ? "-wallpaper needs a Wayland session (WAYLAND_DISPLAY is not set)"
                     : "-wallpaper draws on Wayland, not into an X window";
    }
    return false;
}

std::string HackUsage() {
    std::string out =
        "usage: dud-hack [options]\n"
        "Draws the Tolvar Beziers animation for a screen-saver host: into the window\n"
        "given by -window-id, else by $XSCREENSAVER_WINDOW, else into the root window\n"
        "with -root, else into a window of its own. On a Wayland session (or as a lock\n"
        "screen's guest on $WAYLAND_SOCKET) it covers every output instead, or only the\n"
        "output $SWAYLOCK_PLUGIN_OUTPUT_NAME names. Settings not given here come from\n"
        "control.ini, which is never written. No input, no password: the host owns\n"
        "locking.\n\n";
    std::string ignored;
    for (const OptionSpec& o : kOptions) {
        if (o.kind == Kind::Ignored) {
            ignored += std::string(ignored.empty() ? "" : ", ") + "-" + o.name;
            if (o.value) ignored += std::string(" ") + o.value;
            continue;
        }
        const bool longOnly = o.kind == Kind::Help || o.kind == Kind::Version;
        std::string left = std::string(longOnly ? "  --" : "  -") + o.name;
        if (o.kind == Kind::Help) left += ", -h";
        if (o.value) left += std::string(" ") + o.value;
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += ' ';
        std::string line = left + o.help;
        if (o.setting) {
            if (o.kind == Kind::Number) {
                int lo = 0, hi = 0;
                RangeOf(o.setting, &lo, &hi);
                line += ", " + std::to_string(lo) + " to " + std::to_string(hi);
                line += " (default " + std::to_string(DefaultOf(o.setting)) + ")";
            } else if (o.kind == Kind::Effect) {
                line += std::string(" (default ") + kEffectNames[DefaultOf(o.setting)] + ")";
            }
        }
        if (o.kind == Kind::FlagOn && kDefaultShifted) line += " (default)";
        if (o.kind == Kind::FlagOff && !kDefaultShifted) line += " (default)";
        out += line + "\n";
    }
    out += "\nAccepted as every XScreenSaver hack accepts them, without effect (the saver\n"
           "keeps its own palette, timer and the window's visual, and shows no frame rate):\n";
    std::string line = " ";
    std::size_t start = 0;
    while (start < ignored.size()) {
        std::size_t end = ignored.find(", ", start);
        std::string item = ignored.substr(start, end == std::string::npos ? end : end - start + 1);
        if (line.size() + 1 + item.size() > 79) {
            out += line + "\n";
            line = " ";
        }
        line += " " + item;
        start = end == std::string::npos ? ignored.size() : end + 2;
    }
    out += line + "\n";
    out += "\nEvery option may be written with one dash or two, and its value after '='.\n"
           "Exit codes: 0 when ended by SIGTERM, SIGINT or closing its own window; 1 when\n"
           "the window or the display went away; 2 for a bad command line; 69 when there\n"
           "is no display to draw on.\n";
    return out;
}
