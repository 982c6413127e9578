/*
 * Checks password scrambling. ScramblePassword xors each byte with the low eight bits of its
 * distance from the end, so applying it twice restores the input. storedPasswordForm turns a plain
 * password into the text kept in the settings file. Passwords whose scrambled form would contain
 * NUL, CR or LF, start or end with a blank or tab, or start with the marker are stored with
 * kHexPasswordMarker in front. A sweep over every two-byte password checks that each stored form
 * survives a settings line and reads back.
 */
#include "IniTestFiles.h"

#include "config/IniDocument.h"
#include "config/IniFile.h"
#include "config/PasswordScrambler.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsKeys.h"
#include "tables/LanguageDriver.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ScramblePassword, CombinesEachByteWithItsDistanceFromTheEnd)
{
    // 0x61^3=0x62, 0x62^2=0x60, 0x63^1=0x62.
    EXPECT_EQ(config::ScramblePassword(QByteArray("abc")), QByteArray("\x62\x60\x62"));
    // A single byte is at distance 1: 0x61^1=0x60.
    EXPECT_EQ(config::ScramblePassword(QByteArray("a")), QByteArray("\x60"));
    EXPECT_EQ(config::ScramblePassword(QByteArray()), QByteArray());
    // Only the low eight bits of the distance count: 256 xors the first byte with 0.
    const QByteArray long256(256, 'q');
    const QByteArray scrambled = config::ScramblePassword(long256);
    EXPECT_EQ(scrambled[0], 'q');
    // The last byte is at distance 1.
    EXPECT_EQ(scrambled[255], char('q' ^ 1));
}

TEST(ScramblePassword, IsItsOwnInverseOnCyrillicText)
{
    const QString plain = QStringLiteral("Пароль№1 ёЁ");
    const QString scrambled = config::ScramblePassword(plain);
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(scrambled.size(), plain.size());
    // The QString form keeps the length, and applying it twice gives back the plain text, Ё and №
    // included.
    EXPECT_EQ(config::ScramblePassword(scrambled), plain);
}

TEST(StoredPassword, OrdinaryPasswordsAreStoredScrambledAsTheyAre)
{
    // "b`b" is the scrambled "abc", so an ordinary password is stored without the marker.
    EXPECT_EQ(config::storedPasswordForm(QStringLiteral("abc")), QStringLiteral("b`b"));
    EXPECT_EQ(config::storedPasswordForm(QString()), QString());
    EXPECT_EQ(config::plainPasswordFromStored(QStringLiteral("b`b")), QStringLiteral("abc"));
}

// Plain passwords whose scrambled bytes cannot live in a text line as they are.
struct HardCase {
    const char *label;
    QByteArray plainBytes; // code page 1251
};

const HardCase kHardCases[] = {
    {"byte equal to its scrambling value gives NUL",
     QByteArray("a\x02"
                "c")},
    {"scrambled CR",
     QByteArray("x\x0F"
                "y")}, // 0x0F ^ 2 = 0x0D
    {"scrambled LF",
     QByteArray("\x08"
                "b")}, // 0x08 ^ 2 = 0x0A
    {"scrambled blank at the start",
     QByteArray("\x23"
                "bc")}, // 0x23 ^ 3 = ' '
    {"scrambled blank at the end", QByteArray("ab!")}, // '!' ^ 1 = ' '
    {"scrambled tab at the end", QByteArray("\x08")}, // 0x08 ^ 1 = '\t'
    {"scrambled text starting with the marker", config::ScramblePassword(QByteArray("{KXHEX}zz"))},
};

class HardPasswords : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardPasswords, ReadBackExactlyThroughTheSettingsFile)
{
    // The plain bytes are decoded from code page 1251 into the text the setter receives.
    const QString plain = codepages::CodePage::byNumber(1251).decode(GetParam().plainBytes);
    IniTestFolder folder;
    const config::SettingsAccessors settings(folder.path(QStringLiteral("KXOrders.ini")));
    settings.SetModemPassword(plain);
    // Read raw through IniFile to see the stored form, then through the accessor to check the
    // password comes back.
    const QString stored =
        config::IniFile(settings.settingsFileName()).readString(config::keys::kModem, config::keys::kPassword);
    EXPECT_TRUE(stored.startsWith(QLatin1String(config::kHexPasswordMarker))) << stored.toStdString();
    EXPECT_EQ(settings.GetModemPassword(), plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, HardPasswords, ::testing::ValuesIn(kHardCases), kx::testsupport::byLabel);

// Every stored form must survive a settings line: no line break or NUL, and
// nothing at either end that reading trims.
TEST(StoredPassword, EveryTwoBytePasswordHasALineSafeFormThatReadsBack)
{
    // 256 times 256 pairs, so every byte value appears at both positions.
    const codepages::CodePage &cp = codepages::CodePage::byNumber(1251);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const QString plain = cp.decode(QByteArray{char(a), char(b)});
            const QString stored = config::storedPasswordForm(plain);
            // trimIniText leaves the stored form unchanged, so it has no blank at either end.
            ASSERT_EQ(config::trimIniText(stored), stored) << a << " " << b;
            ASSERT_FALSE(stored.contains(u'\r') || stored.contains(u'\n') || stored.contains(QChar(0)))
                << a << " " << b;
            ASSERT_EQ(config::plainPasswordFromStored(stored), plain) << a << " " << b;
        }
    }
}

TEST(StoredPassword, OrdinaryPasswordReadsBackFromTheFile)
{
    IniTestFolder folder;
    // An unmarked stored value reads back as its unscrambled text.
    folder.putText(QStringLiteral("KXOrders.ini"), QStringLiteral("[Modem]\r\nPassword=b`b\r\n"));
    const config::SettingsAccessors settings(folder.path(QStringLiteral("KXOrders.ini")));
    EXPECT_EQ(settings.GetModemPassword(), QStringLiteral("abc"));
    settings.SetModemPassword(QStringLiteral("абв"));
    // The setter stores "абв" scrambled with no marker, since its bytes need none.
    EXPECT_EQ(folder.text(QStringLiteral("KXOrders.ini")),
              QStringLiteral("[Modem]\r\nPassword=") + config::ScramblePassword(QStringLiteral("абв"))
                  + QStringLiteral("\r\n"));
}

} // namespace
