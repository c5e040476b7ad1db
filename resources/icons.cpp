// The program's own icon.
#include "resources/icons.h"

#include <iterator>

namespace {

// One string for each row, top row first, and one letter for each pixel. Case matters: K draws the
// border and k the field inside it. Keep every row at 32 letters. A row beyond ICON_SIZE does not
// compile, but a missing one would leave a null pointer at the end.
constexpr const char* kProgram[ICON_SIZE] = {
    "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK", "KkkkkkkkkkkkkkkkkkkkkkkkkCkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkCkkkkkK", "KkkkMMMMMMMMMMkkkkkkkkkkkCkkkkkK",
    "KkkkMkkkkkkkkMkkkkkkkkkkkCkkkkkK", "KkkkkkkkkkkkkMkkkkkkkkkkkCkkkkkK",
    "KkkkkkkkkkkkkMkkkkkkkkkkkCkkkkkK", "KkkkkkkkkkkkMMkkkkkkkkkkkCkkkkkK",
    "KkkkkkkkkkkkMkkkkkkkkkkkkCkkkkkK", "KkkkkkkkkkkMMkkCCCCCkkkkkCkkkkkK",
    "KkkkkkkkkkkMkkkCkkkCCCkkkCkkkkkK", "KkkkkkkkkkkMkkkCkkkkkCCCCCkkkkkK",
    "KkkkkkkkkkkMkkkCkkkkkkkkkkkkkkkK", "KkkkkkkkkkkMMMMGYYYYkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkGkkkYkkkkkkkkkkkK", "KkkkkGGGGGkkkkkGkkkYkkkkkkkkkkkK",
    "KkkkkGkkkGGGkkkGkkkYkkkkkkkkkkkK", "KkkkkGkkkkkGGGGGkkYYkkkkkkkkkkkK",
    "KkkkkGkkkkkkkkkkkkYkkkkkkkkkkkkK", "KkkkkGkkkkkkkkkkkYYkkkkkkkkkkkkK",
    "KkkkkGkkkkkkkkkkkYkkkkkkkkkkkkkK", "KkkkkGkkkkkkkkkkkYkkkkkkkkkkkkkK",
    "KkkkkGkkkkkkkkkkkYkkkkkkkkkkkkkK", "KkkkkGkkkkkkkkkkkYYYYYYYYYYYkkkK",
    "KkkkkGkkkkkkkkkkkkkkkkkkkkkkkkkK", "KkkkkkGkkkkkkkkkkkkkkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK", "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK",
    "KkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkK", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
};

// The id ties the picture to LoadIcon, which CreateSaverWindow calls with IDI_PROGRAM for its
// window class.
constexpr IconResource kIcons[] = {{IDI_PROGRAM, kProgram}};

} // namespace

// Refers to static storage, so callers may keep the address.
std::span<const IconResource> ProgramIcons() {
    return kIcons;
}
