/*
 * Checks how IniFile writes. Files and sections are created in code page 1251 with CRLF lines. A
 * table of before/after texts shows that one write changes only its own line and adds missing keys
 * and sections, and further tests cover typed, batched and refused writes. A second group checks
 * the ConfigError message and kind when a path or permission refuses the write. When running as
 * root, unprivileged() forks a child that drops to user 65534, because permission bits do not bind
 * root. The last tests cover a writable file in a read-only folder, which is changed in place and
 * keeps its old text on a full disk.
 */
#include "IniTestFiles.h"

#include "config/ConfigError.h"
#include "config/IniFile.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

using config::ConfigError;
using config::IniFile;

namespace {

const QString kName = QStringLiteral("KXOrders.ini");

TEST(IniFileWrite, CreatesFileAndSectionInCodePage1251)
{
    IniTestFolder folder;
    const IniFile ini(folder.path(kName));
    ini.writeString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer"), QStringLiteral("Аптека"));
    // The expected bytes show CRLF line ends and nothing in front of the section line.
    EXPECT_EQ(folder.bytes(kName), QByteArray("[\xC7\xC0\xCA\xC0\xC7]\r\nActiveCustomer=\xC0\xEF\xF2\xE5\xEA\xE0\r\n"));
    // Reading back with lower-case names finds the value just written.
    EXPECT_EQ(ini.readString(QStringLiteral("заказ"), QStringLiteral("activecustomer")), QStringLiteral("Аптека"));
}

// The before and after texts go through putText and text(), so they are encoded and decoded as
// code page 1251.
struct WriteCase {
    const char *label;
    const char16_t *before;
    const char16_t *section;
    const char16_t *key;
    const char16_t *value;
    const char16_t *after;
};

// The rows fix the rules of a write. The key's spelling in the file is kept, while blanks around
// '=' are dropped, so "Top = 1" becomes "Top=280". A new key goes after the last key of its
// section and before the blank line. A missing section goes at the end of the file. The file's own
// line end style is reused.
const WriteCase kWriteCases[] = {
    {"replaces the value and keeps the key's spelling, other lines untouched",
     u"; note\r\n[Main]\r\nTop = 1\r\nLeft=2\r\n", u"MAIN", u"top", u"280",
     u"; note\r\n[Main]\r\nTop=280\r\nLeft=2\r\n"},
    {"adds a key at the end of its section, before the blank line", u"[Main]\r\nTop=1\r\n\r\n[Path]\r\nPrice=/x/\r\n",
     u"main", u"Left", u"367", u"[Main]\r\nTop=1\r\nLeft=367\r\n\r\n[Path]\r\nPrice=/x/\r\n"},
    {"adds a key to an empty last section", u"[A]\r\nx=1\r\n[B]\r\n", u"b", u"K", u"v",
     u"[A]\r\nx=1\r\n[B]\r\nK=v\r\n"},
    {"adds a missing section at the end", u"[A]\r\nx=1\r\n", u"Архив", u"Top", u"-2",
     u"[A]\r\nx=1\r\n[Архив]\r\nTop=-2\r\n"},
    {"keeps LF line ends of the file", u"[A]\nx=1\n", u"A", u"y", u"2", u"[A]\nx=1\ny=2\n"},
    {"writes the value as typed, quotes and semicolons included", u"", u"price.dbf", u"Name",
     u"Name;2;\"Full name\";Y;Y;N;250", u"[price.dbf]\r\nName=Name;2;\"Full name\";Y;Y;N;250\r\n"},
    {"an empty value", u"[A]\r\nx=1\r\n", u"A", u"x", u"", u"[A]\r\nx=\r\n"},
};

class IniFileWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniFileWriteCases, ChangesOnlyWhatIsWritten)
{
    const WriteCase &c = GetParam();
    IniTestFolder folder;
    // The file is always written first, so the row with u"" starts from an empty file rather than
    // none.
    folder.putText(kName, QString::fromUtf16(c.before));
    IniFile(folder.path(kName))
        .writeString(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QString::fromUtf16(c.value));
    EXPECT_EQ(folder.text(kName).toStdString(), QString::fromUtf16(c.after).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileWriteCases, ::testing::ValuesIn(kWriteCases), kx::testsupport::byLabel);

TEST(IniFileWrite, TypedValuesAreStoredAsText)
{
    IniTestFolder folder;
    const IniFile ini(folder.path(kName));
    // Integers and booleans are stored as decimal text, with true as 1 and false as 0. Sections
    // appear in the order they were first written.
    ini.writeInteger(QStringLiteral("Main"), QStringLiteral("Top"), -2);
    ini.writeBool(QStringLiteral("FTP"), QStringLiteral("Passive"), true);
    ini.writeBool(QStringLiteral("FTP"), QStringLiteral("Other"), false);
    EXPECT_EQ(folder.text(kName), QStringLiteral("[Main]\r\nTop=-2\r\n[FTP]\r\nPassive=1\r\nOther=0\r\n"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Top"), 0), -2);
    EXPECT_TRUE(ini.readBool(QStringLiteral("FTP"), QStringLiteral("Passive"), false));
}

TEST(IniFileWrite, EveryAccessSeesTheFileAsItIsNow)
{
    IniTestFolder folder;
    const IniFile ini(folder.path(kName));
    ini.writeInteger(QStringLiteral("Prescription"), QStringLiteral("NumZ"), 4);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Prescription"), QStringLiteral("NumZ"), 0), 4);
    // Replaced between two calls on the same object. The next read returns 11, and the write that
    // follows keeps NumZ=11 and appends Other.
    folder.putText(kName, QStringLiteral("[Prescription]\r\nNumZ=11\r\n")); // another writer
    EXPECT_EQ(ini.readInteger(QStringLiteral("Prescription"), QStringLiteral("NumZ"), 0), 11);
    ini.writeInteger(QStringLiteral("Prescription"), QStringLiteral("Other"), 1);
    EXPECT_EQ(folder.text(kName), QStringLiteral("[Prescription]\r\nNumZ=11\r\nOther=1\r\n"));
}

TEST(IniFileWrite, CharactersOutsideCodePage1251BecomeQuestionMarks)
{
    IniTestFolder folder;
    const IniFile ini(folder.path(kName));
    // U+4E2D has no code page 1251 byte, so it is stored as '?' and reads back that way.
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\u4E2Dб"));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("a?б"));
}

TEST(IniFileWrite, LineBreaksInValuesOrNamesAreRefusedAndNothingIsWritten)
{
    IniTestFolder folder;
    const IniFile ini(folder.path(kName));
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    const QByteArray before = folder.bytes(kName);
    // The refused inputs are a line break in a value, '=' in a key, ']' in a section name, and a
    // key that is only a blank.
    EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\r\n[X]")), ConfigError);
    EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("a")), ConfigError);
    EXPECT_THROW(ini.writeString(QStringLiteral("S]"), QStringLiteral("K"), QStringLiteral("a")), ConfigError);
    EXPECT_THROW(ini.writeString(QStringLiteral("S"), QStringLiteral(" "), QStringLiteral("a")), ConfigError);
    // The bytes after all the refusals equal the bytes from before them.
    EXPECT_EQ(folder.bytes(kName), before);
}

// Values written together are all stored, or none when one name or value is refused.
TEST(IniFileWrite, SeveralValuesOfASectionAreWrittenTogetherOrNotAtAll)
{
    IniTestFolder folder;
    const IniFile ini(folder.path(kName));
    ini.writeString(QStringLiteral("S"), QStringLiteral("Kept"), QStringLiteral("0"));
    // One call appends A and B after the existing Kept key.
    ini.writeStrings(QStringLiteral("S"),
                     {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")}});
    EXPECT_EQ(folder.bytes(kName), QByteArray("[S]\r\nKept=0\r\nA=1\r\nB=2\r\n"));
    const QByteArray before = folder.bytes(kName);
    // The first pair is valid, yet nothing is stored, because the second key contains '='. The
    // next call fails the same way on a line break in the second value.
    EXPECT_THROW(
        ini.writeStrings(QStringLiteral("S"),
                         {{QStringLiteral("A"), QStringLiteral("3")}, {QStringLiteral("B=1"), QStringLiteral("4")}}),
        ConfigError);
    EXPECT_THROW(
        ini.writeStrings(QStringLiteral("S"),
                         {{QStringLiteral("A"), QStringLiteral("3")}, {QStringLiteral("B"), QStringLiteral("4\n")}}),
        ConfigError);
    EXPECT_EQ(folder.bytes(kName), before);
}

// The message names the file with its full path.
void expectRefused(const QString &fileName)
{
    const IniFile ini(fileName);
    try {
        ini.writeInteger(QStringLiteral("Main"), QStringLiteral("Top"), 1);
        // FAIL returns only from this helper.
        FAIL() << "write was not refused";
    } catch (const ConfigError &e) {
        // The expected text is "Unable to write to " plus absoluteFilePath, so a relative name is
        // reported resolved against the working folder.
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + QFileInfo(fileName).absoluteFilePath());
    }
}

TEST(IniFileWriteRefused, MissingFolder)
{
    IniTestFolder folder;
    // The missing folders are not created; the write is refused.
    expectRefused(folder.path(QStringLiteral("no/such/folder/") + kName));
}

TEST(IniFileWriteRefused, NameOfAFolder)
{
    IniTestFolder folder;
    // A folder already holds the file's name.
    QDir(folder.folder()).mkdir(kName);
    expectRefused(folder.path(kName));
}

TEST(IniFileWriteRefused, ParentIsAFile)
{
    IniTestFolder folder;
    folder.putText(QStringLiteral("plain"), QStringLiteral("x"));
    // The path goes through a plain file as though it were a folder.
    expectRefused(folder.path(QStringLiteral("plain/") + kName));
}

TEST(IniFileWriteRefused, RelativeNameIsReportedInFull)
{
    // Relative to the process's working folder, yet the message must show the absolute path.
    const QString relative = QStringLiteral("no-such-folder-kx/") + kName;
    expectRefused(relative);
}

// Used as both the user id and the group id of the child.
constexpr uid_t kNobody = 65534;

// Permissions do not bind the super-user, so then the attempt runs in a child
// process that has dropped to an unprivileged user. Returns what went wrong.
std::string unprivileged(const std::function<std::string()> &attempt)
{
    // Not root: permissions already apply, so the attempt runs in this process.
    if (geteuid() != 0)
        return attempt();
    // The child reports through a pipe because its results would not otherwise reach the parent.
    // An empty report means success.
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // setgid comes first because after setuid the child could no longer change its group.
        std::string problem = (setgid(kNobody) == 0 && setuid(kNobody) == 0) ? attempt() : "cannot drop privileges";
        [[maybe_unused]] const auto n = write(fds[1], problem.data(), problem.size());
        // _exit skips the exit-time cleanup the child copied from the parent.
        _exit(0);
    }
    // The parent closes its write end so that read sees end of file once the child has exited.
    close(fds[1]);
    std::string problem;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return problem;
}

// Returns an empty string when the write is refused with the expected full-path message, otherwise
// a description of what happened.
std::string refusalProblem(const QString &fileName)
{
    return unprivileged([&]() -> std::string {
        try {
            IniFile(fileName).writeInteger(QStringLiteral("Main"), QStringLiteral("Top"), 1);
            return "write was not refused";
        } catch (const ConfigError &e) {
            const QString expected = QStringLiteral("Unable to write to ") + QFileInfo(fileName).absoluteFilePath();
            return e.message() == expected ? std::string() : "message: " + e.message().toStdString();
        }
    });
}

// Gives each test a folder; makeFolderReadOnly takes away write permission on it.
class ReadOnlyFolder : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Restores owner read and write on the file, and owner access on the folder, even when the
        // file was never made. Without this, the temporary folder could be left undeletable.
        QFile::setPermissions(folder_.path(kName), QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(folder_.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Readable and enterable by everyone, writable by nobody.
    void makeFolderReadOnly()
    {
        QFile::setPermissions(folder_.folder(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                  | QFile::ExeOther);
    }
    IniTestFolder folder_;
};

TEST_F(ReadOnlyFolder, NewFileIsRefused)
{
    makeFolderReadOnly();
    EXPECT_EQ(refusalProblem(folder_.path(kName)), "");
    // Besides the refusal, no file was created.
    EXPECT_FALSE(QFile::exists(folder_.path(kName)));
}

TEST_F(ReadOnlyFolder, ReadOnlyFileIsRefusedAndKept)
{
    folder_.putText(kName, QStringLiteral("[Main]\r\nTop=5\r\n"));
    // A read-only file inside a read-only folder.
    QFile::setPermissions(folder_.path(kName), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    makeFolderReadOnly();
    EXPECT_EQ(refusalProblem(folder_.path(kName)), "");
    EXPECT_EQ(folder_.text(kName), QStringLiteral("[Main]\r\nTop=5\r\n"));
}

TEST_F(ReadOnlyFolder, WritableFileInReadOnlyFolderIsWrittenInPlace)
{
    folder_.putText(kName, QStringLiteral("[Main]\r\nTop=5\r\n"));
    // As root, the child will run as 65534, so the file is given to that user, for whom it is
    // writable.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder_.path(kName).toLocal8Bit().constData(), kNobody, kNobody), 0);
    }
    makeFolderReadOnly();
    EXPECT_EQ(unprivileged([&]() -> std::string {
                  try {
                      // No new file can be made beside it, so the write has to change the existing
                      // file.
                      IniFile(folder_.path(kName)).writeInteger(QStringLiteral("Main"), QStringLiteral("Top"), 6);
                      return {};
                  } catch (const ConfigError &e) {
                      return e.message().toStdString();
                  }
              }),
              "");
    EXPECT_EQ(folder_.text(kName), QStringLiteral("[Main]\r\nTop=6\r\n"));
}

} // namespace

namespace {

// A file the program may write but not read is not replaced by the defaults
// and the one value.
TEST_F(ReadOnlyFolder, AFileThatCannotBeReadIsNotRewritten)
{
    folder_.putText(kName, QStringLiteral("[Main]\r\nTop=5\r\n"));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder_.path(kName).toLocal8Bit().constData(), kNobody, kNobody), 0);
    }
    // The owner may write the file but not read it.
    QFile::setPermissions(folder_.path(kName), QFile::WriteOwner);
    makeFolderReadOnly();
    EXPECT_EQ(unprivileged([&]() -> std::string {
                  const IniFile ini(folder_.path(kName));
                  // An unreadable file reads as defaults.
                  if (ini.readInteger(QStringLiteral("Main"), QStringLiteral("Left"), 7) != 7)
                      return "not the default";
                  // damage() must report the failed read.
                  if (ini.damage().isEmpty())
                      return "not reported as unreadable";
                  try {
                      ini.writeInteger(QStringLiteral("Main"), QStringLiteral("Left"), 6);
                      return "written";
                  } catch (const ConfigError &e) {
                      // The expected kind is NotWritten: the write is refused instead of replacing
                      // the file with the one value.
                      return e.kind() == config::ConfigErrorKind::NotWritten ? std::string()
                                                                             : e.message().toStdString();
                  }
              }),
              "");
    // Read permission is given back so the parent can check the text.
    QFile::setPermissions(folder_.path(kName), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(folder_.text(kName), QStringLiteral("[Main]\r\nTop=5\r\n"));
}

// In place on a full disk: the room for the new text is taken before the
// first byte changes, so the old text stays whole.
TEST(WritableFileInReadOnlyFolder, OnAFullDiskKeepsItsText)
{
    using kx::testsupport::operator""_KiB;
    kx::testsupport::SmallDisk disk(256_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString folder = disk.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u'/' + kName;
    // Just under a page of the file system: the new key needs another one.
    QByteArray text = "[Main]\r\nTop=5\r\n";
    // Each added line is 47 bytes ("Note=" 5, 40 x's, CRLF 2). Lines are added while one more
    // would still stay under 4090 bytes.
    while (text.size() + 47 < 4090)
        text += "Note=" + QByteArray(40, 'x') + "\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.toLocal8Bit().constData(), kNobody, kNobody), 0);
    }
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::ExeOther);
    // The disk is filled only after the file is written and the folder made read-only.
    ASSERT_GT(disk.fill(), 0);

    EXPECT_EQ(unprivileged([&]() -> std::string {
                  try {
                      // A 200-character value, plus its key and line end, does not fit in the few
                      // bytes left in the file's last page.
                      IniFile(path).writeString(QStringLiteral("Main"), QStringLiteral("Comment"), QString(200, u'y'));
                      return "written on a full disk";
                  } catch (const ConfigError &e) {
                      return e.kind() == config::ConfigErrorKind::NoSpace ? std::string() : e.message().toStdString();
                  }
              }),
              "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // The sizes are compared first, so that a truncated file shows up as such.
    EXPECT_EQ(after.size(), text.size());
    EXPECT_EQ(after, text);
    // No temporary or side file was left beside the settings file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{kName});
}

} // namespace
