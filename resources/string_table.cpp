// The program's string resources.
#include "resources/string_table.h"

#include <cstring>

namespace {
struct Entry {
    UINT id;
    const char* text;
};
constexpr Entry kStrings[] = {
    {1, "Tolvar Beziers"},
    {1000, "PWProtected"},
    {1001, "control.ini"},
    {1002, "ScreenSaver"},
    {1003, "Password"},
    {1004, "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {1005, "Change Password"},
    {1006, "The value for Old Password is not correct.\n\nCheck your screen-saver password, and "
           "then try again."},
    {1007, "ScreenSaver.Bez"},
    {1008, "Not enough memory to start Help.\n\nQuit one or more applications to increase "
           "available memory, and then try again."},
    {1009, "control.hlp"},
};
} // namespace

const char* FindStringResource(UINT id) {
    for (const Entry& e : kStrings)
        if (e.id == id) return e.text;
    return nullptr;
}

INT16 LoadString(HINSTANCE, UINT id, LPSTR buffer, INT16 capacity) {
    if (!buffer || capacity <= 0) return 0;
    const char* text = FindStringResource(id);
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(capacity - 1)) n = static_cast<std::size_t>(capacity - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<INT16>(n);
}
