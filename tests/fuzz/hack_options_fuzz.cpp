// Fuzz target: dud-hack's command line, which any host or user may give.
// The input is the arguments, one per line (at most 64). The oracle: the
// parse answers the same twice; a refusal says why in one line; an accepted
// window id reads back from its decimal form and is where the animation
// goes; and --help or --version after any accepted line is taken as such.
#include "hack/hack_options.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "hack options oracle failed: %s\n", what);
        std::abort();
    }
}

struct Parsed {
    bool ok;
    HackOptions options;
    std::string error;
};

Parsed Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    Parsed p;
    p.ok = ParseHackOptions(static_cast<int>(args.size()), argv.data(), &p.options, &p.error);
    return p;
}

bool Same(const SaverSettingsOverrideRecord& a, const SaverSettingsOverrideRecord& b) {
    return a.Beziers == b.Beziers && a.Symetry == b.Symetry && a.TailLength == b.TailLength &&
           a.PenWidth == b.PenWidth && a.Tweak == b.Tweak && a.Effect == b.Effect &&
           a.Shifted == b.Shifted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') {
            args.push_back(current);
            current.clear();
        } else if (c != '\0') { // an argument cannot hold a zero byte
            current += c;
        }
    }
    if (!current.empty() && args.size() < 64) args.push_back(current);

    const Parsed first = Parse(args);
    const Parsed again = Parse(args);
    Check(first.ok == again.ok && first.error == again.error, "the same line parses alike");
    if (!first.ok) {
        Check(!first.error.empty(), "a refusal says why");
        Check(first.error.find('\n') == std::string::npos, "in one line");
        return 0;
    }
    const HackOptions& o = first.options;
    Check(o.windowId == again.options.windowId && o.root == again.options.root &&
              o.display == again.options.display && Same(o.overrides, again.options.overrides),
          "the same line gives the same options");
    if (o.windowId != 0) {
        unsigned long back = 0;
        Check(ParseWindowId(std::to_string(o.windowId), &back) && back == o.windowId,
              "an accepted window id reads back");
        HackTarget target;
        std::string error;
        Check(ChooseHackTarget(o, nullptr, &target, &error), "a given window is a target");
        Check(target.kind == HackTarget::Kind::GivenWindow && target.window == o.windowId,
              "the given window is where the animation goes");
    }
    if (o.action == HackOptions::Action::Run) {
        for (const char* ask : {"--help", "--version"}) {
            std::vector<std::string> more = args;
            more.push_back(ask);
            const Parsed asked = Parse(more);
            Check(asked.ok, "an accepted line stays accepted with a question after it");
            Check(asked.options.action != HackOptions::Action::Run, "the question is answered");
        }
    }
    return 0;
}
