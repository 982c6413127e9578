/*
 * Tests config::SettingsAccessors against a KXOrders.ini in a temporary folder: defaults when keys
 * are absent, where and how values are written, the repair of DeltaEx, how Passive and LastRefresh
 * are parsed, and how the program folder's file names are built. The fixture makes a new accessor
 * on the same path for every statement, so each check goes through the file on disk.
 */
#include "IniTestFiles.h"

#include "config/IniFile.h"
#include "config/ProgramFiles.h"
#include "config/SettingsAccessors.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Every test in the file uses this one file name, so the fixture, the DeltaEx cases and IniFile
// all reach the same file.
const QString kName = QStringLiteral("KXOrders.ini");

class SettingsAccessorsTest : public ::testing::Test {
protected:
    // Returns a fresh accessor on each call, pointed at the file inside folder_.
    config::SettingsAccessors settings() const { return config::SettingsAccessors(folder_.path(kName)); }
    IniTestFolder folder_;
};

TEST_F(SettingsAccessorsTest, AbsentValuesGiveTheirDefaults)
{
    EXPECT_EQ(settings().GetActiveCustomer(), QString());
    EXPECT_EQ(settings().GetActiveCustomerID(), -1);
    EXPECT_EQ(settings().GetActivePercent(), QString());
    EXPECT_EQ(settings().GetActivePercentID(), -1);
    EXPECT_FALSE(settings().GetPassiveMode());
    EXPECT_EQ(settings().GetLastRefresh(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(QFile::exists(folder_.path(kName))); // reading writes nothing
}

TEST_F(SettingsAccessorsTest, OrderChoicesAreWrittenToTheOrderSection)
{
    settings().SetActiveCustomer(QStringLiteral("Аптека №5"));
    settings().SetActiveCustomerID(12);
    settings().SetActivePercent(QStringLiteral("12"));
    settings().SetActivePercentID(3);
    // Values go to the [ЗАКАЗ] section with CRLF line ends, in the order they were set.
    EXPECT_EQ(folder_.text(kName),
              QStringLiteral("[ЗАКАЗ]\r\nActiveCustomer=Аптека №5\r\nActiveCustomerID=12\r\n"
                             "ActivePercent=12\r\nActivePercentID=3\r\n"));
    EXPECT_EQ(settings().GetActiveCustomer(), QStringLiteral("Аптека №5"));
    EXPECT_EQ(settings().GetActiveCustomerID(), 12);
    EXPECT_EQ(settings().GetActivePercent(), QStringLiteral("12"));
    EXPECT_EQ(settings().GetActivePercentID(), 3);
}

// stored is what the file holds before the read, returned is the expected GetDeltaEx result, and
// storedAfter is the DeltaEx value left under ЗАКАЗ afterwards.
struct DeltaExCase {
    const char *label;
    const char16_t *stored; // nullptr: key absent
    int returned;
    const char16_t *storedAfter;
};

// An absent or negative value reads as 9 and 9 is written back; 0 and 12 are returned and kept as
// they are.
const DeltaExCase kDeltaExCases[] = {
    {"absent", nullptr, 9, u"9"}, {"negative", u"-5", 9, u"9"},    {"zero", u"0", 0, u"0"},
    {"twelve", u"12", 12, u"12"}, {"unreadable", u"abc", 9, u"9"}, // unreadable reads as -1
};

class GetDeltaEx : public ::testing::TestWithParam<DeltaExCase> {};

TEST_P(GetDeltaEx, RepairsAbsentOrNegativeValues)
{
    const DeltaExCase &c = GetParam();
    IniTestFolder folder;
    // The value goes under a lower-case [заказ] but is read back under ЗАКАЗ, so section names
    // must match in any letter case. The absent case still writes a file, holding another key.
    folder.putText(kName,
                   c.stored
                       ? QStringLiteral("[заказ]\r\nDeltaEx=") + QString::fromUtf16(c.stored) + QStringLiteral("\r\n")
                       : QStringLiteral("[ЗАКАЗ]\r\nActiveField=Price1\r\n"));
    const config::SettingsAccessors settings(folder.path(kName));
    EXPECT_EQ(settings.GetDeltaEx(), c.returned);
    EXPECT_EQ(config::IniFile(folder.path(kName)).readString(QStringLiteral("ЗАКАЗ"), QStringLiteral("DeltaEx")),
              QString::fromUtf16(c.storedAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, GetDeltaEx, ::testing::ValuesIn(kDeltaExCases), kx::testsupport::byLabel);

TEST_F(SettingsAccessorsTest, PassiveModeTakesAnyNonZeroIntegerAsTrue)
{
    // 2 counts as true, while text that is not an integer counts as false.
    folder_.putText(kName, QStringLiteral("[FTP]\r\nPassive=2\r\n"));
    EXPECT_TRUE(settings().GetPassiveMode());
    folder_.putText(kName, QStringLiteral("[FTP]\r\nPassive=abc\r\n"));
    EXPECT_FALSE(settings().GetPassiveMode());
}

TEST_F(SettingsAccessorsTest, LastRefreshUnreadableGivesDefault)
{
    folder_.putText(kName, QStringLiteral("[FTP]\r\nLastRefresh=yesterday\r\n"));
    // Compared with defaultLastRefresh() rather than with a literal date.
    EXPECT_EQ(settings().GetLastRefresh(), config::SettingsAccessors::defaultLastRefresh());
}

TEST(ProgramFiles, SettingsFilesLiveInTheProgramFolder)
{
    // Given without a trailing slash, the folder comes back with one, and the file names are
    // appended to it. Resetting the folder to empty at the end keeps this process-wide setting
    // from reaching later tests.
    config::setProgramFolder(QStringLiteral("/opt/kx"));
    EXPECT_EQ(config::programFolder(), QStringLiteral("/opt/kx/"));
    EXPECT_EQ(config::settingsFileName(), QStringLiteral("/opt/kx/KXOrders.ini"));
    EXPECT_EQ(config::propertiesFileName(), QStringLiteral("/opt/kx/properties.ini"));
    config::setProgramFolder(QString());
}

} // namespace
