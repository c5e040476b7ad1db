// Profile files: what reads back from hand-edited and foreign files, and the
// exact bytes a write leaves behind, including when the write fails or the
// process dies in the middle of it.
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Keeps one environment variable as it was for the life of the object.
class SavedEnv {
  public:
    // Copies the text at once, since a later setenv may overwrite or free the storage getenv
    // points into. An unset variable leaves had_ false, which keeps it apart from one set to the
    // empty string.
    explicit SavedEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v, had_ = true;
    }
    // Unsets what was unset before. Putting back an empty string instead would leave a variable
    // that getenv finds.
    ~SavedEnv() {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Borrowed, so the name must outlive the object; the tests here pass string literals.
    const char* name_;
    std::string value_;
    bool had_ = false;
};

// Binary mode hands over carriage returns and zero bytes as they are. A file that cannot be opened
// gives an empty string, the same as an empty file, so tests that must tell the two apart also
// look at the directory or at stat.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rewrites the file in place, so an existing one keeps its mode, and a symbolic link is followed.
// The stream is closed on return, so the next profile call or a forked child sees the full
// contents.
void WriteBytes(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// What a directory holds besides the lock file that writes take beside the
// settings file.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
    // The names come in whatever order readdir gives them, which is why callers compare the count.
    // A directory that cannot be opened gives an empty list, and a check for one entry fails on
    // that too.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != ".." &&
                std::string(e->d_name) != ".control.ini.lock")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class ProfileTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    ProfileTest() : TempWindir("dud-profile") {}
    void TearDown() override {
        // TearDown runs even after an ASSERT has left the test body early, so a fault or a hook
        // set there cannot reach the writes of the next test.
        platform::SetProfileFault(platform::ProfileFault::None);
        platform::SetProfileStageHook(nullptr);
    }
    // Reads a string and checks that the returned count is the length without its terminating
    // zero. The capacity must be at least 1: with 0 nothing ends the string in the buffer, so that
    // case is tested apart with a single byte.
    std::string Get(const char* section, const char* key, const char* def = "dflt",
                    INT16 capacity = 256) {
        // Eight bytes beyond the stated capacity, filled with '#', so that text running past the
        // limit shows up as a longer string rather than landing outside the vector.
        std::vector<char> buf(static_cast<std::size_t>(capacity) + 8, '#');
        INT16 n = GetPrivateProfileString(section, key, def, buf.data(), capacity, "control.ini");
        std::string s(buf.data());
        EXPECT_EQ(n, static_cast<INT16>(s.size()));
        return s;
    }
};

