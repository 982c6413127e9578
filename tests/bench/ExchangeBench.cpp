// exchange_bench [ROWS] [RUNS] [refresh|packages]: the refresh and the packages on a generated
// price list (100 000 rows by default, from `kxdbf genprice`). Prints the
// median and the 90th percentile of RUNS (7) for: carrying the quantities
// into a new copy where 10% of the rows moved, 1% vanished and 1% are new and
// Zak is missing (restructure included), keyed by IDRow and by Name, the
// first beside the same join written in Python (tests/bench/dict_join.py,
// runs interleaved); packing the list at level 8 next to Info-ZIP's `zip -8`,
// unpacking it next to `unzip`.
#include "tests/support/PriceCopies.h"

#include "exchange/CarryReport.h"
#include "exchange/ExchangeFeedback.h"
#include "exchange/IncomingRefresh.h"
#include "exchange/PackageUnzip.h"
#include "exchange/PackageZip.h"

#include "config/IniFile.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// Drops status text and prints messages to stderr, so that stdout carries only the figures.
struct Quiet : exchange::ExchangeFeedback {
    void setStatusText(const QString &) override {}
    void showMessage(const QString &text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
};

void say(const QString &line) { std::printf("%s\n", line.toUtf8().constData()); }

bool run(const QString &program, const QStringList &args, const QString &dir = {})
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    // Waits up to 600000 ms, ten minutes. It is true only for a normal exit with code 0, so a
    // failed start or a timeout gives false.
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Keeps the milliseconds of each run and reports them by nearest rank.
struct Figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    // The value below which `share` of the runs lie (nearest rank).
    double rank(double share) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // With 7 runs, share 0.5 gives ceil(3.5) - 1 = 3, the fourth smallest, and 0.9 gives
        // ceil(6.3) - 1 = 6, the largest. On no runs, 0 is returned before the index is used.
        const size_t at = size_t(std::ceil(share * double(sorted.size()))) - 1;
        return sorted.empty() ? 0 : sorted[std::min(at, sorted.size() - 1)];
    }
    double median() const { return rank(0.5); }
    double p90() const { return rank(0.9); }
    QString text() const
    {
        return QStringLiteral("median %1 ms, p90 %2 ms").arg(median(), 0, 'f', 1).arg(p90(), 0, 'f', 1);
    }
};

double timed(const std::function<void()> &step)
{
    QElapsedTimer t;
    t.start();
    step();
    // Returns milliseconds with fractions, taken from the nanosecond count.
    return t.nsecsElapsed() / 1e6;
}

// `runs` times: prepare (not timed), then the timed step.
Figures measure(int runs, const std::function<void()> &prepare, const std::function<void()> &step)
{
    Figures f;
    for (int i = 0; i < runs; ++i) {
        // Only the step is timed; preparing, such as removing an earlier archive, stays outside.
        prepare();
        f.add(timed(step));
    }
    return f;
}

// The Python join's own figure (interpreter start left out), or -1.
double pythonJoin(const QString &model, const QString &out)
{
    QProcess p;
    // The script gets the old and new tables, the output path, the key IDROW and the field ZAK,
    // and prints its own figure on stdout.
    p.start(QStringLiteral(KX_SYSTEM_PYTHON),
            {QStringLiteral(KX_DICT_JOIN), model + QStringLiteral("price.old"), model + QStringLiteral("price.dbf"),
             out, QStringLiteral("IDROW"), QStringLiteral("ZAK")});
    // Gives -1 on a timeout or a non-zero exit code. Output that cannot be parsed reads as 0, and
    // the comparison below is only printed when the median is above 0.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toDouble();
}

