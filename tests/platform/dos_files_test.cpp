/*
 * Checks DOS-style file handling on a file system that tells upper and lower case apart. The mask
 * and path tests compare pure string functions against tables. The others work on real files in a
 * temporary directory: names given in the wrong case, with backslashes or with a missing last part
 * must lead to the entry already on disk, and searching, renaming, copying, deleting and opening
 * all have to agree on that. Several tests build on their own earlier steps, so the order of
 * statements within a test matters.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_paths.h"

namespace quillon::platform {
namespace {

using quillon::testing::readFile;
using quillon::testing::TempDir;
using quillon::testing::writeFile;

TEST(DosMatch, MasksAsDosMatchesThem) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        // "*.*" is every name, with or without a dot.
        {"*.*", "MESSAGES.DAT", true},
        {"*.*", "README", true},
        {"*.*", "archive.tar.gz", true},
        {"*.*", ".hidden", true},
        // "*" alone is a name without extension.
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        // Case does not matter.
        {"*.TXT", "readme.txt", true},
        {"*.txt", "README.TXT", true},
        {"*.TXT", "readme.txt.bak", false},
        {"*.TXT", "TXT", false},
        {"BLT*.*", "BLT-0.1", true},
        {"BLT*.*", "blt", true},
        {"BLT*.*", "BL.TXT", false},
        {"BLT-*.*", "BLT-12.ANS", true},
        {"BLT-*.*", "BLT12.ANS", false},
        // "?" matches one character or the padding at the end of a half.
        {"NEWMSG??.TXT", "NEWMSG.TXT", true},
        {"NEWMSG??.TXT", "NEWMSG1.TXT", true},
        {"NEWMSG??.TXT", "newmsg12.txt", true},
        {"NEWMSG??.TXT", "NEWMSG123.TXT", false},
        {"NEWMSG??.TXT", "NEWMSG12.TX", false},
        {"JH?.REP", "JH.REP", true},
        {"JH?.REP", "JH1.REP", true},
        {"JH?.REP", "JH12.REP", false},
        {"*.QW?", "BBS.QWK", true},
        {"*.QW?", "BBS.QW", true},
        {"*.QW?", "BBS.QWKK", false},
        {"?", "A", true},
        {"?", "AB", false},
        {"?", "A.B", false},
        {"?.?", "A.B", true},
        {"?.?", "A", true},
        {"??", "A", true},
        // Characters after "*" in the same half are ignored, as on DOS.
        {"A*B.TXT", "AXYZ.TXT", true},
        {"*X.TXT", "FOO.TXT", true},
        {"A.*Z", "A.BCD", true},
        // Literal names.
        {"CONTROL.DAT", "control.dat", true},
        {"CONTROL.DAT", "CONTROL.DA", false},
        {"CONTROL.DAT", "CONTROL.DATA", false},
        {"CONTROL.DAT", "CONTROL", false},
        // Several dots: the last one separates the extension.
        {"*.tar.gz", "x.tar.gz", true},
        {"*.gz", "x.tar.gz", true},
        {"ID.*", "ID.001", true},
        {"ID.*", "ID", true},
        {"ID.*", "IDX.001", false},
        // Nothing matches an empty mask; an empty name matches nothing.
        {"", "A", false},
        {"*.*", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " vs " + c.name);
        EXPECT_EQ(dosMatch(c.mask, c.name), c.match);
    }
}

TEST(DosPaths, NormalizeAcceptsBothSeparatorsAndDropsTheDrive) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a letter before the colon counts as a drive. Dropping it leaves the rest as it was,
    // absolute or relative: "c:work" becomes the relative "work". A run of separators of either
    // kind becomes a single "/".
    const Case cases[] = {
        {"C:\\QLN\\WORK\\", "/QLN/WORK/"},
        {"c:work", "work"},
        {"WORK\\REPLY", "WORK/REPLY"},
        {"work//reply\\\\x", "work/reply/x"},
        {"/tmp/a", "/tmp/a"},
        {"", ""},
        {"1:abc", "1:abc"},  // not a drive letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalizePath(c.in), c.out);
    }
    // A separator is added only where one is needed. After an empty directory there is none, since
    // "/b" would turn a relative name into one at the root.
    EXPECT_EQ(joinPath("a", "b"), "a/b");
    EXPECT_EQ(joinPath("a/", "b"), "a/b");
    EXPECT_EQ(joinPath("", "b"), "b");
    // Both functions normalize their argument first, so the drive is gone from the directory part.
    // A bare name has an empty directory, not ".".
    EXPECT_EQ(baseName("C:\\X\\Y.TXT"), "Y.TXT");
    EXPECT_EQ(dirName("C:\\X\\Y.TXT"), "/X");
    EXPECT_EQ(dirName("Y.TXT"), "");
}

TEST(DosPaths, PlainFileNamesOnly) {
    struct Case {
        const char* name;
        bool plain;
    };
    // A plain name can be appended to a directory without leaving it, which is why separators, a
    // drive prefix, "." and ".." are refused. Three dots have no special meaning to the file
    // system and pass.
    const Case cases[] = {
        {"MESSAGES.DAT", true}, {"..", false},       {".", false},
        {"", false},            {"../x", false},     {"a/b", false},
        {"a\\b", false},        {"C:X", false},      {"...", true},
        {".profile", true},     {"name with", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPlainFileName(c.name), c.plain);
    }
    // The explicit length keeps the NUL inside the view; built from the literal alone, it would
    // end after "a". System calls would stop at the NUL and see another name than the one checked.
    EXPECT_FALSE(isPlainFileName(std::string_view("a\0b", 3)));
}

TEST(CaselessLookup, FindsAFileWhateverItsCase) {
    TempDir dir;
    writeFile(dir / "messages.dat", "m");
    writeFile(dir / "Control.Dat", "c");
    std::filesystem::create_directory(dir / "Sub");
    const std::string d = dir.path().string();

    EXPECT_EQ(findCaseless(d, "MESSAGES.DAT"), (dir / "messages.dat").string());
    EXPECT_EQ(findCaseless(d, "control.dat"), (dir / "Control.Dat").string());
    // Directories are found as well as files.
    EXPECT_EQ(findCaseless(d, "SUB"), (dir / "Sub").string());
    EXPECT_EQ(findCaseless(d, "MISSING.DAT"), "");
    // The directory itself may be given in another case, and with "\".
    writeFile(dir / "Sub" / "inner.txt", "i");
    EXPECT_EQ(findCaseless(d + "\\SUB", "INNER.TXT"), (dir / "Sub" / "inner.txt").string());
    // Names that would leave the directory are refused.
    EXPECT_EQ(findCaseless(d + "/Sub", ".."), "");
    // The file does exist one level up, so the empty result shows a refusal and not a failed
    // search.
    EXPECT_EQ(findCaseless(d + "/Sub", "../messages.dat"), "");
    // caselessPath gives a path even for a file that does not exist yet, so here an empty string
    // can only mean that the name was refused.
    EXPECT_EQ(caselessPath(d, "../x"), "");
}

TEST(CaselessLookup, ExactSpellingWinsOverOthers) {
    TempDir dir;
    // The three names must be able to exist side by side, so this test needs a case-sensitive file
    // system.
    writeFile(dir / "readme.txt", "lower");
    writeFile(dir / "README.TXT", "upper");
    writeFile(dir / "ReadMe.txt", "mixed");
    const std::string d = dir.path().string();
    EXPECT_EQ(findCaseless(d, "ReadMe.txt"), (dir / "ReadMe.txt").string());
    // No entry is spelled exactly like this, so the order decides. Upper-case letters have the
    // lower codes: "README.TXT" comes before "ReadMe.txt" because "E" is 0x45 and "e" is 0x65.
    EXPECT_EQ(findCaseless(d, "readme.TXT"), (dir / "README.TXT").string());  // first in byte order
}

TEST(CaselessLookup, CreatingReusesTheFileInAnotherCase) {
    TempDir dir;
    writeFile(dir / "msgtemp.txt", "old contents");
    const std::string d = dir.path().string();
    // An existing file gives its spelling on disk; a new one keeps the spelling asked for, ready
    // to be created.
    EXPECT_EQ(caselessPath(d, "MSGTEMP.TXT"), (dir / "msgtemp.txt").string());
    EXPECT_EQ(caselessPath(d, "NEW.TXT"), (dir / "NEW.TXT").string());

    DosFile f;
    // Create empties the file it finds: the twelve bytes of "old contents" are gone and not just
    // overwritten at the front.
    ASSERT_TRUE(f.open(d + "/MSGTEMP.TXT", OpenMode::Create));
    ASSERT_TRUE(f.write("new"));
    f.close();
    EXPECT_EQ(readFile(dir / "msgtemp.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "MSGTEMP.TXT"));

    // openFile has to resolve the name in the same way as DosFile, or the append would start a
    // second file.
    std::FILE* fp = openFile(d + "\\MsgTemp.Txt", "ab");
    ASSERT_NE(fp, nullptr);
    std::fputs("+more", fp);
    std::fclose(fp);
    EXPECT_EQ(readFile(dir / "msgtemp.txt"), "new+more");
    // A single regular file at the end proves that neither way of opening left a copy in another
    // spelling.
    size_t count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) count += e.is_regular_file();
    EXPECT_EQ(count, 1u);
}

TEST(CaselessLookup, ResolvesEveryComponentOfAPath) {
    TempDir dir;
    writeFile(dir / "Work" / "Reply" / "file.txt", "x");
    const std::string d = dir.path().string();
    EXPECT_EQ(resolveCaseless(d + "\\WORK\\REPLY\\FILE.TXT"),
              (dir / "Work" / "Reply" / "file.txt").string());
    // A missing last component keeps its spelling; the existing part is resolved.
    EXPECT_EQ(resolveCaseless(d + "/work/reply/NEW.TXT"), (dir / "Work" / "Reply" / "NEW.TXT").string());
    // Resolving stops at the first missing component: "work" becomes "Work", while "MISSING/x" is
    // kept as given.
    EXPECT_EQ(resolveCaseless(d + "/work/MISSING/x"), (dir / "Work" / "MISSING" / "x").string());
    EXPECT_TRUE(fileExists(d + "/work/REPLY/File.Txt"));
    EXPECT_TRUE(isDirectory(d + "/WORK/reply"));
    // The path exists but is a directory, which does not count as a file.
    EXPECT_FALSE(fileExists(d + "/WORK/reply"));
    EXPECT_EQ(fileSize(d + "/WORK/REPLY/FILE.TXT"), 1);
    // A missing file gives -1, which keeps it apart from an empty one of size 0.
    EXPECT_EQ(fileSize(d + "/WORK/REPLY/NONE.TXT"), -1);
}

TEST(DirectorySearch, SortedEntriesWithAttributes) {
    TempDir dir;
    writeFile(dir / "b.txt", "bb");
    writeFile(dir / "A.TXT", "a");
    writeFile(dir / "c.dat", "ccc");
    writeFile(dir / ".hidden.txt", "h");
    // The directory's name fits "*.TXT" on purpose, so that only the attribute filter can keep it
    // out of the list.
    std::filesystem::create_directory(dir / "sub.txt");
    writeFile(dir / "ro.txt", "r");
    ::chmod((dir / "ro.txt").c_str(), 0444);
    const std::string d = dir.path().string();

    // Joins the names with ";" so that one comparison covers both the entries and their order.
    auto names = [](const std::vector<DirEntry>& v) {
        std::string s;
        for (const auto& e : v) s += e.name + ";";
        return s;
    };
    // Without attributes the search returns ordinary files, read-only ones among them; directories
    // and names that start with a dot have to be asked for.
    std::vector<DirEntry> plain = findFiles(d, "*.TXT");
    EXPECT_EQ(names(plain), "A.TXT;b.txt;ro.txt;");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[1].size, 2);
    EXPECT_FALSE(plain[1].isDirectory());
    EXPECT_EQ(plain[2].attributes & FA_RDONLY, FA_RDONLY);
    EXPECT_GT(plain[0].mtime, 0);

    EXPECT_EQ(names(findFiles(d, "*.TXT", FA_DIREC)), "A.TXT;b.txt;ro.txt;sub.txt;");
    // The attributes add to the ordinary files and do not replace them. The dot file comes first
    // because "." sorts before the letters.
    EXPECT_EQ(names(findFiles(d, "*.TXT", FA_DIREC | FA_HIDDEN | FA_SYSTEM)),
              ".hidden.txt;A.TXT;b.txt;ro.txt;sub.txt;");
    // In this form the mask is the last component of the path, and the second argument holds the
    // attributes.
    std::vector<DirEntry> all = findFiles(d + "\\*.*", FA_DIREC);
    EXPECT_EQ(names(all), "A.TXT;b.txt;c.dat;ro.txt;sub.txt;");
    EXPECT_TRUE(all[4].isDirectory());
    // A directory that does not exist gives an empty list, the same as one without a match.
    EXPECT_TRUE(findFiles(d + "/nothere", "*.*").empty());
    ::chmod((dir / "ro.txt").c_str(), 0644);
}

TEST(DirectorySearch, FifoIsASystemEntry) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    writeFile(dir / "file", "x");
    // Neither name has an extension, so "*" fits both, and the FIFO is left out for its type
    // alone.
    EXPECT_EQ(findFiles(dir.path().string(), "*").size(), 1u);
    std::vector<DirEntry> all = findFiles(dir.path().string(), "*", FA_SYSTEM);
    ASSERT_EQ(all.size(), 2u);
    // "file" sorts before "pipe", which puts the FIFO at index 1.
    EXPECT_TRUE(all[1].isSystem());
    EXPECT_EQ(all[1].name, "pipe");
}

TEST(FileOperations, RenameRefusesToOverwrite) {
    TempDir dir;
    writeFile(dir / "a.pkt", "A");
    writeFile(dir / "b.pkt", "B");
    const std::string d = dir.path().string();
    // The target exists only as "b.pkt". If the check looked for the exact spelling alone, the
    // rename would succeed and leave two files that differ only in case.
    EXPECT_FALSE(renameFile(d + "/A.PKT", d + "/B.PKT"));
    EXPECT_EQ(readFile(dir / "b.pkt"), "B");
    EXPECT_TRUE(renameFile(d + "/A.PKT", d + "/C.BAK"));
    EXPECT_EQ(readFile(dir / "C.BAK"), "A");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.pkt"));
    // Changing only the case of a name is allowed.
    EXPECT_TRUE(renameFile(d + "/c.bak", d + "/c.bak"));
    // Source and target lead to the same file here, so the refusal to overwrite must not apply.
    EXPECT_TRUE(renameFile(d + "/C.BAK", d + "/c.Bak"));
    EXPECT_TRUE(std::filesystem::exists(dir / "c.Bak"));
    EXPECT_FALSE(renameFile(d + "/missing", d + "/x"));
}

TEST(FileOperations, CopyOntoItselfFailsAndKeepsTheFile) {
    TempDir dir;
    writeFile(dir / "pkt.zip", "PAYLOAD");
    std::filesystem::create_directory(dir / "sub");
    const std::string d = dir.path().string();
    struct Case {
        std::string to;
    };
    // Three ways to name the source itself: the same path, another case and a detour through
    // "sub". Comparing strings would miss the last two, and opening the target for writing would
    // then empty the file before it is read.
    const Case cases[] = {{d + "/pkt.zip"}, {d + "/PKT.ZIP"}, {d + "/sub/../pkt.zip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_FALSE(copyFile(d + "/pkt.zip", c.to));
        EXPECT_EQ(readFile(dir / "pkt.zip"), "PAYLOAD");
    }
    EXPECT_TRUE(copyFile(d + "/PKT.zip", d + "/sub/copy.zip"));
    EXPECT_EQ(readFile(dir / "sub" / "copy.zip"), "PAYLOAD");
}

TEST(FileOperations, DeleteMkdirChdirAndTimes) {
    TempDir dir;
    const std::string d = dir.path().string();
    writeFile(dir / "File.Txt", "x");
    EXPECT_TRUE(deleteFile(d + "/FILE.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "File.Txt"));
    EXPECT_FALSE(deleteFile(d + "/FILE.TXT"));

    EXPECT_TRUE(makeDirectory(d + "/Work"));
    // The result says that the directory is there, not that this call made it.
    EXPECT_TRUE(makeDirectory(d + "\\WORK"));  // exists in another case
    EXPECT_FALSE(std::filesystem::exists(dir / "WORK"));
    EXPECT_FALSE(deleteFile(d + "/work"));  // never removes a directory
    // Only the last component is created, so a missing parent makes the call fail.
    EXPECT_FALSE(makeDirectory(d + "/no/such/parent"));

    // The current directory belongs to the whole process. It is saved and restored so that later
    // tests do not run inside a directory that is about to be removed.
    std::string before = currentDirectory();
    ASSERT_TRUE(changeDirectory(d + "/WORK"));
    // The temporary path may itself run through links, so the expected side is made canonical.
    EXPECT_EQ(std::filesystem::path(currentDirectory()), std::filesystem::canonical(dir / "Work"));
    ASSERT_TRUE(changeDirectory(before));
    EXPECT_FALSE(changeDirectory(d + "/nothing"));
    EXPECT_TRUE(removeDirectory(d + "/WORK"));
    EXPECT_FALSE(isDirectory(d + "/Work"));

    writeFile(dir / "t.dat", "t");
    ASSERT_TRUE(setFileTime(d + "/T.DAT", 1000000000));
    EXPECT_EQ(fileTime(d + "/T.DAT").value_or(0), 1000000000);
    // A missing file has no value at all, because 0 would be a valid time.
    EXPECT_FALSE(fileTime(d + "/none").has_value());
}

TEST(FileOperations, DosDateTimeRoundTrip) {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 29 February 2024, a leap day.
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 29;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 58;
    // Leaves it to mktime to find out whether summer time applies; a fixed value could shift the
    // hour.
    tm.tm_isdst = -1;
    int64_t t = static_cast<int64_t>(std::mktime(&tm));
    uint32_t dos = toDosDateTime(t);
    // The upper word is the date: years since 1980 from bit 9, the month from bit 5, the day
    // below. Here 44, 2 and 29 give 22528 + 64 + 29 = 22621.
    EXPECT_EQ(dos >> 16, static_cast<uint32_t>((2024 - 1980) << 9 | 2 << 5 | 29));
    // The lower word is the time: hours from bit 11, minutes from bit 5 and seconds halved, so 58
    // is stored as 29. That gives 26624 + 1440 + 29 = 28093.
    EXPECT_EQ(dos & 0xFFFF, static_cast<uint32_t>(13 << 11 | 45 << 5 | 29));
    EXPECT_EQ(fromDosDateTime(dos), t);
    // Odd seconds round down to the two-second step.
    EXPECT_EQ(fromDosDateTime(toDosDateTime(t + 1)), t);
    // Before 1980 DOS has no date: the earliest one is given.
    EXPECT_EQ(toDosDateTime(0), static_cast<uint32_t>((1 << 5 | 1) << 16));
}

TEST(DosFileTest, ReadWriteSeekAndModes) {
    TempDir dir;
    const std::string p = (dir / "WORK.DAT").string();
    DosFile f;
    // Neither mode creates a file. Both have to be tried before ReadWriteCreate makes it, or they
    // would succeed.
    EXPECT_FALSE(f.open(p, OpenMode::Read));
    EXPECT_FALSE(f.open(p, OpenMode::ReadWrite));
    ASSERT_TRUE(f.open(p, OpenMode::ReadWriteCreate));
    ASSERT_TRUE(f.write("0123456789"));
    EXPECT_EQ(f.size(), 10);
    ASSERT_TRUE(f.seek(4));
    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "456");
    // Three bytes read from offset 4 leave the position at 7, so the next read of 16 finds just
    // the last three of the ten bytes.
    EXPECT_EQ(f.tell(), 7);
    EXPECT_EQ(f.read(buf, 16), 3u);  // short read at the end
    EXPECT_FALSE(f.seek(-1));
    ASSERT_TRUE(f.truncate(5));
    // readAll returns the whole file from its start, although the earlier reads had moved the
    // position to the end.
    EXPECT_EQ(f.readAll().value_or(""), "01234");
    f.close();

    ASSERT_TRUE(f.open(dir.path().string() + "/work.dat", OpenMode::ReadWriteCreate));
    EXPECT_EQ(f.size(), 5);  // an existing file is kept
    f.close();
    // Append writes behind the five bytes that are there, which gives "01234ab".
    ASSERT_TRUE(f.open(dir.path().string() + "/Work.Dat", OpenMode::Append));
    ASSERT_TRUE(f.write("ab"));
    f.close();
    EXPECT_EQ(readWholeFile(p).value_or(""), "01234ab");
    ASSERT_TRUE(writeWholeFile(dir.path().string() + "/work.DAT", "z"));
    EXPECT_EQ(readFile(p), "z");
    EXPECT_FALSE(f.open(dir.path().string(), OpenMode::Read));  // a directory is not a file
    EXPECT_TRUE(copyFile(p, dir.path().string() + "/copy.dat"));
    EXPECT_EQ(readFile(dir / "copy.dat"), "z");
    EXPECT_FALSE(copyFile(dir.path().string() + "/none", dir.path().string() + "/copy2.dat"));
}

// Opening for writing never goes through a link the name is: neither a
// dangling one (which would create its target) nor one to a file (which
// would be written). Reading follows links; Links::Follow lets the user's
// own settings files be links.
TEST(DosFileTest, WritingNeverFollowsALink) {
    struct Case {
        const char* name;
        OpenMode mode;
    };
    const Case cases[] = {
        {"ReadWrite", OpenMode::ReadWrite},
        {"Create", OpenMode::Create},
        {"ReadWriteCreate", OpenMode::ReadWriteCreate},
        {"Append", OpenMode::Append},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each mode, since the last step of a round changes the file the link
        // leads to.
        TempDir dir;
        std::filesystem::create_directories(dir / "elsewhere");
        writeFile(dir / "elsewhere" / "kept", "kept");
        // "made" is not created, so this link dangles; an open that followed it would bring the
        // target into being.
        std::filesystem::create_symlink(dir / "elsewhere" / "made", dir / "DANGLING.XTI");
        std::filesystem::create_symlink(dir / "elsewhere" / "kept", dir / "TOFILE.XTI");
        DosFile f;
        EXPECT_FALSE(f.open((dir / "DANGLING.XTI").string(), c.mode));
        EXPECT_FALSE(f.open((dir / "dangling.xti").string(), c.mode));  // found in any case
        EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "made"));
        EXPECT_FALSE(f.open((dir / "TOFILE.XTI").string(), c.mode));
        EXPECT_EQ(readFile(dir / "elsewhere" / "kept"), "kept");

        ASSERT_TRUE(f.open((dir / "TOFILE.XTI").string(), c.mode, Links::Follow));
        ASSERT_TRUE(f.write("new"));
        f.close();
        // What the file holds now depends on the mode: Create leaves "new", Append "keptnew". So
        // the check asks just for a change.
        EXPECT_NE(readFile(dir / "elsewhere" / "kept"), "kept");
    }
    TempDir dir;
    writeFile(dir / "target", "text");
    std::filesystem::create_symlink(dir / "target", dir / "LINK");
    std::filesystem::create_symlink(dir / "gone", dir / "GONE");
    DosFile f;
    ASSERT_TRUE(f.open((dir / "LINK").string(), OpenMode::Read));
    EXPECT_EQ(f.readAll().value_or(""), "text");
    f.close();
    // The helpers that open a file for writing on the caller's behalf keep to the same rule, and
    // the missing target shows that nothing was written through the link.
    EXPECT_FALSE(writeWholeFile((dir / "GONE").string(), "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    EXPECT_FALSE(copyFile((dir / "target").string(), (dir / "GONE").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    // With Links::Follow the text lands in the link's target.
    EXPECT_TRUE(writeWholeFile((dir / "LINK").string(), "through", Links::Follow));
    EXPECT_EQ(readFile(dir / "target"), "through");
}

}  // namespace
}  // namespace quillon::platform
