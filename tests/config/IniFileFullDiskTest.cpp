// Settings written on a full disk or through a failing device: the file keeps
// every line it had and the user reads which file and why.
#include "config/ConfigError.h"
#include "config/IniFile.h"
#include "config/SettingsAccessors.h"

#include "tests/support/FailingWrites.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using config::ConfigError;
using config::ConfigErrorKind;
using config::IniFile;
using config::SettingsAccessors;
using kx::testsupport::FailingWrites;
using kx::testsupport::SinkFault;
using kx::testsupport::SmallDisk;
using kx::testsupport::operator""_KiB;

namespace {

// About the size of a working KXOrders.ini.
const QByteArray kSettings = "[Main]\r\nTop=60\r\nLeft=80\r\nWidth=960\r\nHeight=640\r\n"
                             "[Path]\r\nPrice=/data/IN/\r\nOrder=/data/Out/\r\n"
                             "[FTP]\r\nPassive=1\r\nLastRefresh=10.12.2026 09:00:00\r\n"
                             "[Font]\r\nName=Tahoma\r\nSize=8\r\nColor=0\r\nStyle=0\r\n"
                             "[\xC7\xC0\xCA\xC0\xC7]\r\nActiveField=Price1\r\nDeltaEx=9\r\nActiveCustomer=1\r\n"
                             "ActiveCustomerID=1\r\nActivePercent=12\r\nActivePercentID=2\r\n"
                             "[Prescription]\r\nNumZ=17\r\n[\xCF\xD0\xC0\xC9\xD1]\r\nTop=10\r\n";

// Reads a whole file for comparison. A file that cannot be opened yields an empty array, so a
// vanished file shows up as a byte mismatch in the test rather than as a failure here.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the starting bytes. The ASSERT macros here return only from this helper, so a failed
// write is recorded as a failure but the calling test still goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// One named way of changing the settings. The name feeds SCOPED_TRACE so that a failure says which
// writer got through.
struct Writer {
    const char *name;
    std::function<void(const QString &)> write;
};

// These writers cover accessor setters, direct integer and string writes through IniFile, and a
// write wrapped in config::writeLayout. They also include a write to a section that kSettings does
// not hold, so the refusal is checked for new sections as well as for changed keys.
const Writer kWriters[] = {
    {"consignee", [](const QString &f) { SettingsAccessors(f).SetActiveCustomer(QStringLiteral("Аптека №2")); }},
    {"markup", [](const QString &f) { SettingsAccessors(f).SetActivePercentID(3); }},
    {"font",
     [](const QString &f) {
         SettingsAccessors(f).SetGridFont({QStringLiteral("Arial"), 10, 255, 1});
     }},
    {"prescription counter",
     [](const QString &f) { IniFile(f).writeInteger(QStringLiteral("Prescription"), QStringLiteral("NumZ"), 18); }},
    {"window place",
     [](const QString &f) {
         config::writeLayout([&] { IniFile(f).writeInteger(QStringLiteral("ЗАКАЗ"), QStringLiteral("Top"), 1); });
     }},
    {"new section",
     [](const QString &f) { IniFile(f).writeString(QStringLiteral("Новое"), QStringLiteral("K"), "v"); }},
};

// For each writer it expects a ConfigError of kind NoSpace whose user message starts with lead
// followed by the path. After every attempt it checks that the file still holds exactly kSettings.
// A writer that returns normally is recorded as a failure, and the loop goes on to the next
// writer.
void expectEveryWriterRefused(const QString &path, const QString &lead)
{
    for (const Writer &w : kWriters) {
        SCOPED_TRACE(w.name);
        try {
            w.write(path);
            ADD_FAILURE() << "written";
        } catch (const ConfigError &e) {
            EXPECT_EQ(e.kind(), ConfigErrorKind::NoSpace);
            EXPECT_TRUE(e.userMessage().startsWith(lead + path)) << e.userMessage().toStdString();
        }
        EXPECT_EQ(bytesOf(path), kSettings);
    }
}

TEST(SettingsOnAFullDisk, EveryWriterLeavesEveryLine)
{
    SmallDisk disk(64_KiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    // The settings file lives on the small disk, so filling that disk leaves no room for a
    // rewrite.
    const QString path = disk.path(QStringLiteral("KXOrders.ini"));
    put(path, kSettings);
    // Fills the rest of the disk only after the settings are stored. The assert requires fill to
    // report a positive amount before any writer runs.
    ASSERT_GT(disk.fill(), 0);

    expectEveryWriterRefused(path, QStringLiteral("На диске нет места: "));
    // Reading still works on the full disk and returns the stored value 1.
    EXPECT_EQ(SettingsAccessors(path).GetActiveCustomerID(), 1);
    // What is stored already is not written again, so it cannot fail.
    EXPECT_NO_THROW(SettingsAccessors(path).SetActivePercentID(2));
    EXPECT_NO_THROW(SettingsAccessors(path).SetActiveCustomer(QStringLiteral("1")));
    // The calls that write back the already stored values left the bytes exactly as they were.
    EXPECT_EQ(bytesOf(path), kSettings);

    // Once the space is released, the same setter succeeds. The unrelated key NumZ still reads 17,
    // as in kSettings, so the rewrite kept the other lines.
    disk.release();
    SettingsAccessors(path).SetActivePercentID(3);
    EXPECT_EQ(SettingsAccessors(path).GetActivePercentID(), 3);
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Prescription"), QStringLiteral("NumZ"), 0), 17);
}

// A device whose buffered writes succeed and whose flush fails, as Qt's
// QSaveFile then still renamed its empty file into place.
TEST(SettingsOnAFailingDevice, AFailedFlushLeavesEveryLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KXOrders.ini"));
    put(path, kSettings);
    // Each pass injects ENOSPC at a different step (write, flush, sync) and runs all writers
    // against the same file, which must come through every pass unchanged.
    for (const SinkFault::Step step : {SinkFault::Write, SinkFault::Flush, SinkFault::Sync}) {
        // A new FailingWrites is built for each step inside the loop, with ENOSPC as the error.
        FailingWrites failing({step, ENOSPC, 0, {}});
        expectEveryWriterRefused(path, QStringLiteral("На диске нет места: "));
    }
    // Only the settings file remains in the folder, hidden files included. This shows that no side
    // file from the failed attempts was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KXOrders.ini")});
}

} // namespace
