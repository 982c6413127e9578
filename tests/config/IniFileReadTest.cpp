/*
 * Checks how IniFile reads. A table of ReadCase rows runs as separate parameterized tests: each
 * writes optional file text into a fresh IniTestFolder, reads one key as string, integer or
 * boolean, and compares the result turned back into text. Further tests cover files in code page
 * 1251 and UTF-8 with a byte order mark, the 2047-character cut of values, listing of sections and
 * keys in file order, and an oversized file. A last test checks that one IniFile object notices
 * each change another writer makes between its reads.
 */
#include "IniTestFiles.h"

#include "config/IniFile.h"
#include "tests/support/CaseNames.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using config::IniFile;

namespace {

// Selects which of the three read methods a case goes through.
enum class As { String, Integer, Bool };

struct ReadCase {
    const char *label;
    const char16_t *file; // nullptr: no file at all
    const char16_t *section;
    const char16_t *key;
    As as;
    const char16_t *defaultValue; // string default, or the integer / 0|1 as text
    const char16_t *expected;
};

// Turns every kind of read into text, so that one string column holds the expected result for all
// three. Integers print through QString::number, and booleans print as "1" or "0".
QString readAsText(const IniFile &ini, const ReadCase &c)
{
    const QString section = QString::fromUtf16(c.section);
    const QString key = QString::fromUtf16(c.key);
    const QString def = QString::fromUtf16(c.defaultValue);
    switch (c.as) {
    case As::String: return ini.readString(section, key, def);
    // The default column is parsed with toInt. For example, u"280" passes 280, and the printed
    // result is compared with the expected text.
    case As::Integer: return QString::number(ini.readInteger(section, key, def.toInt()));
    // Only a default of exactly "1" passes true; any other text passes false.
    case As::Bool: return ini.readBool(section, key, def == u"1") ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

// The rows pin down the integer parser. Hex with 0x or 0X is read as a 32-bit pattern, so
// 0xFFFFFFFF gives -1, while 0x100000000 falls back to the default. Decimal accepts -2147483648
// but not 2147483648. A value that is only partly numeric, such as 12abc or 1.5, gives the
// default. As booleans, 2 and -1 both read as true.
const ReadCase kReadCases[] = {
    {"missing file gives default", nullptr, u"Main", u"Top", As::Integer, u"280", u"280"},
    {"missing section gives default", u"[Other]\r\nTop=1\r\n", u"Main", u"Top", As::Integer, u"280", u"280"},
    {"missing key gives default", u"[Main]\r\nLeft=1\r\n", u"Main", u"Top", As::Integer, u"280", u"280"},
    {"key of another section is not seen", u"[A]\r\nTop=1\r\n[Main]\r\n", u"Main", u"Top", As::Integer, u"7", u"7"},
    {"plain string", u"[Modem]\r\nPhone=8-800\r\n", u"Modem", u"Phone", As::String, u"", u"8-800"},
    {"section and key ignore Latin case", u"[price.dbf]\r\nDBFCaption=Прайс\r\n", u"PRICE.DBF", u"dbfcaption",
     As::String, u"", u"Прайс"},
    {"Cyrillic section ignores case", u"[ЗАКАЗ]\r\nActivePercent=12\r\n", u"заказ", u"ActivePercent", As::String, u"",
     u"12"},
    {"Cyrillic key ignores case, Ё included", u"[Окна]\r\nЁлка=1\r\n", u"ОКНА", u"ёЛКА", As::String, u"", u"1"},
    {"blanks around names and value are dropped", u"  [ Main ]  \r\n  Top  =  12  \r\n", u"Main", u"Top", As::String,
     u"", u"12"},
    {"value keeps inner blanks and equals signs", u"[S]\r\nK=a = b;c\r\n", u"S", u"K", As::String, u"", u"a = b;c"},
    {"quotes are part of the value", u"[S]\r\nK=\"\"\r\n", u"S", u"K", As::String, u"x", u"\"\""},
    {"empty value is empty, not the default", u"[S]\r\nK=\r\n", u"S", u"K", As::String, u"x", u""},
    {"first of two sections wins", u"[S]\r\nK=1\r\n[s]\r\nK=2\r\n", u"S", u"K", As::String, u"", u"1"},
    {"first of two keys wins", u"[S]\r\nK=1\r\nk=2\r\n", u"S", u"K", As::String, u"", u"1"},
    {"comment lines are no keys", u"[S]\r\n;K=1\r\n", u"S", u";K", As::String, u"d", u"d"},
    {"LF line ends", u"[S]\nA=1\nB=2\n", u"S", u"B", As::String, u"", u"2"},
    {"CR line ends", u"[S]\rA=1\rB=2\r", u"S", u"B", As::String, u"", u"2"},
    {"last line without line end", u"[S]\r\nB=2", u"S", u"B", As::String, u"", u"2"},
    {"decimal integer", u"[S]\r\nN=546\r\n", u"S", u"N", As::Integer, u"0", u"546"},
    {"negative integer", u"[S]\r\nN=-2\r\n", u"S", u"N", As::Integer, u"0", u"-2"},
    {"hex integer", u"[S]\r\nN=0x1F\r\n", u"S", u"N", As::Integer, u"0", u"31"},
    {"hex with capital X", u"[S]\r\nN=0XfF\r\n", u"S", u"N", As::Integer, u"0", u"255"},
    {"hex is a 32-bit pattern", u"[S]\r\nN=0xFFFFFFFF\r\n", u"S", u"N", As::Integer, u"0", u"-1"},
    {"hex longer than 32 bits is no integer", u"[S]\r\nN=0x100000000\r\n", u"S", u"N", As::Integer, u"5", u"5"},
    {"bare 0x is no integer", u"[S]\r\nN=0x\r\n", u"S", u"N", As::Integer, u"5", u"5"},
    {"dollar hex is no integer", u"[S]\r\nN=$10\r\n", u"S", u"N", As::Integer, u"5", u"5"},
    {"trailing letters give default", u"[S]\r\nN=12abc\r\n", u"S", u"N", As::Integer, u"-1", u"-1"},
    {"decimal point gives default", u"[S]\r\nN=1.5\r\n", u"S", u"N", As::Integer, u"-1", u"-1"},
    {"empty integer gives default", u"[S]\r\nN=\r\n", u"S", u"N", As::Integer, u"9", u"9"},
    {"sign alone gives default", u"[S]\r\nN=-\r\n", u"S", u"N", As::Integer, u"9", u"9"},
    {"overflow gives default", u"[S]\r\nN=2147483648\r\n", u"S", u"N", As::Integer, u"9", u"9"},
    {"lowest integer", u"[S]\r\nN=-2147483648\r\n", u"S", u"N", As::Integer, u"9", u"-2147483648"},
    {"boolean 1", u"[FTP]\r\nPassive=1\r\n", u"FTP", u"Passive", As::Bool, u"0", u"1"},
    {"boolean 2 is true", u"[FTP]\r\nPassive=2\r\n", u"FTP", u"Passive", As::Bool, u"0", u"1"},
    {"boolean -1 is true", u"[FTP]\r\nPassive=-1\r\n", u"FTP", u"Passive", As::Bool, u"0", u"1"},
    {"boolean 0", u"[FTP]\r\nPassive=0\r\n", u"FTP", u"Passive", As::Bool, u"1", u"0"},
    {"boolean abc gives default false", u"[FTP]\r\nPassive=abc\r\n", u"FTP", u"Passive", As::Bool, u"0", u"0"},
    {"boolean abc gives default true", u"[FTP]\r\nPassive=abc\r\n", u"FTP", u"Passive", As::Bool, u"1", u"1"},
    {"boolean absent", u"", u"FTP", u"Passive", As::Bool, u"0", u"0"},
};

// No fixture state of its own. Each row reaches the test through GetParam.
class IniFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniFileRead, GivesStoredValueOrDefault)
{
    const ReadCase &c = GetParam();
    // A fresh folder for each case, so a file from one row never shows up in another.
    IniTestFolder folder;
    // A null file leaves test.ini absent. An empty u"" still creates an empty file, as in the
    // "boolean absent" row.
    if (c.file)
        folder.putText(QStringLiteral("test.ini"), QString::fromUtf16(c.file));
    // The IniFile is built on the path whether or not a file exists there.
    const IniFile ini(folder.path(QStringLiteral("test.ini")));
    // Compared as std::string so that gtest prints both texts on a mismatch.
    EXPECT_EQ(readAsText(ini, c).toStdString(), QString::fromUtf16(c.expected).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFileRead, ::testing::ValuesIn(kReadCases), kx::testsupport::byLabel);

TEST(IniFileReadText, TextIsCodePage1251OnDisk)
{
    IniTestFolder folder;
    // "[ЗАКАЗ]" and the value "Аптека №1" spelled in code page 1251 bytes.
    folder.putBytes(QStringLiteral("t.ini"),
                    QByteArray("[\xC7\xC0\xCA\xC0\xC7]\r\nActiveCustomer=\xC0\xEF\xF2\xE5\xEA\xE0 \xB9"
                               "1\r\n"));
    const IniFile ini(folder.path(QStringLiteral("t.ini")));
    // Looking the key up with the section name as Unicode text only succeeds if the stored bytes
    // were decoded as code page 1251.
    EXPECT_EQ(ini.readString(QStringLiteral("ЗАКАЗ"), QStringLiteral("ActiveCustomer")), QStringLiteral("Аптека №1"));
}

TEST(IniFileReadText, UnicodeFileWithByteOrderMarkIsRead)
{
    IniTestFolder folder;
    // EF BB BF is the UTF-8 byte order mark, and the rest is UTF-8. The file must therefore be
    // read as UTF-8 instead of code page 1251, and the lookups in lower case also check Cyrillic
    // case folding.
    folder.putBytes(QStringLiteral("t.ini"),
                    QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Шрифт]\nИмя=Тахома\n").toUtf8());
    const IniFile ini(folder.path(QStringLiteral("t.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("шрифт"), QStringLiteral("имя")), QStringLiteral("Тахома"));
}

TEST(IniFileReadText, ValuesAreCutAt2047Characters)
{
    IniTestFolder folder;
    // 3000 characters, well past the cut; only the first 2047 come back.
    const QString longValue = QString(3000, u'я');
    folder.putText(QStringLiteral("t.ini"), QStringLiteral("[S]\r\nK=") + longValue + QStringLiteral("\r\n"));
    const IniFile ini(folder.path(QStringLiteral("t.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K")), longValue.left(2047));
}

TEST(IniFileReadText, SectionsAndKeysAreListedInFileOrder)
{
    IniTestFolder folder;
    // The blank line between the sections counts as neither a key nor a section.
    folder.putText(
        QStringLiteral("t.ini"),
        QStringLiteral("[price.dbf]\r\nDBFCaption=Прайс\r\nZak=Zak;5;Zak;Y;N;N;0\r\n\r\n[Архив]\r\nTop=1\r\n"));
    const IniFile ini(folder.path(QStringLiteral("t.ini")));
    // Names come back spelled as in the file, while lookups ignore case.
    EXPECT_EQ(ini.readSections(), QStringList({QStringLiteral("price.dbf"), QStringLiteral("Архив")}));
    EXPECT_EQ(ini.readSection(QStringLiteral("PRICE.DBF")),
              QStringList({QStringLiteral("DBFCaption"), QStringLiteral("Zak")}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("архив")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("архив"), QStringLiteral("TOP")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("архив"), QStringLiteral("Left")));
    // An unknown section gives an empty list, not an error.
    EXPECT_TRUE(ini.readSection(QStringLiteral("none")).isEmpty());
}

TEST(IniFileReadText, OversizedFileIsReportedNotRead)
{
    IniTestFolder folder;
    // One byte past IniFile::kMaxFileSize. Reading must throw std::runtime_error instead of
    // returning the default.
    folder.putBytes(QStringLiteral("t.ini"), QByteArray(IniFile::kMaxFileSize + 1, 'x'));
    const IniFile ini(folder.path(QStringLiteral("t.ini")));
    EXPECT_THROW(ini.readString(QStringLiteral("S"), QStringLiteral("K")), std::runtime_error);
}

} // namespace

namespace {

// A file read once is looked at, not read, while it stays the same: every
// way another writer can change it is still seen at the next read, down to
// the same number of bytes rewritten in place with the old modification
// time put back (only the change time tells).
TEST(IniFileReadText, EveryChangeByAnotherWriterIsSeen)
{
    IniTestFolder folder;
    const QString name = QStringLiteral("KXOrders.ini");
    const QString file = folder.path(name);
    // Overwrites the file through a ReadWrite open without truncating, so for text of equal length
    // both the file and its size stay the same. With keepTimes, it puts back the access and
    // modification times taken before the write.
    const auto rewriteInPlace = [&](const QByteArray &bytes, bool keepTimes) {
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        if (keepTimes) {
            // utimensat takes the access time first and the modification time second.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        }
    };
    // The changes run in order on the same file, and each depends on the one before it. For
    // example, "removed" deletes the file that "replaced by another file" put there, and "made
    // again" creates it anew.
    struct Case {
        const char *change;
        std::function<void()> make;
        const char *expected;
    } cases[] = {
        {"another object's write",
         [&] { IniFile(file).writeString(QStringLiteral("Main"), QStringLiteral("Top"), QStringLiteral("2")); }, "2"},
        {"the same size rewritten in place", [&] { rewriteInPlace("[Main]\r\nTop=3\r\n", false); }, "3"},
        {"the same size in place, the modification time put back", [&] { rewriteInPlace("[Main]\r\nTop=4\r\n", true); },
         "4"},
        {"replaced by another file",
         [&] {
             folder.putText(QStringLiteral("new.ini"), QStringLiteral("[Main]\r\nTop=55\r\n"));
             QFile::remove(file);
             // Removing and then renaming puts a different file at the same path.
             QFile::rename(folder.path(QStringLiteral("new.ini")), file);
         },
         "55"},
        {"removed", [&] { QFile::remove(file); }, "280"},
        {"made again", [&] { folder.putText(name, QStringLiteral("[Main]\r\nTop=6\r\n")); }, "6"},
    };
    folder.putText(name, QStringLiteral("[Main]\r\nTop=1\r\n"));
    const IniFile ini(file);
    // The first read must see the initial Top=1.
    ASSERT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Top"), 280), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // Two reads before each change make sure the object has taken in the current file, and
        // both must agree. The change that follows then has to be noticed against that state.
        ASSERT_EQ(ini.readInteger(QStringLiteral("Main"), QStringLiteral("Top"), 280),
                  ini.readInteger(QStringLiteral("Main"), QStringLiteral("Top"), 280));
        c.make();
        EXPECT_EQ(ini.readString(QStringLiteral("Main"), QStringLiteral("Top"), QStringLiteral("280")),
                  QString::fromLatin1(c.expected));
    }
}

} // namespace