// The distributor's next list: the same rows without Zak, 10% moved
// elsewhere, 1% gone, 1% new ones at the end.
void makeNewCopy(const QString &oldPath, const QString &newPath)
{
    std::vector<std::uint32_t> order;
    {
        tables::Table old(oldPath);
        old.setReadOnly(true);
        old.open();
        // Record numbers of the old list in table order, read with the table opened read-only.
        order = kx::testsupport::recordNumbers(old);
    }
    std::mt19937 rng(7);
    std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> moved;
    for (std::uint32_t r : order) {
        // dice runs from 0 to 99. A 0 drops the row (1%), 1 to 10 moves it (10%) and the rest keep
        // their order, so 100000 rows lose about 1000 rows and move about 10000.
        const int dice = int(rng() % 100);
        if (dice == 0)
            continue; // vanished
        (dice <= 10 ? moved : kept).push_back(r);
    }
    for (std::uint32_t r : moved)
        kept.insert(kept.begin() + qsizetype(rng() % (kept.size() + 1)), r);
    kx::testsupport::copyPriceRows(oldPath, newPath, kept);
    tables::Table fresh(newPath);
    fresh.open();
    // New rows make up 1% of the old count, so 100000 rows give 1000 new rows, with IDRow from
    // 10000000 up.
    const qint64 newRows = qint64(order.size()) / 100;
    for (qint64 i = 0; i < newRows; ++i) {
        fresh.append();
        fresh.field(u"IDRow").setInteger(10000000 + i);
        fresh.field(u"Name").setString(QStringLiteral("Новинка %1").arg(i));
        fresh.post();
    }
}