TEST_F(ProfileTest, ReadsHandEditedAndForeignFiles) {
    // The length is given because of the zero byte: without it the string would stop after two
    // bytes instead of holding all 18. The line also has an opening bracket that is never closed,
    // which must not start a section.
    std::string junk("\xff\xfe\x00\x01 binary [junk\n", 18);
    // A line of 70000 bytes puts the sections beyond what a 16-bit offset can count. The accented
    // section name is split into two literals because a hex escape takes in every hex digit after
    // it, and the 'c' that follows is one. The last line has no newline and still has to be read.
    std::string data = junk + std::string(70000, 'x') + "\n" +
                       "; a comment=with equals\r\n"
                       "  [ ScreenSaver.Bez ]  \r\n"
                       "Beziers = 5  \r\n"
                       "no equals sign here\r\n"
                       "BEZIERS=9\r\n"
                       ";Symetry=3\r\n"
                       "Tweak=\r\n"
                       "[screensaver.bez]\r\n"
                       "Symetry=8\r\n"
                       "Beziers=11\r\n"
                       "[\xC9"
                       "cran]\n"
                       "\xC0=accented\n"
                       "[ScreenSaver]\n"
                       "Password=SECRET#tail\n"
                       "Long=" +
                       std::string(5000, 'v');
    // SECRET has six letters, so offset 6 is the '#', which becomes a zero byte. It is put in
    // afterwards because a zero inside the literal would end the text being appended there.
    data[data.find("SECRET") + 6] = '\0';
    WriteBytes(iniPath(), data);

    // Of the two keys in this section the first wins, 5 and not 9, and the blanks around the
    // section name, the key and the value do not count.
    EXPECT_EQ(Get("ScreenSaver.Bez", "beziers"), "5");
    EXPECT_EQ(Get("screensaver.BEZ", "BeZiErS"), "5");
    // A duplicate section is not searched: the first one wins.
    EXPECT_EQ(Get("ScreenSaver.Bez", "Symetry"), "dflt");
    // A key with nothing after its equals sign is present, so it reads as empty and not as the
    // default.
    EXPECT_EQ(Get("ScreenSaver.Bez", "Tweak"), "");
    // A line without an equals sign names no key, even when asked for by its full text.
    EXPECT_EQ(Get("ScreenSaver.Bez", "no equals sign here"), "dflt");
    // In Latin-1 the two cases of these letters lie 0x20 apart: \xC9 and \xE9, \xC0 and \xE0.
    // Folding ASCII letters alone would miss both the section and the key.
    EXPECT_EQ(Get("\xE9"
                  "CRAN",
                  "\xE0"),
              "accented"); // case folds in the 8-bit character set
    // The value ends at the zero byte, so "tail" is not part of it.
    EXPECT_EQ(Get("ScreenSaver", "Password"), "SECRET");
    // The default capacity of 256 leaves room for 255 of the 5000 characters and the zero.
    EXPECT_EQ(Get("ScreenSaver", "Long"), std::string(255, 'v'));
    // A null default counts as an empty one.
    EXPECT_EQ(Get("Missing", "Beziers", nullptr), "");
    // The default is cut like a value from the file: a capacity of 5 holds four characters and the
    // zero.
    EXPECT_EQ(Get("Missing", "Beziers", "some default", 5), "some");
}

TEST_F(ProfileTest, StringReadsCutToCapacity) {
    WriteBytes(iniPath(), "[a]\nk=abcdef\n");
    // A capacity of 1 has room for the terminating zero and nothing else.
    EXPECT_EQ(Get("a", "k", "", 1), "");
    EXPECT_EQ(Get("a", "k", "", 4), "abc");
    // Six characters and the zero fill 7 bytes exactly, so nothing is cut.
    EXPECT_EQ(Get("a", "k", "", 7), "abcdef");
    // With a capacity of 0 not even the terminating zero may be written, so one byte is enough to
    // show that the buffer stays as it was.
    char untouched = '#';
    EXPECT_EQ(GetPrivateProfileString("a", "k", "", &untouched, 0, "control.ini"), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileTest, NullKeyListsTheKeysOfTheFirstSection) {
    // The comment line must not be listed as a key, and the second section of the name, [A], must
    // not add k4.
    WriteBytes(iniPath(), "[a]\nk1=1\n;c=2\nk2=2\n[b]\nk3=3\n[A]\nk4=4\n");
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    // Names are listed with a zero after each and one more at the end. The count takes in all but
    // that last zero: "k1\0k2\0" is 6, so n + 1 covers the 7 bytes compared, and a wrong count
    // changes the length of the compared string.
    INT16 n = GetPrivateProfileString("a", nullptr, "", buf, sizeof buf, "control.ini");
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n) + 1), std::string("k1\0k2\0\0", 7));
    // A null section lists the section names instead, as they are spelled in the file, with the
    // duplicate [A] listed too.
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "control.ini");
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n) + 1), std::string("a\0b\0A\0\0", 7));
    // Cut to a small buffer, the list still ends in two zeros inside it.
    std::memset(buf, '#', sizeof buf);
    // Four bytes hold "k1", its zero and the closing zero. k2 no longer fits and is left out, and
    // the byte after the capacity keeps its filler.
    n = GetPrivateProfileString("a", nullptr, "", buf, 4, "control.ini");
    EXPECT_EQ(std::string(buf, 4), std::string("k1\0\0", 4));
    EXPECT_EQ(buf[4], '#');
}

