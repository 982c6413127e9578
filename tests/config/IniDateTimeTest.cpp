/*
 * Checks date-times in settings files. Each is written in the current locale's short date and long
 * time and read back unchanged, for Russian and US English; a Russian midnight is stored as the
 * date alone. The parser accepts a short time and gives no value for blank, impossible or
 * malformed text. Widened year formats, the choice of program locale and stored forms from earlier
 * runs are checked as well. LocaleScope sets Qt's default locale for one case and restores the
 * previous default when the case ends.
 */
#include "IniTestFiles.h"

#include "config/IniDateTime.h"
#include "config/IniFile.h"
#include "config/ProgramLocale.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Installs a default locale for the test and restores the previous one.
class LocaleScope {
public:
    // previous_ is initialised from QLocale() before setDefault runs, so it holds the default that
    // was in force on entry.
    explicit LocaleScope(const QLocale &locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

struct DateTimeCase {
    QLocale::Language language;
    QLocale::Territory territory;
    QDateTime value;
    const char16_t *stored;
};

// The second case shows midnight stored as the date alone. The US case carries U+202F, a narrow
// no-break space, before PM.
const DateTimeCase kCases[] = {
    {QLocale::Russian, QLocale::Russia, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), u"05.03.2024 14:07:09"},
    {QLocale::Russian, QLocale::Russia, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), u"05.03.2024"},
    {QLocale::Russian, QLocale::Russia, QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1)), u"01.01.1900 00:00:01"},
    {QLocale::English, QLocale::UnitedStates, QDateTime(QDate(2031, 12, 24), QTime(23, 59, 58)),
     u"12/24/2031 11:59:58\u202FPM"},
};

class IniDateTime : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(IniDateTime, StoredInShortDateAndLongTimeAndReadBack)
{
    const DateTimeCase &c = GetParam();
    const LocaleScope scope(QLocale(c.language, c.territory));
    IniTestFolder folder;
    const config::IniFile ini(folder.path(QStringLiteral("t.ini")));
    ini.writeDateTime(QStringLiteral("FTP"), QStringLiteral("LastRefresh"), c.value);
    const QString stored = ini.readString(QStringLiteral("FTP"), QStringLiteral("LastRefresh"));
    // Qt's time formats differ between versions in their blanks; compare the rest.
    EXPECT_EQ(stored.simplified().remove(u'\u202F').remove(u' ').toStdString(),
              QString::fromUtf16(c.stored).remove(u'\u202F').remove(u' ').toStdString());
    // Reading back must give the exact QDateTime, seconds included, and not the empty fallback.
    EXPECT_EQ(ini.readDateTime(QStringLiteral("FTP"), QStringLiteral("LastRefresh"), QDateTime()), c.value);
}

// Names each case from the language and the stored text, e.g. Russian with "05.03.2024", as turned
// into a test name by caseName.
INSTANTIATE_TEST_SUITE_P(Cases, IniDateTime, ::testing::ValuesIn(kCases), [](const auto &info) {
    return kx::testsupport::caseName(QLocale::languageToString(info.param.language) + u'_'
                                     + QString::fromUtf16(info.param.stored));
});

TEST(IniDateTimeRead, AcceptsShortTimeAndRefusesNonsense)
{
    const LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
    const QDateTime fallback(QDate(1900, 1, 1), QTime(0, 0));
    EXPECT_EQ(config::parseIniDateTime(QStringLiteral("05.03.2024 14:07")), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    // Each must give an empty optional: blank text, 31 February, letters, and hour 25.
    for (const char16_t *bad : {u"", u"  ", u"31.02.2024", u"abc", u"05.03.2024 25:00:00"})
        EXPECT_FALSE(config::parseIniDateTime(QString::fromUtf16(bad)).has_value())
            << QString::fromUtf16(bad).toStdString();
}

TEST(IniDateTimeRead, TwoDigitYearFormatsAreWidened)
{
    // The US short date must carry a four-digit year.
    EXPECT_TRUE(
        config::shortDateFormat(QLocale(QLocale::English, QLocale::UnitedStates)).contains(QStringLiteral("yyyy")));
    // The Russian long time must contain no 't', so no time zone is written.
    EXPECT_FALSE(config::longTimeFormat(QLocale(QLocale::Russian, QLocale::Russia)).contains(u't'));
}

} // namespace

namespace {

// The program's locale: the system's where its users read it, else Russian.
TEST(ProgramLocale, RussianUnlessTheSystemSpeaksALanguageOfItsUsers)
{
    const struct {
        QLocale system;
        QLocale::Language shown;
    } cases[] = {
        {QLocale::c(), QLocale::Russian},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::Russian},
        {QLocale(QLocale::German, QLocale::Germany), QLocale::Russian},
        {QLocale(QLocale::Russian, QLocale::Russia), QLocale::Russian},
        {QLocale(QLocale::Ukrainian, QLocale::Ukraine), QLocale::Ukrainian},
        {QLocale(QLocale::Belarusian, QLocale::Belarus), QLocale::Belarusian},
        {QLocale(QLocale::Kazakh, QLocale::Kazakhstan), QLocale::Kazakh},
    };
    // Each failure names the system locale that produced it.
    for (const auto &c : cases)
        EXPECT_EQ(config::programLocale(c.system).language(), c.shown) << c.system.name().toStdString();
}

// Settings written under another locale by earlier runs still read back.
TEST(IniDateTimeForms, FormsWrittenSoFarAreRead)
{
    const QDateTime expected(QDate(2026, 12, 9), QTime(8, 30));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Forms parsed under Russian: a one-digit hour with seconds, no seconds, and an English month
    // name.
    for (const QString &stored : {QStringLiteral("09.12.2026 8:30:00"), QStringLiteral("09.12.2026 08:30"),
                                  QStringLiteral("9 Dec 2026 08:30:00")}) {
        const std::optional<QDateTime> read = config::parseIniDateTime(stored, russian);
        ASSERT_TRUE(read.has_value()) << stored.toStdString();
        EXPECT_EQ(*read, expected) << stored.toStdString();
    }
    // programLocale(C) is Russian, as the previous test shows, so formatting gives day.month.year
    // with a zero-padded hour and seconds.
    EXPECT_EQ(config::formatIniDateTime(expected, config::programLocale(QLocale::c())),
              QStringLiteral("09.12.2026 08:30:00")); // never a time zone
}

} // namespace
