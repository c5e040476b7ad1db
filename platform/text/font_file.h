// Which font files the dialogs are drawn from: DUD_FONT when it names a
// usable file, else what fontconfig matches for the dialogs' family.
#pragma once

#include <string>

namespace platform {

// The family the dialogs are laid out for: its metrics match those of the
// classic dialog font.
constexpr const char* kDialogFontFamily = "Liberation Sans";

struct FontFiles {
    std::string regular; // empty: no usable file, the built-in face draws
    std::string bold;    // empty: the regular face emboldened
    // One line for stderr when the result is not what was asked for (a
    // DUD_FONT that cannot be used, no font at all), naming what was tried;
    // empty when all is well.
    std::string notice;
};

// Looks the files up now, from DUD_FONT and the fontconfig configuration
// that the environment names. A file is usable when FreeType opens it as a
// scalable face.
FontFiles FindFontFiles();

// The files of the running program: looked up once, the notice written to
// stderr that once.
const FontFiles& DialogFontFiles();

} // namespace platform
