// Settings files the program does not understand: read by their defaults,
// reported once, never rewritten.
#include "IniTestFiles.h"

#include "config/ConfigError.h"
#include "config/IniFile.h"
#include "config/SettingsAccessors.h"
#include "errors/Notices.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

using config::ConfigError;
using config::ConfigErrorKind;
using config::IniFile;

namespace {

const QString kName = QStringLiteral("properties.ini");

// Collects the notices reported while it lives.
class NoticeCatcher {
public:
    // Routes every notice into the notices list. The destructor resets the sink, so no notice
    // reaches a destroyed catcher. Copying is deleted because the sink captures this.
    NoticeCatcher()
    {
        kx::setNoticeSink([this](const QString &text) { notices << text; });
    }
    ~NoticeCatcher() { kx::setNoticeSink({}); }
    NoticeCatcher(const NoticeCatcher &) = delete;
    NoticeCatcher &operator=(const NoticeCatcher &) = delete;
    QStringList notices;
};

// Two well-formed keys; several damaged cases append to it, so readable keys sit beside the
// damage.
const QByteArray kGood = "[price.dbf]\r\nIDRow=IDRow;1;IDRow;N;Y;Y;0\r\nZak=Zak;5;Zak;Y;N;N;0\r\n";

// A linear congruential generator with the fixed seed 12345 gives the same bytes on each run.
// char(x >> 16) keeps bits 16..23; without zeros, a 0 byte becomes 1.
QByteArray garbage(int size, bool withZero)
{
    QByteArray bytes;
    quint32 x = 12345;
    while (bytes.size() < size) {
        x = x * 1103515245u + 12345u;
        char c = char(x >> 16);
        if (!withZero && c == 0)
            c = 1;
        bytes.append(c);
    }
    return bytes;
}

struct DamageCase {
    const char *name;
    QByteArray bytes;
    bool damaged;
};

const DamageCase kCases[] = {
    {"binary garbage", garbage(400, true), true},
    {"binary garbage without zero bytes", garbage(400, false), true},
    {"a zero byte in a value", QByteArray("[price.dbf]\r\nZak=Zak;5;Z") + '\0' + "k;Y;N;N;0\r\n" + kGood, true},
    {"broken UTF-8 after a byte order mark", "\xEF\xBB\xBF[price.dbf]\r\nZak=\xD0\xD0\xD0\r\n", true},
    {"cut in a key", kGood + "[ЗАКАЗ]\r\nActiveCus", true},
    {"cut in a section name", kGood + "[ЗАК", true},
    {"a line of text", kGood + "this is not a setting\r\n", true},
    {"a key without a name", kGood + "=Y\r\n", true},
    // What the program and administrators write is understood.
    {"sections, keys, comments, blanks", "; comment\r\n# note\r\n\r\n" + kGood + "  \r\n[X]\r\nK=\r\n", false},
    {"cut after a value", kGood + "[ЗАКАЗ]\r\nActiveCustomerID=1", false},
    {"control characters in a value", "[Modem]\r\nPassword=\x01\x02\x1F\x7F\r\n", false},
    {"an empty file", "", false},
};

class DamagedSettingsFile : public ::testing::TestWithParam<DamageCase> {};

// A damaged file reads as the defaults, is reported once naming it, and a
// write into it is refused with the file left byte for byte.
TEST_P(DamagedSettingsFile, IsReadByDefaultsReportedOnceAndNeverRewritten)
{
    const DamageCase &c = GetParam();
    IniTestFolder folder;
    folder.putBytes(kName, c.bytes);
    const QString path = folder.path(kName);
    NoticeCatcher catcher;
    const IniFile ini(path);

    // damage() is nonempty exactly for the cases marked damaged.
    EXPECT_EQ(!ini.damage().isEmpty(), c.damaged) << ini.damage().toStdString();
    // Three reads, so that one notice per file can be told apart from one per read.
    for (int i = 0; i < 3; ++i)
        ini.readString(QStringLiteral("price.dbf"), QStringLiteral("IDRow"), QStringLiteral("default"));
    if (!c.damaged) {
        EXPECT_TRUE(catcher.notices.isEmpty());
        return;
    }
    // Zak is well formed in kGood, yet a damaged file gives the default: nothing in it is read.
    EXPECT_EQ(ini.readString(QStringLiteral("price.dbf"), QStringLiteral("Zak"), QStringLiteral("default")),
              QStringLiteral("default"));
    ASSERT_EQ(catcher.notices.size(), 1);
    EXPECT_TRUE(catcher.notices[0].startsWith(QStringLiteral("Файл настроек %1 не читается или повреждён").arg(path)))
        << catcher.notices[0].toStdString();

    try {
        // A write into a damaged file must throw ConfigError of kind NotWritten and leave the file
        // as it was.
        ini.writeString(QStringLiteral("price.dbf"), QStringLiteral("Zak"), QStringLiteral("Zak;5;Zak;Y;N;N;120"));
        ADD_FAILURE() << "a damaged file was written";
    } catch (const ConfigError &e) {
        EXPECT_EQ(e.kind(), ConfigErrorKind::NotWritten);
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("Изменение не записано: файл настроек ") + path))
            << e.userMessage().toStdString();
    }
    // Layout writes pass over it without a second message.
    config::writeLayout([&] { ini.writeInteger(QStringLiteral("ПРАЙС"), QStringLiteral("Top"), 10); });
    EXPECT_EQ(config::SettingsAccessors(path).GetDeltaEx(), config::SettingsAccessors::kDefaultDeltaEx);
    // The file is unchanged byte for byte after both writes.
    EXPECT_EQ(folder.bytes(kName), c.bytes);
    EXPECT_EQ(catcher.notices.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettingsFile, ::testing::ValuesIn(kCases), kx::testsupport::byName);

} // namespace