// Writes a price.dbf section with one semicolon-separated entry for each of IDRow, Name and Firm.
// The sixth item is Y only for the fields in keys, so {Name, Firm} gives "IDRow;1;IDRow;Y;Y;N;10".
// Zak gets a fixed entry.
void writeKeys(const QString &properties, const QStringList &keys)
{
    const config::IniFile ini(properties);
    const QString section = QStringLiteral("price.dbf");
    for (const QString &field : {QStringLiteral("IDRow"), QStringLiteral("Name"), QStringLiteral("Firm")})
        ini.writeString(section, field,
                        QStringList{field, QStringLiteral("1"), field, QStringLiteral("Y"), QStringLiteral("Y"),
                                    keys.contains(field) ? QStringLiteral("Y") : QStringLiteral("N"),
                                    QStringLiteral("10")}
                            .join(u';'));
    ini.writeString(section, QStringLiteral("Zak"), QStringLiteral("Zak;2;Заказ;Y;N;N;10"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // At least one run, even when the argument is 0 or not a number.
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 7);
    // "packages" skips the refresh and "refresh" stops after it; anything else runs both.
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    tables::setDefaultOpenCodePage(866);
    QTemporaryDir dir;
    const QString base = dir.path() + u'/';
    const QString model = base + QStringLiteral("model/");
    QDir().mkpath(model);
    // genprice writes the old list; if it fails, the bench ends with exit code 1.
    if (!run(QStringLiteral(KX_KXDBF),
             {QStringLiteral("genprice"), model + QStringLiteral("price.old"), QString::number(rows)})) {
        say(QStringLiteral("kxdbf genprice failed"));
        return 1;
    }
    makeNewCopy(model + QStringLiteral("price.old"), model + QStringLiteral("price.dbf"));
    const QString work = base + QStringLiteral("IN/");
    const QString properties = base + QStringLiteral("properties.ini");
    Quiet quiet;
    say(QStringLiteral("%1 rows, %2 runs").arg(rows).arg(runs));

    // Two key sets, IDRow alone and then Name with Firm, or none when only the packages are asked
    // for.
    for (const QStringList &keys : only == u"packages"
             ? QList<QStringList>{}
             : QList<QStringList>{QStringList{QStringLiteral("IDRow")},
                                  QStringList{QStringLiteral("Name"), QStringLiteral("Firm")}}) {
        // Removing the file keeps any entry from the previous key set out of the new properties.
        QFile::remove(properties);
        writeKeys(properties, keys);
        exchange::CarryReport report;
        // The Python join is run only for the IDRow key.
        const bool byId = keys == QStringList{QStringLiteral("IDRow")};
        Figures ours;
        Figures python;
        for (int i = 0; i < runs; ++i) {
            // Each run starts from fresh copies of both tables, since the refresh changes the
            // files in the work folder.
            QDir(work).removeRecursively();
            QDir().mkpath(work);
            for (const char *name : {"price.old", "price.dbf"})
                QFile::copy(model + QLatin1String(name), work + QLatin1String(name));
            // The report kept is that of the last run, so the dropped and hint counts printed come
            // from it.
            ours.add(
                timed([&] { report = exchange::refreshTable(work, QStringLiteral("price.dbf"), properties, quiet); }));
            if (byId)
                python.add(pythonJoin(model, base + QStringLiteral("joined.dbf")));
        }
        say(QStringLiteral("refresh keyed by %1 (restructure included): %2, dropped %3, price hints %4")
                .arg(keys.join(u';'), ours.text())
                .arg(report.dropped.size())
                .arg(report.hints.size()));
        if (byId && python.median() > 0)
            say(QStringLiteral("python dict join of the same tables: %1; ours / python %2")
                    .arg(python.text())
                    .arg(ours.median() / python.median(), 0, 'f', 2));
    }

    if (only == u"refresh")
        return 0;
    // Packages of the list itself.
    const QString packDir = base + QStringLiteral("pack/");
    QDir().mkpath(packDir);
    // The old list is packed under the name price.dbf.
    QFile::copy(model + QStringLiteral("price.old"), packDir + QStringLiteral("price.dbf"));
    const QString ours = packDir + QStringLiteral("price.zip");
    const QString theirs = base + QStringLiteral("infozip.zip");
    const double packOurs =
        measure(
            runs, [&] { QFile::remove(ours); },
            [&] { exchange::ZipFiles(packDir + QStringLiteral("price.dbf"), 8, QString(), 17, quiet); })
            .median();
    const double packTheirs = measure(
                                  runs, [&] { QFile::remove(theirs); },
                                  [&] {
                                      // Info-ZIP zip at level 8, quiet, with paths left out of the
                                      // archive (-j).
                                      run(QStringLiteral("zip"),
                                          {QStringLiteral("-8"), QStringLiteral("-q"), QStringLiteral("-j"), theirs,
                                           packDir + QStringLiteral("price.dbf")});
                                  })
                                  .median();
    // The sizes are those of the archives left by the last run of each.
    say(QStringLiteral("pack: ours %1 ms (%2 bytes), zip -8 %3 ms (%4 bytes), ratio %5")
            .arg(packOurs, 0, 'f', 1)
            .arg(QFileInfo(ours).size())
            .arg(packTheirs, 0, 'f', 1)
            .arg(QFileInfo(theirs).size())
            .arg(packOurs / packTheirs, 0, 'f', 2));

    const QString unpackDir = base + QStringLiteral("unpack/");
    QDir().mkpath(unpackDir);
    const QString received = unpackDir + QStringLiteral("price.zip");
    const double unpackOurs =
        measure(
            runs, [&] { QFile::copy(ours, received); }, [&] { exchange::UnzipFile(received, QString(), true, quiet); })
            .median();
    const QString infoDir = base + QStringLiteral("infozip/");
    QDir().mkpath(infoDir);
    const double unpackTheirs =
        measure(
            runs, [&] { QFile::remove(infoDir + QStringLiteral("price.dbf")); },
            [&] {
                run(QStringLiteral("unzip"),
                    {QStringLiteral("-o"), QStringLiteral("-q"), ours, QStringLiteral("-d"), infoDir});
            })
            .median();
    // A ratio below 1 means ours took less time than the Info-ZIP tool.
    say(QStringLiteral("unpack: ours %1 ms, unzip %2 ms, ratio %3")
            .arg(unpackOurs, 0, 'f', 1)
            .arg(unpackTheirs, 0, 'f', 1)
            .arg(unpackOurs / unpackTheirs, 0, 'f', 2));
    return 0;
}