TEST_F(ProfileTest, IntegerReadingIsUnsignedSixteenBit) {
    // Digits are taken up to the first other character, after leading blanks or tabs, and the
    // result is kept modulo 65536: 70000 - 65536 = 4464, and 123456789 - 1883 * 65536 = 52501. A
    // sign is no digit, so "-5" and "+5" stop at once and give 0.
    struct Case {
        const char* text;
        UINT expected;
    } cases[] = {
        {"42", 42},
        {"   42", 42},
        {"\t7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-5", 0},
        {"+5", 0},
        {"65535", 65535},
        {"65536", 0},
        {"70000", 4464},
        {"0007", 7},
        {"123456789", 52501},
        {"99999999999999999999", 65535}, // modulo 65536
    };
    for (const Case& c : cases) {
        WriteBytes(iniPath(), std::string("[a]\nk=") + c.text + "\n");
        // The default of 99 must not appear for any of these: the key is present, so text without
        // digits gives 0.
        EXPECT_EQ(GetPrivateProfileInt("a", "k", 99, "control.ini"), c.expected) << c.text;
    }
    WriteBytes(iniPath(), "[a]\nother=1\n");
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 99, "control.ini"), 99u);
    // The default passes through the same sixteen bits, so -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("a", "k", -1, "control.ini"), 65535u);
    // A file that does not exist reads like one without the key.
    EXPECT_EQ(GetPrivateProfileInt("nosuch", "k", 3, "missing.ini"), 3u);
}

// One write with the file's bytes before and after it. A null text deletes the key and a null key
// deletes the section. The contents are std::string because some of them hold zero bytes.
struct WriteCase {
    // Ends up in the name of the generated test, so it must be unique and made of ASCII letters,
    // digits or underscores.
    const char* name;
    std::string before; // "\x01" for no file at all
    const char* section;
    const char* key;
    const char* text;
    std::string after;
};

// Lists the case by its name, not its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case gets a newly constructed fixture and with it a directory of its own, which the
// NewFile case needs in order to start without a control.ini.
class ProfileWriteTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWriteTest, ChangesOnlyItsOwnLine) {
    const WriteCase& c = GetParam();
    if (c.before != "\x01") WriteBytes(iniPath(), c.before);
    // The answer is TRUE also where nothing has to change, as when an absent key is deleted or the
    // same value is written again.
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.text, "control.ini"), TRUE);
    EXPECT_EQ(ReadBytes(iniPath()), c.after);
    // The one entry is control.ini itself. This also shows that a file whose last section was
    // deleted stays as an empty file, which the comparison of bytes could not tell from a missing
    // one.
    EXPECT_EQ(DirectoryEntries(path()).size(), 1u) << "a temporary file was left behind";
}

// One line of 100000 bytes ahead of the section being changed; it has to come through the rewrite
// whole.
const std::string kLongLine = std::string(100000, 'z');

