/*
 * Turns the command line, and environment values passed in by the caller, into what to draw and
 * where. The fixed option rows and the settings' own rows are merged once into a single list,
 * which both the parser and the help text walk, so a row added to either table reaches both. The
 * caller parses first, then chooses a target from the parsed options, then asks whether that
 * target goes on Wayland. Trouble is reported as one line in *error, and parsing and target choice
 * write their result only on success.
 */
#include "hack/hack_options.h"

#include "settings/settings_table.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Says what the parser does with a matched option. Settings is a marker only: Options() replaces
// its row by the settings' rows, so no Option ever carries it.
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
    Version,
    Settings, // where the settings' own options come (settings/settings_table.h)
};

// help may be null for Ignored and Settings rows alone, since HackUsage appends it to the line of
// every other kind. A non-null value makes the parser demand a value, a null one makes it refuse
// one.
struct OptionSpec {
    const char* name; // without dashes
    Kind kind;
    const char* value; // the value's name in --help, null for none
    const char* help;
};

// An option as the command line takes it: a row of kOptions, or one made
// from a setting's row.
struct Option {
    std::string name;
    Kind kind;
    const char* value;
    const char* help;
    const SettingSpec* setting; // a setting's option only
};

// The index is the effect code stored in the override: "fade" is 1, "random" is 4.
// ChoosePaletteMode numbers the effects the same way, so the order must not change.
constexpr const char* kEffectNames[] = {"ramp", "fade", "smooth", "coarse", "random"};

// Row order is the help's order. Names must stay unique across this table and SETTINGS, because
// FindOption stops at the first match.
constexpr OptionSpec kOptions[] = {
    {"window-id", Kind::WindowId, "ID", "draw into the window ID (decimal, or hex after 0x)"},
    {"root", Kind::Root, nullptr, "draw into the root window"},
    {"window", Kind::Window, nullptr, "draw into a window of its own (the default; undoes -root)"},
    {"display", Kind::Display, "HOST:N", "the X display to draw on"},
    // Not -background: the hosts pass that with a colour.
    {"wallpaper", Kind::Wallpaper, nullptr,
     "on Wayland, draw behind the windows (an animated wallpaper)"},
    {"settings", Kind::Settings, nullptr, nullptr},
    // What hosts and their users pass to every hack. The saver keeps its own
    // palette, speed (its timer) and visual (the window's), and shows no
    // frame rate, so these change nothing; they must not fail the run.
    {"mono", Kind::Ignored, nullptr, nullptr},
    {"install", Kind::Ignored, nullptr, nullptr},
    {"noinstall", Kind::Ignored, nullptr, nullptr},
    {"visual", Kind::Ignored, "X", nullptr},
    {"fps", Kind::Ignored, nullptr, nullptr},
    {"no-fps", Kind::Ignored, nullptr, nullptr},
    {"pair", Kind::Ignored, nullptr, nullptr},
    {"delay", Kind::Ignored, "N", nullptr},
    {"foreground", Kind::Ignored, "C", nullptr},
    {"fg", Kind::Ignored, "C", nullptr},
    {"background", Kind::Ignored, "C", nullptr},
    {"bg", Kind::Ignored, "C", nullptr},
    {"geometry", Kind::Ignored, "G", nullptr},
    {"name", Kind::Ignored, "N", nullptr},
    {"xrm", Kind::Ignored, "R", nullptr},
    {"synchronize", Kind::Ignored, nullptr, nullptr},
    {"sync", Kind::Ignored, nullptr, nullptr},
    {"help", Kind::Help, nullptr, "print this and exit"},
    {"version", Kind::Version, nullptr, "print the version and exit"},
};

// Every option in the order --help shows them.
const std::vector<Option>& Options() {
    // Built on the first call and kept for the life of the program, so the pointers FindOption
    // hands out stay valid.
    static const std::vector<Option> options = [] {
        std::vector<Option> all;
        for (const OptionSpec& o : kOptions) {
            if (o.kind != Kind::Settings) {
                all.push_back({o.name, o.kind, o.value, o.help, nullptr});
                continue;
            }
            // By reference: each Option keeps &s, which must point into the table and not at a
            // loop copy.
            for (const SettingSpec& s : SETTINGS) {
                if (!s.option) continue;
                switch (s.kind) {
                case SettingKind::Number:
                    all.push_back({s.option, Kind::Number, "N", s.help, &s});
                    break;
                case SettingKind::Effect:
                    all.push_back({s.option, Kind::Effect, "NAME", s.help, &s});
                    break;
                case SettingKind::Flag:
                    // A flag makes two options that write the same override: a setting whose
                    // option is "x" gives -x for 1 and -no-x for 0.
                    all.push_back({s.option, Kind::FlagOn, nullptr, s.help, &s});
                    all.push_back(
                        {std::string("no-") + s.option, Kind::FlagOff, nullptr, s.offHelp, &s});
                    break;
                }
            }
        }
        return all;
    }();
    return options;
}

// Exact and case-sensitive, with no abbreviations; the caller has already removed the dashes and
// any "=value". Null means unknown.
const Option* FindOption(const std::string& name) {
    for (const Option& o : Options())
        if (name == o.name) return &o;
    return nullptr;
}

