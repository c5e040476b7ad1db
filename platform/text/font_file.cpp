// Finding the dialog font's files through fontconfig.
#include "platform/text/font_file.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {
namespace {

bool Usable(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(lib, path.c_str(), 0, &face) == 0 && FT_IS_SCALABLE(face);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

struct Match {
    std::string file;
    int weight = FC_WEIGHT_REGULAR;
};

// fontconfig's best face of the family in that weight: another family when
// the system has none of this one, nothing when it has no fonts at all.
Match FontconfigMatch(FcConfig* config, bool bold) {
    Match m;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return m;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDialogFontFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file)
            m.file = reinterpret_cast<const char*>(file);
        int weight = 0;
        if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch) m.weight = weight;
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return m;
}

} // namespace

FontFiles FindFontFiles() {
    FontFiles files;
    std::string tried;
    const char* env = std::getenv("DUD_FONT");
    if (env && *env) {
        // A named file stands for both weights; bold is drawn from it.
        if (Usable(env)) {
            files.regular = env;
            return files;
        }
        tried = std::string("DUD_FONT=") + env + " (not a usable font file), ";
    }
    // A configuration of our own, so that the environment in force now
    // (FONTCONFIG_FILE and the like) is the one that counts.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config) {
        Match regular = FontconfigMatch(config, false);
        if (Usable(regular.file)) {
            files.regular = regular.file;
            Match bold = FontconfigMatch(config, true);
            if (bold.weight >= FC_WEIGHT_DEMIBOLD && bold.file != regular.file && Usable(bold.file))
                files.bold = bold.file;
        }
        FcConfigDestroy(config);
    }
    tried += std::string("fontconfig \"") + kDialogFontFamily + "\"";
    if (files.regular.empty())
        files.notice = "dud: no usable font for the dialogs (tried " + tried +
                       "); drawing them in the built-in face";
    else if (!tried.empty() && env && *env)
        files.notice = "dud: DUD_FONT=" + std::string(env) +
                       " is not a usable font file; the dialogs use " + files.regular;
    return files;
}

const FontFiles& DialogFontFiles() {
    static const FontFiles files = [] {
        FontFiles f = FindFontFiles();
        if (!f.notice.empty()) std::fprintf(stderr, "%s\n", f.notice.c_str());
        return f;
    }();
    return files;
}

} // namespace platform
