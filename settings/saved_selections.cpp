#include "settings/saved_selections.h"

#include <cstring>

#include "frame/frame_run.h"
#include "settings/settings_table.h"
#include "settings/setup_controls.h"

namespace {

constexpr const char* BUILT_IN_SELECTIONS[6] = {
    "Default ..... [1,10,100,12,15,1,4]", "Flasher ..... [2,6,100,18,15,1,0]",
    "Narrow Way..... [2,5,15,1,15,1,3]",  "Sun Flower ..... [1,20,100,6,20,1,2]",
    "Pixel Dance ..... [2,7,1,1,20,1,2]", "Spastic Runner..... [1,8,100,100,15,1,4]",
};

void SelectionKey(char (&key)[16], int index) {
    wsprintf(key, "SAVED_%d", index);
}

LRESULT AddEntry(HWND list, const char* text) {
    return SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Copies entry index of the list into text; 0 when there is no such entry
// or when it would not fit.
bool ReadEntry(HWND list, INT16 index, char (&text)[SELECTION_TEXT_MAX + 1]) {
    LRESULT length = SendMessage(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0 || length > SELECTION_TEXT_MAX) return false;
    text[0] = '\0';
    LRESULT copied =
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    text[SELECTION_TEXT_MAX] = '\0';
    return copied != CB_ERR;
}

// A field tokenizer that behaves like the standard strtok on one text: it
// skips delimiters at the start of a field, ends the field at the next
// delimiter and answers null once the text is used up.
class Tokenizer {
  public:
    explicit Tokenizer(char* text) : next_(text) {}
    char* field(char delimiter) {
        if (next_ == nullptr) return nullptr;
        while (*next_ == delimiter)
            ++next_;
        if (*next_ == '\0') {
            next_ = nullptr;
            return nullptr;
        }
        char* start = next_;
        while (*next_ != '\0' && *next_ != delimiter)
            ++next_;
        if (*next_ == delimiter) *next_++ = '\0';
        return start;
    }

  private:
    char* next_;
};

// Decimal conversion of a field: blanks and tabs, an optional sign, then
// digits up to the first other character; no digits or no field give 0.
// The value is a 16-bit word and wraps like one, so overlong digit strings
// in a hand-edited file give some number, never an overflow.
WORD FieldValue(const char* field) {
    if (field == nullptr) return 0;
    while (*field == ' ' || *field == '\t')
        ++field;
    bool negative = false;
    if (*field == '+' || *field == '-') negative = *field++ == '-';
    WORD value = 0;
    while (*field >= '0' && *field <= '9')
        value = static_cast<WORD>(value * 10u + static_cast<unsigned>(*field++ - '0'));
    return negative ? static_cast<WORD>(0u - value) : value;
}

} // namespace

void AddBuiltInSelections(HWND list) {
    for (const char* text : BUILT_IN_SELECTIONS)
        AddEntry(list, text);
}

void LoadSelections(HWND list) {
    for (int n = 0; n < CB_MAXENTRIES; ++n) {
        char key[16];
        SelectionKey(key, n);
        char text[SELECTION_TEXT_MAX + 1];
        GetPrivateProfileString(CurrentRun().strings.saverSection, key, "", text, sizeof text,
                                CurrentRun().strings.iniFile);
        if (text[0] == '\0') {
            if (n == 0) AddBuiltInSelections(list);
            return;
        }
        if (AddEntry(list, text) < 0) return; // the list is full
    }
}

LRESULT ComposeSelection(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    if (SendMessage(list, CB_GETCOUNT, 0, 0) >= CB_MAXENTRIES) return CB_ERRSPACE;
    char values[64] = " ..... [";
    for (int n = 0; n < SELECTION_FIELDS; ++n) {
        char value[8];
        wsprintf(value, n + 1 < SELECTION_FIELDS ? "%d," : "%d]",
                 SettingInControls(dialog, SettingInSelectionAt(n)));
        std::strcat(values, value);
    }

    // The values always stay whole; it is the name that gives way.
    char text[SELECTION_TEXT_MAX + 1];
    int nameRoom = SELECTION_TEXT_MAX - static_cast<int>(std::strlen(values));
    GetWindowText(list, text, static_cast<INT16>(nameRoom + 1));
    text[nameRoom] = '\0';
    std::strcat(text, values);
    return AddEntry(list, text);
}

LRESULT DeleteSelection(HWND dialog, char (&removed)[SELECTION_TEXT_MAX + 1]) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    removed[0] = '\0';
    char text[SELECTION_TEXT_MAX + 1];
    text[0] = '\0';
    GetWindowText(list, text, sizeof text);
    // An empty field would match every entry; a stray click must not
    // throw away the first selection.
    if (text[0] == '\0') return CB_ERR;
    LRESULT found =
        SendMessage(list, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (found < 0 || !ReadEntry(list, static_cast<INT16>(found), removed)) return CB_ERR;
    SendMessage(list, CB_DELETESTRING, static_cast<WPARAM>(found), 0);
    return found;
}

bool RewriteSelections(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    LRESULT count = SendMessage(list, CB_GETCOUNT, 0, 0);
    if (count < 0) count = 0;
    if (count > CB_MAXENTRIES) count = CB_MAXENTRIES;
    // One replace of the file for the whole list: a crash in the middle
    // leaves the old list or the new one, never a part of it.
    if (!BeginProfileTransaction(CurrentRun().strings.iniFile)) return false;
    for (int n = 0; n <= count; ++n) {
        char key[16];
        SelectionKey(key, n);
        WritePrivateProfileString(CurrentRun().strings.saverSection, key, nullptr,
                                  CurrentRun().strings.iniFile);
    }
    for (int i = 0; i < count; ++i) {
        char text[SELECTION_TEXT_MAX + 1];
        if (!ReadEntry(list, static_cast<INT16>(i), text)) continue;
        char key[16];
        SelectionKey(key, i);
        WritePrivateProfileString(CurrentRun().strings.saverSection, key, text,
                                  CurrentRun().strings.iniFile);
    }
    return CommitProfileTransaction() != FALSE;
}

void ApplySelection(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    LRESULT current = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (current < 0) return;
    char text[SELECTION_TEXT_MAX + 1];
    if (!ReadEntry(list, static_cast<INT16>(current), text)) return;

    Tokenizer tokens(text);
    tokens.field('['); // the name
    for (int n = 0; n < SELECTION_FIELDS; ++n) {
        // Any nonzero value checks a box, so that OK saves it as 1.
        const WORD value = FieldValue(tokens.field(n + 1 < SELECTION_FIELDS ? ',' : ']'));
        ShowSettingInControls(dialog, SettingInSelectionAt(n), value);
    }
}