// Compares without regard to case but lowers a only, so b must already be lower case, as
// kEffectNames is. The cast to unsigned char is needed because tolower is undefined for most
// negative values.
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
        // Stops growing once v passes 65535, so no number of digits overflows it: v is at most
        // 655359. Later digits are still checked, so "99999999x" fails while "99999999" gives
        // 65535. A negative number such as "-5" becomes 0.
        if (v <= 65535) v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    *value = negative ? 0 : static_cast<WORD>(v > 65535 ? 65535 : v);
    return true;
}

} // namespace

// Checks prefix, length and digits before the value, and writes *id only on success. "26" and
// "0x1A" both give 26; a bare "0x" is read as decimal and fails at the x.
bool ParseWindowId(const std::string& text, unsigned long* id) {
    std::size_t i = 0;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    // Eight hex or ten decimal digits are enough for 32 bits and keep v far from overflowing its
    // 64. Leading zeros count towards the limit.
    if (i == text.size() || text.size() - i > (base == 16 ? 8u : 10u)) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        // -1 marks a character that is no digit in this base; a to f become 10 to 15, so "0xff" is
        // 15 * 16 + 15 = 255.
        int d = std::isdigit(static_cast<unsigned char>(text[i]))
                    ? text[i] - '0'
                    : (base == 16 && std::isxdigit(static_cast<unsigned char>(text[i]))
                           ? std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10
                           : -1);
        if (d < 0) return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    // Ten decimal digits can still exceed 32 bits, as 4294967296 does. Zero is refused because
    // HackOptions::windowId uses it for not given.
    if (v == 0 || v > 0xFFFFFFFFull) return false;
    *id = static_cast<unsigned long>(v);
    return true;
}

// Works on a local copy, left to right, so a repeated option overwrites the earlier one: of -root
// and -window the last wins.
bool ParseHackOptions(int argc, const char* const* argv, HackOptions* options, std::string* error) {
    HackOptions o;
    bool help = false, version = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // A lone "-" and any word without a dash end here; "--" passes with an empty name and
        // fails as unknown.
        if (arg.size() < 2 || arg[0] != '-') {
            *error = "unexpected argument \"" + arg + "\" (see --help)";
            return false;
        }
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        std::optional<std::string> value;
        // Splits at the first '=', so the value may contain more of them: "--xrm=a=b" gives xrm
        // and "a=b". "-name=" gives an empty value, which still counts as given.
        if (std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (arg == "-h") name = "help";
        const Option* spec = FindOption(name);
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
                // Takes the next argument whatever it looks like, so a value may begin with a
                // dash, as in "-delay -5". Ignored options consume theirs too, or it would be read
                // as an option.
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
            o.overrides.*(spec->setting->override) = v;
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
            o.overrides.*(spec->setting->override) = code;
            break;
        }
        case Kind::FlagOn: o.overrides.*(spec->setting->override) = 1; break;
        case Kind::FlagOff: o.overrides.*(spec->setting->override) = 0; break;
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
        case Kind::Settings: break;
        }
    }
    // The whole line is checked first, so a host's bad line never passes
    // for good because --help came early in it.
    o.action = help ? HackOptions::Action::Help
                    : (version ? HackOptions::Action::Version : HackOptions::Action::Run);
    *options = o;
    return true;
}

// A malformed $XSCREENSAVER_WINDOW is an error even when -root is given, rather than a reason to
// fall through to it.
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

// A socket wins over -display and $WAYLAND_DISPLAY and suits Root as well as OwnWindow; the
// session case takes OwnWindow only. *error is written only when -wallpaper was given and the
// answer is false, which is how the caller tells a refusal from plain X11.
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
    for (const Option& o : Options()) {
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
        if (const SettingSpec* s = o.setting) {
            if (o.kind == Kind::Number) {
                line += ", " + std::to_string(s->minimum) + " to " + std::to_string(s->maximum);
                line += " (default " + std::to_string(s->defaultValue) + ")";
            } else if (o.kind == Kind::Effect) {
                line += std::string(" (default ") + kEffectNames[s->defaultValue] + ")";
            } else if ((o.kind == Kind::FlagOn) == (s->defaultValue != 0)) {
                // Marks one option of each pair: with default 0, -x compares true with false and
                // stays bare, while -no-x compares false with false and is marked.
                line += " (default)";
            }
        }
        out += line + "\n";
    }
    out += "\nAccepted as every XScreenSaver hack accepts them, without effect (the saver\n"
           "keeps its own palette, timer and the window's visual, and shows no frame rate):\n";
    std::string line = " ";
    std::size_t start = 0;
    while (start < ignored.size()) {
        std::size_t end = ignored.find(", ", start);
        // Keeps the comma with its item: in "-mono, -install" end is 5, so six characters are
        // taken and the next start is 7. The last item has no comma and takes the rest.
        std::string item = ignored.substr(start, end == std::string::npos ? end : end - start + 1);
        if (line.size() + 1 + item.size() > 79) {
            out += line + "\n";
            line = ' ';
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