// Added lines take the line ending the file uses, and a file without a final newline stays without
// one: adding j to "[a]\nk=1" gives "[a]\nk=1\nj=3". A replace keeps everything up to the value
// and drops the blanks after it, so "  KEY = 1  " becomes "  KEY = 2". A value "v\r" is followed
// by "\r\n" even in a file with bare line feeds, because "v\r\n" would read back as "v".
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"NewFile", "\x01", "ScreenSaver.Bez", "Beziers", "5",
                  "[ScreenSaver.Bez]\nBeziers=5\n"},
        WriteCase{"ReplaceCrlf", "[ScreenSaver.Bez]\r\nBeziers=1\r\nSymetry=10\r\n",
                  "ScreenSaver.Bez", "Beziers", "20",
                  "[ScreenSaver.Bez]\r\nBeziers=20\r\nSymetry=10\r\n"},
        WriteCase{"ReplaceKeepsSpellingAndSpacing", "[A]\n  KEY = 1  \n", "a", "key", "2",
                  "[A]\n  KEY = 2\n"},
        WriteCase{"ReplaceWithoutFinalNewline", "[a]\nk=1", "a", "k", "2", "[a]\nk=2"},
        WriteCase{"AddWithoutFinalNewline", "[a]\nk=1", "a", "j", "3", "[a]\nk=1\nj=3"},
        WriteCase{"AddBeforeBlankLinesAndNextSection", "; head\n[a]\n; note\nk=1\n\n\n[b]\nx=1\n",
                  "a", "j", "2", "; head\n[a]\n; note\nk=1\nj=2\n\n\n[b]\nx=1\n"},
        WriteCase{"AddToEmptySection", "[a]\r\n[b]\r\n", "A", "k", "v", "[a]\r\nk=v\r\n[b]\r\n"},
        WriteCase{"FirstDuplicateSectionAndKeyWin", "[a]\nk=1\nk=2\n[A]\nk=3\n", "a", "k", "9",
                  "[a]\nk=9\nk=2\n[A]\nk=3\n"},
        WriteCase{"NewSectionAtEndCrlf", "[a]\r\nk=1\r\n", "b", "x", "1",
                  "[a]\r\nk=1\r\n[b]\r\nx=1\r\n"},
        WriteCase{"NewSectionWithoutFinalNewline", "[a]\nk=1", "b", "x", "1", "[a]\nk=1\n[b]\nx=1"},
        WriteCase{"BinaryJunkAndLongLinesKept",
                  std::string("\xff\x00\x80junk\n", 7) + kLongLine + "\n[a]\nk=1\n", "a", "k", "2",
                  std::string("\xff\x00\x80junk\n", 7) + kLongLine + "\n[a]\nk=2\n"},
        WriteCase{"DeleteKey", "[a]\nk=1\nj=2\n", "a", "k", nullptr, "[a]\nj=2\n"},
        WriteCase{"DeleteLastKeyWithoutFinalNewline", "[a]\nk=1\nj=2", "a", "j", nullptr,
                  "[a]\nk=1"},
        // A deleted key reads as absent afterwards, also in a hand-edited
        // file that has it twice.
        WriteCase{"DeleteKeyTakesItsDuplicates", "[a]\nk=1\nj=2\nK = 3\n[b]\nk=4\n", "a", "k",
                  nullptr, "[a]\nj=2\n[b]\nk=4\n"},
        WriteCase{"DeleteDuplicatesAtTheEndWithoutFinalNewline", "[a]\r\nk=1\r\nj=2\r\nk=3", "a",
                  "k", nullptr, "[a]\r\nj=2"},
        WriteCase{"DeleteAbsentKeyChangesNothing", "[a]\nk=1", "a", "q", nullptr, "[a]\nk=1"},
        WriteCase{"DeleteSection", "[a]\nk=1\n[b]\nx=2\n[c]\n", "B", nullptr, nullptr,
                  "[a]\nk=1\n[c]\n"},
        // Only the key's own bytes go: the blank line before it stays.
        WriteCase{"DeleteLastKeyKeepsTheBlankLineBeforeIt", "[a]\n\nk=1", "a", "k", nullptr,
                  "[a]\n\n"},
        WriteCase{"DeleteLastKeyKeepsTheBlankLineBeforeItCrlf", "[a]\r\nj=2\r\n\r\nk=1", "a", "k",
                  nullptr, "[a]\r\nj=2\r\n\r\n"},
        // Every section of the name goes, so none of its keys reads on.
        WriteCase{"DeleteSectionTakesItsDuplicates", "[a]\nk=1\n[a]\nk=2", "a", nullptr, nullptr,
                  ""},
        WriteCase{"DeleteSectionTakesItsDuplicatesAmongOthers",
                  "; top\n[a]\nk=1\n[b]\nx=1\n[ A ]\nk=2\n;tail\n[c]\n", "a", nullptr, nullptr,
                  "; top\n[b]\nx=1\n[c]\n"},
        // A carriage return inside a value is text: written as it is, and
        // one at the end of a line is kept from merging into a line feed.
        WriteCase{"ReturnInsideAValueIsKept", "[a]\nk=1\n", "a", "k", "x\ry ..... [1]",
                  "[a]\nk=x\ry ..... [1]\n"},
        WriteCase{"ReturnEndingAValueIsKept", "[a]\nk=1\nj=2\n", "a", "k", "v\r",
                  "[a]\nk=v\r\r\nj=2\n"},
        WriteCase{"ReturnEndingTheLastLineIsKept", "[a]\nx=\r", "a", "k", "1", "[a]\nx=\r\r\nk=1"},
        // What reads as the text already is not written again, so that the
        // same write twice cannot pile up blanks.
        WriteCase{"TextThatReadsSoAlreadyChangesNothing", "[a]\nk=  v\n", "a", "k", " v ",
                  "[a]\nk=  v\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2",
                  "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        WriteCase{"SameValueChangesNothing", "[a]\r\nk = 1", "a", "k", "1", "[a]\r\nk = 1"}),
    [](const ::testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

TEST_F(ProfileTest, RefusesTextThatWouldWriteOutsideItsLine) {
    const std::string before = "[a]\nk=1\n";
    WriteBytes(iniPath(), before);
    // Written as it stands, this text would end its line and start a section [evil] with a key of
    // its own.
    EXPECT_EQ(WritePrivateProfileString("a", "k", "1\n[evil]\nx=1", "control.ini"), FALSE);
    // A return is refused in a key although a value may hold one.
    EXPECT_EQ(WritePrivateProfileString("a", "k\r", "2", "control.ini"), FALSE);
    // The line "k=j=2" would read back as key k with the value "j=2".
    EXPECT_EQ(WritePrivateProfileString("a", "k=j", "2", "control.ini"), FALSE);
    // The line would begin with a bracket, as a section line does.
    EXPECT_EQ(WritePrivateProfileString("a", "[b]", "2", "control.ini"), FALSE);
    // A closing bracket inside the name would end the section name early.
    EXPECT_EQ(WritePrivateProfileString("a]x", "k", "2", "control.ini"), FALSE);
    // Without a section there is no place for the key.
    EXPECT_EQ(WritePrivateProfileString(nullptr, "k", "2", "control.ini"), FALSE);
    EXPECT_EQ(ReadBytes(iniPath()), before);
}

TEST_F(ProfileTest, CreatedFileIsPrivateAndExistingModeIsKept) {
    ASSERT_EQ(WritePrivateProfileString("a", "k", "1", "control.ini"), TRUE);
    struct stat st;
    ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
    // A new file is for its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The file that replaces the old one is a new one, so the old mode has to be carried over to
    // it. A mode of 0600 after this write would mean it was lost.
    ASSERT_EQ(chmod(iniPath().c_str(), 0644), 0);
    ASSERT_EQ(WritePrivateProfileString("a", "k", "2", "control.ini"), TRUE);
    ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ProfileTest, WritesThroughASymbolicLink) {
    std::string target = path() + "/real.ini";
    WriteBytes(target, "[a]\nk=1\n");
    // Renaming a new file onto control.ini itself would turn the link into a regular file and
    // leave real.ini with its old contents. lstat looks at the link and not at what it leads to,
    // which is how the test tells.
    ASSERT_EQ(symlink(target.c_str(), iniPath().c_str()), 0);
    ASSERT_EQ(WritePrivateProfileString("a", "k", "2", "control.ini"), TRUE);
    struct stat st;
    ASSERT_EQ(lstat(iniPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), "[a]\nk=2\n");
}

// A link whose target does not exist yet, or that is reached through other
// links, still leads the write to the target; a loop is refused.
TEST_F(ProfileTest, DanglingAndChainedLinksLeadTheWriteToTheirTarget) {
    // The chain runs from control.ini to sub/middle.ini to sub/real.ini, and the last does not
    // exist until the write makes it. The first link is relative and has to be resolved from the
    // directory it lies in, not from the working directory.
    const std::string target = path() + "/sub/real.ini";
    ASSERT_EQ(mkdir((path() + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink("sub/middle.ini", iniPath().c_str()), 0); // relative, to another link
    ASSERT_EQ(symlink(target.c_str(), (path() + "/sub/middle.ini").c_str()), 0);
    ASSERT_EQ(WritePrivateProfileString("a", "k", "1", "control.ini"), TRUE);
    struct stat st;
    ASSERT_EQ(lstat(iniPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat((path() + "/sub/middle.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A target created through links gets the same private mode as a file created directly.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes(target), "[a]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 1u);

    ASSERT_EQ(unlink(iniPath().c_str()), 0);
    // The link now names itself, so following it never ends. The write has to give up, answer
    // FALSE and print a single line.
    ASSERT_EQ(symlink("control.ini", iniPath().c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePrivateProfileString("a", "k", "2", "control.ini"), FALSE);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The superuser writing a user's file leaves it that user's, with its mode.
TEST_F(ProfileTest, OwnerGroupAndModeStayWhenTheSuperuserWrites) {
    // Giving a file to another user takes the superuser's rights.
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser";
    WriteBytes(iniPath(), "[a]\nk=1\n");
    ASSERT_EQ(chown(iniPath().c_str(), 1234, 1234), 0);
    ASSERT_EQ(chmod(iniPath().c_str(), 0640), 0);
    // The replacing file is created by the superuser, so the user and group 1234 below are there
    // only if the write handed them on.
    ASSERT_EQ(WritePrivateProfileString("a", "k", "2", "control.ini"), TRUE);
    struct stat st;
    ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1234u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(iniPath()), "[a]\nk=2\n");
}

TEST_F(ProfileTest, NonRegularFileIsNeitherReadNorReplaced) {
    // Opening a pipe to read normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(iniPath().c_str(), 0600), 0);
    // Neither call may block on the pipe.
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 7, "control.ini"), 7u);
    EXPECT_EQ(WritePrivateProfileString("a", "k", "1", "control.ini"), FALSE);
    struct stat st;
    // A rename onto the name would have succeeded and left a regular file in place of the pipe.
    ASSERT_EQ(lstat(iniPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileIntact) {
    // Mixed content with no final newline, so that even a small repair of the file during a failed
    // write would show.
    const std::string before = "; user's own\r\n[a]\r\nk=1\r\n[ScreenSaver]\r\nPassword=XY";
    for (auto fault : {platform::ProfileFault::CreateTemp, platform::ProfileFault::Write,
                       platform::ProfileFault::Sync, platform::ProfileFault::Rename}) {
        WriteBytes(iniPath(), before);
        platform::SetProfileFault(fault);
        // A changed key and a new section are both tried under each fault. The fault stays in
        // force for the second call, as it does until it is cleared.
        EXPECT_EQ(WritePrivateProfileString("a", "k", "2", "control.ini"), FALSE);
        EXPECT_EQ(WritePrivateProfileString("new", "k", "2", "control.ini"), FALSE);
        EXPECT_EQ(ReadBytes(iniPath()), before) << static_cast<int>(fault);
        // No temporary may stay behind, not even when the rename, the last step that can fail
        // here, is the one that does.
        EXPECT_EQ(DirectoryEntries(path()).size(), 1u) << static_cast<int>(fault);
    }
    platform::SetProfileFault(platform::ProfileFault::None);
    EXPECT_EQ(WritePrivateProfileString("a", "k", "2", "control.ini"), TRUE);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 2u);
}

TEST_F(ProfileTest, ReadOnlyDirectoryLeavesTheOldFileIntact) {
    WriteBytes(iniPath(), "[a]\nk=1\n");
    // The owner may write the file, so for an ordinary user running the test it is the directory
    // that stands in the way.
    ASSERT_EQ(chmod(iniPath().c_str(), 0644), 0);
    ASSERT_EQ(chmod(path().c_str(), 0555), 0);
    // The write runs in a child that, started as the superuser, becomes an
    // ordinary user so that the directory's permissions bind it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is given up first, since after setuid the process may no longer change it. The
        // exit codes tell the outcomes apart: 0 for a refused write, 1 for one that went through,
        // 2 when the rights could not be dropped.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        _exit(WritePrivateProfileString("a", "k", "2", "control.ini") == FALSE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Write permission comes back before the remaining checks, as an early return would otherwise
    // leave a directory that cannot be emptied.
    ASSERT_EQ(chmod(path().c_str(), 0700), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(iniPath()), "[a]\nk=1\n");
    EXPECT_EQ(DirectoryEntries(path()).size(), 1u);
}

// Replacing by rename would get past a file's own write permission; a file
// its owner made read-only is not ours to change.
TEST_F(ProfileTest, ReadOnlyFileIsNotReplaced) {
    WriteBytes(iniPath(), "[a]\nk=1\n");
    ASSERT_EQ(chmod(iniPath().c_str(), 0444), 0);
    ASSERT_EQ(chmod(path().c_str(), 0777), 0); // the directory itself would allow it
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // Deleting a key replaces the file just as a change does, so both have to be refused.
        bool refused = WritePrivateProfileString("a", "k", "2", "control.ini") == FALSE &&
                       WritePrivateProfileString("a", "k", nullptr, "control.ini") == FALSE;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(chmod(path().c_str(), 0700), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(iniPath()), "[a]\nk=1\n");
    struct stat st;
    ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(DirectoryEntries(path()).size(), 1u);
}

// A process killed at any point of the replace leaves the old contents or the
// new ones under the file's name, never a mix or a cut file.
TEST_F(ProfileTest, KillDuringWriteLeavesOldOrNewFile) {
    // Old and new values differ in letter and in length, 20000 against 30000 bytes, so a mixed or
    // a cut file equals neither.
    const std::string before = "[a]\nk=" + std::string(20000, 'o') + "\n[b]\nx=1\n";
    const std::string value(30000, 'n');
    const std::string after = "[a]\nk=" + value + "\n[b]\nx=1\n";
    const platform::ProfileStage stages[] = {
        platform::ProfileStage::TempCreated, platform::ProfileStage::HalfWritten,
        platform::ProfileStage::Written, platform::ProfileStage::Synced,
        platform::ProfileStage::Renamed};
    for (int s = 0; s < static_cast<int>(std::size(stages)); ++s) {
        WriteBytes(iniPath(), before);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Static because the hook is a lambda without captures, which cannot use an ordinary
            // local variable. It is set after the fork, so each child has its own stage.
            static platform::ProfileStage killAt;
            killAt = stages[s];
            platform::SetProfileStageHook([](platform::ProfileStage stage) {
                // SIGKILL cannot be caught, so no destructor or cleanup runs, as when a process
                // really dies.
                if (stage == killAt) raise(SIGKILL);
            });
            WritePrivateProfileString("a", "k", value.c_str(), "control.ini");
            // Reached only if the stage never came up; the parent then finds a normal exit and
            // fails the test.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "stage " << s;
        std::string now = ReadBytes(iniPath());
        // The rename is the turning point: at the stages before it the name still leads to the old
        // file, and after it to the complete new one.
        if (stages[s] == platform::ProfileStage::Renamed)
            EXPECT_EQ(now, after);
        else
            EXPECT_EQ(now, before) << "stage " << s;
    }
}

TEST(ProfileDirectory, ResolvesTheSettingsDirectory) {
    // All three are put back when the test ends, even if a check fails on the way.
    SavedEnv windir("DUD_WINDIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
    setenv("DUD_WINDIR", "/w/dir", 1);
    setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    setenv("HOME", "/h/me", 1);
    // DUD_WINDIR comes first and is the directory itself. XDG_CONFIG_HOME comes next with /dud
    // added, then HOME with /.config/dud.
    EXPECT_EQ(platform::ResolveProfilePath("control.ini"), "/w/dir/control.ini");
    unsetenv("DUD_WINDIR");
    EXPECT_EQ(platform::ResolveProfilePath("control.ini"), "/x/cfg/dud/control.ini");
    // An empty value counts as unset, so HOME is used.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(platform::ResolveProfilePath("control.ini"), "/h/me/.config/dud/control.ini");
    // A relative XDG_CONFIG_HOME is ignored, as its convention asks.
    setenv("XDG_CONFIG_HOME", "rel", 1);
    EXPECT_EQ(platform::ResolveProfilePath("control.ini"), "/h/me/.config/dud/control.ini");
    // A path that is already absolute is left as it is, whatever the environment says.
    EXPECT_EQ(platform::ResolveProfilePath("/abs/x.ini"), "/abs/x.ini");
}

TEST(ProfileDirectory, FirstWriteCreatesThePrivateDirectory) {
    SavedEnv windir("DUD_WINDIR"), xdg("XDG_CONFIG_HOME");
    test_support::TempDir config("dud-xdg");
    // DUD_WINDIR would win over XDG_CONFIG_HOME, so it has to go for the new directory to be used.
    unsetenv("DUD_WINDIR");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // Reading before the directory exists gives the default.
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 5, "control.ini"), 5u);
    ASSERT_EQ(WritePrivateProfileString("a", "k", "1", "control.ini"), TRUE);
    std::string dir = config.path() + "/dud";
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The directory is made by the write and is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadBytes(dir + "/control.ini"), "[a]\nk=1\n");
}

} // namespace
