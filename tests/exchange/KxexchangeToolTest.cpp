// The command-line tool: what goes to which stream, and the exit status.
#include "ExchangeTestSupport.h"

#include <QDir>

using namespace exchange_test;

namespace {
ToolRun kxexchange(const QStringList &args) { return runTool(QStringLiteral(KX_KXEXCHANGE), args); }
} // namespace

TEST(KxexchangeTool, PackPrintsTheStatusLinesAndThePackage)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Z5_1.dbf")), "order");
    const ToolRun run = kxexchange({QStringLiteral("pack"), dir.filePath(QStringLiteral("*.dbf")), QStringLiteral("6"),
                                    QStringLiteral("--subcustomer"), QStringLiteral("5")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("упакован Z5_1.dbf размер до: 5 размер после: ")));
    EXPECT_EQ(lines[1], dir.filePath(QStringLiteral("Z5_.zip")));
}

TEST(KxexchangeTool, UnpackGoesOnPastADamagedPackageAndFailsOnlyOnAnUnreadableFolder)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("bad.zip")), "no package");
    makePackage(dir.filePath(QStringLiteral("good.zip")), {entry(QStringLiteral("a.dbf"), QStringLiteral("a"))});
    const ToolRun run = kxexchange({QStringLiteral("unpack"), dir.path()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("a.dbf распакован\n"));
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Ошибка при распаковке ") + dir.filePath(QStringLiteral("bad.zip"))))
        << run.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.dbf")});

    EXPECT_EQ(kxexchange({QStringLiteral("unpack"), dir.filePath(QStringLiteral("missing"))}).exitCode, 1);
    EXPECT_EQ(kxexchange({QStringLiteral("unpack")}).exitCode, 2);
}

// What a kill in the middle of an earlier restructure's swap left: no
// price.dbf, the new table under its work name, the old one kept. The
// refresh puts the table back in service, says so and carries the values.
TEST(KxexchangeTool, RefreshRepairsARestructureCutOffAndSaysSo)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("IN/"));
    QDir().mkpath(in);
    writePriceEntries(dir.filePath(QStringLiteral("properties.ini")));
    createPrice(in + QStringLiteral("price.old"), {{1, QStringLiteral("Анальгин"), 2}, {2, QStringLiteral("Бинт"), 3}});
    createPrice(in + QStringLiteral("price_1.dbf"),
                {{1, QStringLiteral("Анальгин"), std::nullopt}, {2, QStringLiteral("Бинт"), std::nullopt}});
    createPrice(in + QStringLiteral("price_2.dbf"),
                {{1, QStringLiteral("Анальгин"), std::nullopt}, {2, QStringLiteral("Бинт"), std::nullopt}}, false);
    const ToolRun run = kxexchange({QStringLiteral("refresh"), dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("восстановлена")) && run.out.contains(in + QStringLiteral("price.dbf")))
        << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(in + QStringLiteral("price_1.dbf")));
    EXPECT_EQ(zakColumn(in + QStringLiteral("price.dbf")), (std::vector<std::optional<double>>{2, 3}));
}

// Started with a soft limit of open files below the number of files of a
// package, the tool raises it and unpacks the package whole.
TEST(KxexchangeTool, UnpackRaisesTheOpenFileLimitItIsGiven)
{
    constexpr int kFiles = 400;
    if (SoftFileLimit::hard() < rlim_t(kFiles) + 150)
        GTEST_SKIP() << "the hard limit of open files is below " << kFiles + 150;
    QTemporaryDir dir;
    makePackage(dir.filePath(QStringLiteral("many.zip")), manyEntries(kFiles));
    ToolRun run;
    {
        const SoftFileLimit limit(kFiles - 100);
        ASSERT_TRUE(limit.lowered());
        run = kxexchange({QStringLiteral("unpack"), dir.path()});
    }
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(names.size(), kFiles);
    EXPECT_EQ(readFile(dir.filePath(manyName(kFiles - 1))), QByteArray::number(kFiles - 1));
}
