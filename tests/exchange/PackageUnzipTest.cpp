// Unpacking received packages: into the package's folder without stored
// folders, replacing files, and refusing whatever could harm the disk.
#include "ExchangeTestSupport.h"

#include "exchange/ExchangeError.h"
#include "exchange/PackageUnzip.h"
#include "tests/support/SmallDisk.h"

#include "config/ProgramFiles.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace exchange;
using namespace exchange_test;

namespace {

struct Folders {
    QTemporaryDir root;
    QString folder; // where the packages arrive, one level below root
    Folders()
    {
        QDir(root.path()).mkdir(QStringLiteral("in"));
        folder = root.path() + QStringLiteral("/in/");
    }
    QStringList inFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QStringList inRoot() const { return QDir(root.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

} // namespace

TEST(UnzipFile, EntriesLandInThePackageFolderWithoutTheirFoldersAndReplaceFilesOfTheSameName)
{
    Folders f;
    writeFile(f.folder + QStringLiteral("PRICE.DBF"), "old price");
    makePackage(f.folder + QStringLiteral("in.zip"),
                {entry(QStringLiteral("data/2024/price.dbf"), QStringLiteral("new price")),
                 entry(QStringLiteral("data\\ref\\SubCustomer.dbf"), QStringLiteral("subs")),
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("data/")}, {QStringLiteral("data"), QString()}}});
    RecordingFeedback feedback;
    UnzipFile(f.folder + QStringLiteral("in.zip"), QString(), true, feedback);
    EXPECT_TRUE(feedback.messages.isEmpty()) << feedback.messages.join(u'\n').toStdString();
    // The existing file keeps its spelling: one price table, not two.
    EXPECT_EQ(f.inFolder(), (QStringList{QStringLiteral("PRICE.DBF"), QStringLiteral("SubCustomer.dbf")}));
    EXPECT_EQ(readFile(f.folder + QStringLiteral("PRICE.DBF")), "new price");
    EXPECT_EQ(feedback.statuses,
              (QStringList{QStringLiteral("price.dbf распакован"), QStringLiteral("SubCustomer.dbf распакован")}));
    EXPECT_EQ(QFileInfo(f.folder + QStringLiteral("PRICE.DBF")).lastModified().date(), QDate(2024, 1, 2));
}

TEST(UnzipFile, KeepsThePackageWithoutDeleteAfterAndIgnoresAMissingOne)
{
    Folders f;
    makePackage(f.folder + QStringLiteral("keep.zip"), {entry(QStringLiteral("a.dbf"), QStringLiteral("a"))});
    RecordingFeedback feedback;
    UnzipFile(f.folder + QStringLiteral("keep.zip"), QString(), false, feedback);
    UnzipFile(f.folder + QStringLiteral("missing.zip"), QString(), true, feedback);
    EXPECT_EQ(f.inFolder(), (QStringList{QStringLiteral("a.dbf"), QStringLiteral("keep.zip")}));
    EXPECT_TRUE(feedback.messages.isEmpty());
}

TEST(UnpackFolder, ADamagedPackageAmongThreeGivesOneMessageAndAllThreeGo)
{
    Folders f;
    makePackage(f.folder + QStringLiteral("a.zip"), {entry(QStringLiteral("a.dbf"), QStringLiteral("a"))});
    writeFile(f.folder + QStringLiteral("b.zip"), "PK\x03\x04 this is no package");
    makePackage(f.folder + QStringLiteral("C.ZIP"), {entry(QStringLiteral("c.dbf"), QStringLiteral("c"))});
    RecordingFeedback feedback;
    unpackFolder(f.folder, feedback);
    ASSERT_EQ(feedback.messages.size(), 1);
    EXPECT_TRUE(
        feedback.messages[0].startsWith(QStringLiteral("Ошибка при распаковке ") + f.folder + QStringLiteral("b.zip")))
        << feedback.messages[0].toStdString();
    EXPECT_EQ(f.inFolder(), (QStringList{QStringLiteral("a.dbf"), QStringLiteral("c.dbf")}));
}

TEST(UnzipFile, NamesWithoutTheUtf8FlagAreCodePage866)
{
    Folders f;
    // "Прайс.dbf" in code page 866, as Russian Windows zip tools store it, and in flagged UTF-8.
    makePackage(f.folder + QStringLiteral("names.zip"),
                {QJsonObject{{QStringLiteral("raw"), QStringLiteral("8fe0a0a9e12e646266")},
                             {QStringLiteral("data"), QStringLiteral("866")}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Счёт.dbf")},
                             {QStringLiteral("utf8"), true},
                             {QStringLiteral("data"), QStringLiteral("utf8")}}});
    RecordingFeedback feedback;
    UnzipFile(f.folder + QStringLiteral("names.zip"), QString(), true, feedback);
    EXPECT_TRUE(feedback.messages.isEmpty()) << feedback.messages.join(u'\n').toStdString();
    EXPECT_EQ(readFile(f.folder + QStringLiteral("Прайс.dbf")), "866");
    EXPECT_EQ(readFile(f.folder + QStringLiteral("Счёт.dbf")), "utf8");
}

namespace {

struct HostileCase {
    const char *what;
    QJsonObject entry;
    UnzipLimits limits;
};

UnzipLimits tight(qint64 maxEntry, double ratio, qint64 floor = 0)
{
    UnzipLimits l;
    l.maxEntrySize = maxEntry;
    l.maxRatio = ratio;
    l.ratioFloor = floor;
    return l;
}

QJsonObject named(const QString &name) { return entry(name, QStringLiteral("payload")); }
QJsonObject withMode(const QString &name, int mode)
{
    QJsonObject e = named(name);
    e[QStringLiteral("mode")] = mode;
    return e;
}
QJsonObject zeros(int count, int declare = -1)
{
    QJsonObject e{{QStringLiteral("name"), QStringLiteral("big.dbf")}, {QStringLiteral("zeros"), count}};
    if (declare >= 0)
        e[QStringLiteral("declare")] = declare;
    return e;
}

class RefusedPackage : public ::testing::TestWithParam<HostileCase> {};

} // namespace

// Each package holds a good file first and the hostile entry second: every
// entry is judged before the first is written, and no entry takes its name
// before all are written out, so nothing is, inside the folder or beside it,
// not even for a lie found while writing.
TEST_P(RefusedPackage, CountsAsDamagedAndWritesNothing)
{
    const HostileCase &c = GetParam();
    Folders f;
    makePackage(f.folder + QStringLiteral("evil.zip"),
                {entry(QStringLiteral("good.dbf"), QStringLiteral("good")), c.entry});
    RecordingFeedback feedback;
    unpackFolder(f.folder, feedback, PackageOrigin::Received, c.limits);
    ASSERT_EQ(feedback.messages.size(), 1) << c.what;
    EXPECT_TRUE(feedback.messages[0].startsWith(QStringLiteral("Ошибка при распаковке ") + f.folder
                                                + QStringLiteral("evil.zip (")));
    EXPECT_TRUE(f.inFolder().isEmpty()) << c.what << ": " << f.inFolder().join(u' ').toStdString();
    EXPECT_TRUE(f.inRoot().isEmpty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPackage,
    ::testing::Values(HostileCase{"dot-dot", named(QStringLiteral("..")), {}},
                      HostileCase{"dot-dot after a folder", named(QStringLiteral("x/..")), {}},
                      HostileCase{"dot", named(QStringLiteral("a\\.")), {}},
                      HostileCase{"drive letter", named(QStringLiteral("C:evil.dbf")), {}},
                      HostileCase{"control character", named(QStringLiteral("evil\x01.dbf")), {}},
                      HostileCase{"symbolic link", withMode(QStringLiteral("link.dbf"), 0120777), {}},
                      HostileCase{"device", withMode(QStringLiteral("dev.dbf"), 0020666), {}},
                      HostileCase{"declared size above the cap", zeros(5000), tight(4096, 1e9)},
                      HostileCase{"ratio above the limit", zeros(200000), tight(qint64(1) << 30, 100)},
                      HostileCase{"declared size smaller than the data", zeros(200000, 100), {}}),
    kx::testsupport::byWhat);

namespace {

UnzipLimits freeBytes(qint64 available)
{
    UnzipLimits l;
    l.bytesAvailable = [available](const QString &) { return available; };
    return l;
}

} // namespace

// A package is never lost for want of room: received or outgoing, it stays
// for the next attempt, and the message says how much room it needs. The
// room judged is the entries' size and a margin in proportion, not a fixed
// amount: 50 MB free is plenty for a package of a few hundred kilobytes.
TEST(UnzipFile, WithoutRoomThePackageStaysAndTheMessageSaysWhatItNeeds)
{
    const struct Case {
        const char *what;
        qint64 available;
        PackageOrigin origin;
        bool unpacked;
    } cases[] = {
        {"50 MB free, received", 50'000'000, PackageOrigin::Received, true},
        {"50 MB free, outgoing", 50'000'000, PackageOrigin::Outgoing, true},
        {"300 KB free, received", 300'000, PackageOrigin::Received, false},
        {"300 KB free, outgoing", 300'000, PackageOrigin::Outgoing, false},
        {"nothing free, outgoing", 0, PackageOrigin::Outgoing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        makePackage(f.folder + QStringLiteral("Z12_.zip"), {zeros(400000)});
        const QByteArray package = readFile(f.folder + QStringLiteral("Z12_.zip"));
        RecordingFeedback feedback;
        unpackFolder(f.folder, feedback, c.origin, freeBytes(c.available));
        if (c.unpacked) {
            EXPECT_TRUE(feedback.messages.isEmpty()) << feedback.messages.join(u'\n').toStdString();
            EXPECT_EQ(f.inFolder(), QStringList{QStringLiteral("big.dbf")});
            continue;
        }
        EXPECT_EQ(f.inFolder(), QStringList{QStringLiteral("Z12_.zip")});
        EXPECT_EQ(readFile(f.folder + QStringLiteral("Z12_.zip")), package);
        ASSERT_EQ(feedback.messages.size(), 1);
        const QString &m = feedback.messages[0];
        EXPECT_TRUE(m.contains(f.folder + QStringLiteral("Z12_.zip"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("нужно 1,4 МБ"))) << m.toStdString(); // 400 000 bytes and 1 MiB margin
        EXPECT_TRUE(m.contains(QStringLiteral("оставлен"))) << m.toStdString();
    }
}

// The same on a real small disk: a package that fits is unpacked however
// little room is left beyond it; one that does not stays whole.
TEST(UnpackFolder, OnASmallDiskWhatFitsIsUnpackedAndWhatDoesNotStays)
{
    using kx::testsupport::operator""_MiB;
    const kx::testsupport::SmallDisk disk(6_MiB);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString folder = disk.folder() + u'/';
    QJsonObject small = zeros(400'000);
    small[QStringLiteral("store")] = true;
    makePackage(folder + QStringLiteral("Z12_.zip"), {small});
    RecordingFeedback feedback;
    unpackFolder(folder, feedback, PackageOrigin::Outgoing);
    EXPECT_TRUE(feedback.messages.isEmpty()) << feedback.messages.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("big.dbf")).size(), 400'000);

    QJsonObject big = zeros(3'000'000);
    big[QStringLiteral("store")] = true;
    makePackage(folder + QStringLiteral("Z12_.zip"), {big});
    const QByteArray package = readFile(folder + QStringLiteral("Z12_.zip"));
    unpackFolder(folder, feedback, PackageOrigin::Outgoing);
    ASSERT_EQ(feedback.messages.size(), 1);
    EXPECT_TRUE(feedback.messages[0].contains(QStringLiteral("не хватает места")))
        << feedback.messages[0].toStdString();
    EXPECT_EQ(readFile(folder + QStringLiteral("Z12_.zip")), package);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("big.dbf")).size(), 400'000);
}

// The orders folder's package is the only copy of its orders: damaged, it is
// moved aside under a name that says so and the user is told; a received one
// is deleted as before.
TEST(UnpackFolder, ADamagedOutgoingPackageIsMovedAsideNeverDeleted)
{
    Folders f;
    writeFile(f.folder + QStringLiteral("Z12_.zip"), "PK\x03\x04 damaged on the way");
    makePackage(f.folder + QStringLiteral("Z12_2.zip"), {entry(QStringLiteral("Z12_2.dbf"), QStringLiteral("ok"))});
    RecordingFeedback feedback;
    unpackFolder(f.folder, feedback, PackageOrigin::Outgoing);
    EXPECT_EQ(f.inFolder(), (QStringList{QStringLiteral("Z12_.zip.повреждён"), QStringLiteral("Z12_2.dbf")}));
    EXPECT_EQ(readFile(f.folder + QStringLiteral("Z12_.zip.повреждён")), "PK\x03\x04 damaged on the way");
    ASSERT_EQ(feedback.messages.size(), 1);
    EXPECT_TRUE(feedback.messages[0].contains(f.folder + QStringLiteral("Z12_.zip.повреждён")))
        << feedback.messages[0].toStdString();
}

TEST(UnzipFile, PathsPointingOutsideStayInsideTheFolder)
{
    Folders f;
    makePackage(f.folder + QStringLiteral("slip.zip"),
                {named(QStringLiteral("../../outside1.dbf")), named(QStringLiteral("/tmp/outside2.dbf")),
                 named(QStringLiteral("..\\..\\outside3.dbf")), named(QStringLiteral("C:\\outside4.dbf"))});
    RecordingFeedback feedback;
    UnzipFile(f.folder + QStringLiteral("slip.zip"), QString(), true, feedback);
    EXPECT_TRUE(feedback.messages.isEmpty()) << feedback.messages.join(u'\n').toStdString();
    EXPECT_EQ(f.inFolder(),
              (QStringList{QStringLiteral("outside1.dbf"), QStringLiteral("outside2.dbf"),
                           QStringLiteral("outside3.dbf"), QStringLiteral("outside4.dbf")}));
    EXPECT_TRUE(f.inRoot().isEmpty());
}

TEST(UnzipFile, ExecutePermissionOnlyInTheProgramFolder)
{
    Folders f;
    const auto unpackTool = [&](const QString &folder) {
        makePackage(folder + QStringLiteral("tool.zip"), {withMode(QStringLiteral("tool.sh"), 0100755)});
        RecordingFeedback feedback;
        UnzipFile(folder + QStringLiteral("tool.zip"), QString(), true, feedback);
        EXPECT_TRUE(feedback.messages.isEmpty());
        return QFileInfo(folder + QStringLiteral("tool.sh")).permissions();
    };
    const QFileDevice::Permissions inData = unpackTool(f.folder);
    EXPECT_FALSE(inData & QFileDevice::ExeOwner);
    EXPECT_TRUE(inData & QFileDevice::ReadOther);

    config::setProgramFolder(f.root.path());
    const QFileDevice::Permissions inProgram = unpackTool(f.root.path() + u'/');
    config::setProgramFolder(QString());
    EXPECT_TRUE(inProgram & QFileDevice::ExeOwner);
}

// Damaged in transit, anywhere: either the file comes out whole and right, or
// the package is reported and nothing half-written is left.
TEST(UnzipFile, RandomlyDamagedPackagesNeverLeaveAWrongFile)
{
    Folders f;
    QByteArray content;
    for (int i = 0; i < 4000; ++i)
        content += QByteArray::number(i * 7919 % 10007) + ' ';
    makePackage(f.folder + QStringLiteral("model.zip"),
                {entry(QStringLiteral("price.dbf"), QString::fromLatin1(content))});
    const QByteArray model = readFile(f.folder + QStringLiteral("model.zip"));
    QFile::remove(f.folder + QStringLiteral("model.zip"));
    std::mt19937 rng(99);
    int reported = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = model;
        for (int flips = 1 + int(rng() % 3); flips > 0; --flips)
            damaged[qsizetype(rng() % quint32(damaged.size()))] = char(rng());
        writeFile(f.folder + QStringLiteral("p.zip"), damaged);
        RecordingFeedback feedback;
        UnzipFile(f.folder + QStringLiteral("p.zip"), QString(), true, feedback);
        reported += int(feedback.messages.size());
        const QStringList left = f.inFolder();
        EXPECT_FALSE(QFileInfo::exists(f.folder + QStringLiteral("p.zip")));
        for (const QString &name : left) {
            // A damaged name may come out under another name; the content is whole or not there.
            EXPECT_EQ(readFile(f.folder + name), content) << "round " << round << ": " << name.toStdString();
            QFile::remove(f.folder + name);
        }
    }
    EXPECT_GT(reported, 100);
}

namespace {

// Asked to stop at its `stopAt`-th question (1-based).
struct StoppingFeedback : RecordingFeedback {
    int stopAt = 0;
    int asked = 0;
    bool abortRequested() override { return ++asked >= stopAt; }
};

} // namespace

// An abort before the first entry, in the middle of a large one or between
// two: every file the package would replace stays as it was, the package
// stays for the next attempt, and the abort goes on to the caller, in Russian.
TEST(UnpackFolder, AnAbortLeavesThePreviousFilesAndKeepsThePackage)
{
    QString big(5 << 20, Qt::Uninitialized); // five read blocks, not compressible past the ratio limit
    std::mt19937 letters(5);
    for (QChar &c : big)
        c = QLatin1Char(char('a' + letters() % 26));
    const struct {
        const char *name;
        int stopAt;
    } cases[] = {{"before the first entry", 1}, {"inside the large entry", 3}, {"after the large entry", 7}};
    for (const auto &c : cases) {
        Folders f;
        writeFile(f.folder + QStringLiteral("price.dbf"), "old price");
        writeFile(f.folder + QStringLiteral("firms.dbf"), "old firms");
        makePackage(f.folder + QStringLiteral("price.zip"),
                    {entry(QStringLiteral("price.dbf"), big), entry(QStringLiteral("firms.dbf"), QStringLiteral("f"))});
        const QByteArray package = readFile(f.folder + QStringLiteral("price.zip"));
        StoppingFeedback feedback;
        feedback.stopAt = c.stopAt;
        try {
            unpackFolder(f.folder, feedback);
            ADD_FAILURE() << c.name << ": not stopped";
        } catch (const ExchangeError &e) {
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("прервана"))
                        && e.userMessage().contains(f.folder + QStringLiteral("price.zip")))
                << c.name << ": " << e.userMessage().toStdString();
        }
        EXPECT_GE(feedback.asked, c.stopAt) << c.name;
        EXPECT_EQ(readFile(f.folder + QStringLiteral("price.dbf")), "old price") << c.name;
        EXPECT_EQ(readFile(f.folder + QStringLiteral("firms.dbf")), "old firms") << c.name;
        EXPECT_EQ(readFile(f.folder + QStringLiteral("price.zip")), package) << c.name;
        EXPECT_EQ(f.inFolder(),
                  (QStringList{QStringLiteral("firms.dbf"), QStringLiteral("price.dbf"), QStringLiteral("price.zip")}))
            << c.name;
        EXPECT_TRUE(feedback.messages.isEmpty()) << c.name << feedback.messages.join(u'\n').toStdString();
    }
}

// Two entries of one name in different letter case make one file, the later
// entry's, as a file already there of that name would be replaced.
TEST(UnzipFile, EntriesDifferingOnlyInLetterCaseMakeOneFile)
{
    Folders f;
    makePackage(f.folder + QStringLiteral("twice.zip"),
                {entry(QStringLiteral("PRICE.DBF"), QStringLiteral("first")),
                 entry(QStringLiteral("price.dbf"), QStringLiteral("second"))});
    RecordingFeedback feedback;
    EXPECT_TRUE(UnzipFile(f.folder + QStringLiteral("twice.zip"), QString(), true, feedback));
    EXPECT_EQ(f.inFolder(), QStringList{QStringLiteral("PRICE.DBF")});
    EXPECT_EQ(readFile(f.folder + QStringLiteral("PRICE.DBF")), "second");
}

namespace {

// Each file is synced on its own: a few hundred files keep the test quick.
constexpr int kManyFiles = 400;

// The sanitizers probe memory through a pipe of their own: with no
// descriptor left they report objects that are there as broken.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The lowest descriptor free now: as the soft limit, the next open fails.
rlim_t lowestFreeDescriptor()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return rlim_t(fd);
}

} // namespace

// A package of more files than half the descriptors the process may open is
// unpacked whole: a file written out waits for the others holding one
// descriptor, not two. With fewer descriptors than files, or none left to
// open the package, nothing is placed, the package stays and the message says
// why rather than asking for room on the disk.
TEST(UnzipFile, APackageOfManyFilesUnderALowOpenFileLimit)
{
    if (SoftFileLimit::hard() < rlim_t(kManyFiles) + 150)
        GTEST_SKIP() << "the hard limit of open files is below " << kManyFiles + 150;
    QTemporaryDir model;
    const QString modelPackage = model.filePath(QStringLiteral("many.zip"));
    makePackage(modelPackage, manyEntries(kManyFiles));
    const QByteArray package = readFile(modelPackage);
    ASSERT_FALSE(package.isEmpty());

    const struct Case {
        const char *what;
        rlim_t limit; // 0: no descriptor left
        QString says; // empty: unpacked
    } cases[] = {
        {"limit between the files and twice their number", kManyFiles + 150, {}},
        {"limit below the number of files", kManyFiles - 100,
         QStringLiteral("в пакете слишком много файлов для одновременной распаковки (400)")},
        {"no descriptor left to open the package", 0, QStringLiteral("программа не может открыть больше файлов")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (kSanitized && !c.says.isEmpty())
            continue; // run by the plain build
        Folders f;
        const QString path = f.folder + QStringLiteral("many.zip");
        writeFile(path, package);
        writeFile(f.folder + manyName(0), "old first");
        writeFile(f.folder + manyName(kManyFiles - 1), "old last");
        RecordingFeedback feedback;
        bool unpacked = false;
        {
            const SoftFileLimit limit(c.limit != 0 ? c.limit : lowestFreeDescriptor());
            ASSERT_TRUE(limit.lowered());
            unpacked = UnzipFile(path, QString(), true, feedback);
        }
        const QStringList names = f.inFolder();
        if (c.says.isEmpty()) {
            EXPECT_TRUE(unpacked);
            EXPECT_TRUE(feedback.messages.isEmpty()) << feedback.messages.join(u'\n').toStdString();
            EXPECT_EQ(names.size(), kManyFiles) << names.filter(QStringLiteral(".kx")).join(u' ').toStdString();
            int wrong = 0;
            for (int i = 0; i < kManyFiles; ++i)
                wrong += int(readFile(f.folder + manyName(i)) != QByteArray::number(i));
            EXPECT_EQ(wrong, 0);
            continue;
        }
        EXPECT_FALSE(unpacked);
        EXPECT_EQ(names, (QStringList{manyName(0), manyName(kManyFiles - 1), QStringLiteral("many.zip")}));
        EXPECT_EQ(readFile(f.folder + manyName(0)), "old first");
        EXPECT_EQ(readFile(f.folder + manyName(kManyFiles - 1)), "old last");
        EXPECT_EQ(readFile(path), package);
        ASSERT_EQ(feedback.messages.size(), 1);
        const QString &m = feedback.messages[0];
        EXPECT_TRUE(m.startsWith(QStringLiteral("Пакет ") + path)) << m.toStdString();
        EXPECT_TRUE(m.contains(c.says) && m.contains(QStringLiteral("оставлен"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("диск"))) << m.toStdString();
    }
}
