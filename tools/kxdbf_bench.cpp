// kxdbf bench: the engine's speed on a table, measured the way the TDbf
// oracle's dbfbench measures TDbf (same tasks, same keys), plus building the
// index and posting with it open.
#include "kxdbf_command.h"

#include "tables/Table.h"
#include "tables/TableError.h"
#include "tables/TableIndexes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kxdbf {
namespace {

// These defaults stand unless parse meets the matching option.
struct Options {
    QString file;
    int repeat = 5;
    int locates = 1000;
    QString field = QStringLiteral("NAME");
    QString numField = QStringLiteral("PRICE1");
    QString filter = QStringLiteral("NewFlg=1");
    int rows = 0; // > 0: FILE is made first, a genprice list of this many rows with its NAME tag
};

// Options have the form --name=value and may come in any order among the single FILE. Numeric
// values below 1 are raised to 1, including text that toInt reads as 0. So --repeat=abc gives 1,
// and any --rows makes the file.
Options parse(const QStringList &args)
{
    Options o;
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--repeat=")))
            o.repeat = std::max(1, a.mid(9).toInt());
        else if (a.startsWith(QLatin1String("--locates=")))
            o.locates = std::max(1, a.mid(10).toInt());
        else if (a.startsWith(QLatin1String("--field=")))
            o.field = a.mid(8);
        else if (a.startsWith(QLatin1String("--numfield=")))
            o.numField = a.mid(11);
        else if (a.startsWith(QLatin1String("--filter=")))
            o.filter = a.mid(9);
        else if (a.startsWith(QLatin1String("--rows=")))
            o.rows = std::max(1, a.mid(7).toInt());
        else if (a.startsWith(QLatin1String("--")))
            usageError(QStringLiteral("unknown option %1").arg(a));
        else if (o.file.isEmpty())
            o.file = a;
        else
            usageError(QStringLiteral("bench takes one FILE"));
    }
    if (o.file.isEmpty())
        usageError(QStringLiteral("bench needs FILE"));
    return o;
}

// Every timed run adds its result here and bench reads the total at the end, so the timed work has
// an effect the program uses.
double sink = 0;

struct Timing {
    double median = 0;
    double p90 = 0; // nearest rank
};

// Median and 90th percentile of `repeat` runs, in milliseconds; `prepare`
// runs untimed before each.
Timing median(int repeat, const std::function<void()> &run, const std::function<void()> &prepare = {})
{
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Nearest rank: the index is ceil(0.9·n)−1. Five runs give ceil(4.5)−1 = 4, the slowest run;
    // ten runs give 8. parse keeps repeat at 1 or more, so ms is not empty.
    const size_t p90 = std::min(ms.size() - 1, size_t(std::ceil(0.9 * double(ms.size()))) - 1);
    // An odd count takes the middle value and an even count averages the two middle ones. Runs of
    // 1, 2, 3 and 9 ms give 2.5.
    return {ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2, ms[p90]};
}

void report(const QString &name, const Timing &t)
{
    // Tab-separated name, median and p90 with three decimals, matching the header line that bench
    // prints.
    out(name + u'\t' + QString::number(t.median, 'f', 3) + u'\t' + QString::number(t.p90, 'f', 3));
}

// The price list the figures are usually taken on: `kxdbf genprice FILE ROWS 42` with the NAME tag.
void makePriceList(const Options &o)
{
    // Runs the registered genprice command with ROWS and seed 42. A nonzero return throws before
    // anything is opened.
    for (const Command &c : commands())
        if (c.name == QStringLiteral("genprice") && c.run({o.file, QString::number(o.rows), QStringLiteral("42")}) != 0)
            throw tables::TableError(QStringLiteral("Cannot make %1").arg(o.file));
    tables::Table t(o.file);
    // An index definition added before open is how this file builds a tag; index_build times the
    // same two calls.
    t.addIndexDef(o.field, o.field);
    t.open();
}

bool copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Upper-cased beginnings (3..8 characters) of the field in records spread
// over the table: dbfbench's keys.
QStringList locateKeys(tables::Table &t, const Options &o)
{
    QStringList keys;
    const std::uint32_t n = t.recordCount();
    if (n == 0)
        throw tables::TableError(QStringLiteral("Table %1 is empty").arg(o.file));
    // Spreads the keys over the table. 100000 records and 1000 locates give a step of 100; a table
    // with fewer records than locates gets step 1.
    const std::uint32_t step = std::max<std::uint32_t>(1, n / std::uint32_t(o.locates));
    tables::Field f = t.field(o.field);
    for (int i = 0; i < o.locates; ++i) {
        // Record numbers stay in 1..n, and the 64-bit products cannot overflow. With n=100000,
        // step 100 and i=3: 300+23757 = 24057, which gives record 24058.
        const std::uint32_t recno = 1 + std::uint32_t((std::uint64_t(i) * step + std::uint64_t(i) * 7919) % n);
        QString s;
        t.withRecord(recno, [&] { s = f.asString(); });
        // Key lengths cycle 3, 4, …, 8 as i grows.
        keys << s.left(3 + i % 6).toUpper();
    }
    return keys;
}

void locateAll(tables::Table &t, const Options &o, const QStringList &keys)
{
    int hits = 0;
    for (const QString &k : keys)
        hits += t.locate(o.field, k, {.caseInsensitive = true, .partialKey = true});
    sink += hits;
}

void locateMisses(tables::Table &t, const Options &o)
{
    // Ten locates of one fixed key. These are misses as long as no value begins with that key.
    for (int i = 0; i < 10; ++i)
        sink += t.locate(o.field, QStringLiteral("ЯЯЯ_NO_SUCH_KEY"), {.caseInsensitive = true, .partialKey = true});
}

// Opening, reading, scanning, filtering and locating on the table itself;
// returns the locate keys for the runs on the copy.
QStringList benchTable(const Options &o)
{
    // Each run constructs, opens and destroys a table, so the time also includes the destruction
    // at the end of the lambda.
    report(QStringLiteral("open"), median(o.repeat, [&] {
               tables::Table t(o.file);
               t.setReadOnly(true);
               t.open();
           }));

    tables::Table t(o.file);
    t.setReadOnly(true);
    t.open();
    // Lines starting with # are notes, kept apart from the tab-separated timing lines.
    out(QStringLiteral("#records %1").arg(t.recordCount()));
    // Reads the raw file in 1 MiB chunks without the engine, as a baseline for the scans below.
    report(QStringLiteral("read_file"), median(o.repeat, [&] {
               QFile f(o.file);
               if (f.open(QIODevice::ReadOnly)) {
                   QByteArray chunk(1 << 20, Qt::Uninitialized);
                   qint64 total = 0;
                   for (qint64 n; (n = f.read(chunk.data(), chunk.size())) > 0;)
                       total += n;
                   sink += double(total);
               }
           }));
    report(QStringLiteral("scan_strings"), median(o.repeat, [&] {
               qint64 length = 0;
               const int n = t.fieldCount();
               // Field handles are fetched once, outside the record loop, so the loop times only
               // the reading.
               std::vector<tables::Field> fields;
               for (int i = 0; i < n; ++i)
                   fields.push_back(t.field(i));
               QString text; // reused, as a loop that does not keep the values reads them
               for (t.first(); !t.eof(); t.next())
                   for (const tables::Field &f : fields) {
                       f.readString(text);
                       length += text.size();
                   }
               sink += double(length);
           }));
    report(QStringLiteral("scan_sum"), median(o.repeat, [&] {
               const tables::Field f = t.field(o.numField);
               double sum = 0;
               for (t.first(); !t.eof(); t.next())
                   sum += f.asFloat();
               sink += sum;
           }));
    // The filter is set and cleared inside each run, so its setup is timed and the table is left
    // unfiltered for the locates.
    report(QStringLiteral("filter_count"), median(o.repeat, [&] {
               t.setFilter(o.filter);
               t.setFiltered(true);
               int count = 0;
               for (t.first(); !t.eof(); t.next())
                   ++count;
               t.setFiltered(false);
               t.setFilter(QString());
               sink += count;
           }));
    const QStringList keys = locateKeys(t, o);
    const bool tagged = std::any_of(t.indexTagNames().begin(), t.indexTagNames().end(),
                                    [&](const QString &n) { return n.compare(o.field, Qt::CaseInsensitive) == 0; });
    if (tagged)
        out(QStringLiteral("#locate through index tag %1").arg(o.field.toUpper()));
    // The counter is read before and after both locate runs, so the note counts how many of those
    // locates went through a tag.
    const std::uint64_t before = t.indexes().locatesThroughTags();
    report(QStringLiteral("locate_hit"), median(o.repeat, [&] { locateAll(t, o, keys); }));
    report(QStringLiteral("locate_miss"), median(o.repeat, [&] { locateMisses(t, o); }));
    out(QStringLiteral("#locates through a tag %1").arg(t.indexes().locatesThroughTags() - before));
    // Closed here; benchCopy then copies this same file.
    t.close();
    return keys;
}

// The same table without its index, in a scratch folder: locates record by
// record, building the index, posts with the index kept.
void benchCopy(const Options &o, const QStringList &keys)
{
    // The QTemporaryDir removes the folder and everything in it when benchCopy returns.
    QTemporaryDir scratch;
    // The copy keeps the original file name, and the index file name below is derived from it.
    const QString copy = scratch.filePath(QFileInfo(o.file).fileName());
    if (!copyFile(o.file, copy))
        throw tables::TableError(QStringLiteral("Cannot copy %1 to %2").arg(o.file, copy));
    {
        // The block ends before index_build, so this read-only table is closed before the same
        // file is reopened for writing.
        tables::Table plain(copy);
        plain.setReadOnly(true);
        plain.open();
        report(QStringLiteral("locate_hit_linear"), median(o.repeat, [&] { locateAll(plain, o, keys); }));
        report(QStringLiteral("locate_miss_linear"), median(o.repeat, [&] { locateMisses(plain, o); }));
    }
    // Drops the four-character extension: prices.dbf gives prices.mdx, the file that prepare
    // deletes.
    const QString mdx = copy.left(copy.size() - 4) + QStringLiteral(".mdx");
    report(QStringLiteral("index_build"),
           median(
               o.repeat,
               [&] {
                   tables::Table w(copy);
                   w.addIndexDef(o.field, o.field);
                   w.open();
               },
               [&] {
                   QFile::remove(mdx);
                   copyFile(o.file, copy);
               }));
    // There is no prepare step here, so runs work on the copy and index left by the last
    // index_build run. Edits carry over from one run to the next, and the field's tag is made the
    // current index before open.
    report(QStringLiteral("post_1000"), median(o.repeat, [&] {
               tables::Table w(copy);
               w.setIndexName(o.field);
               w.open();
               const std::uint32_t n = w.recordCount();
               tables::Field zak = w.findField(u"ZAK");
               if (!zak.isValid())
                   throw tables::TableError(QStringLiteral("Table %1 has no field ZAK").arg(o.file));
               for (int i = 0; i < 1000; ++i) {
                   // Targets record i·7919 mod n + 1; a record whose gotoBookmark fails is
                   // skipped.
                   if (!w.gotoBookmark(1 + std::uint32_t((std::uint64_t(i) * 7919) % n)))
                       continue;
                   w.edit();
                   // Writes the values 0 through 6 in turn.
                   zak.setFloat(i % 7);
                   w.post();
               }
           }));
}

int bench(const QStringList &args)
{
    const Options o = parse(args);
    // genprice is called with overwrite set, so FILE is replaced.
    if (o.rows > 0)
        makePriceList(o);
    out(QStringLiteral("#name\tmedian ms\tp90 ms, of %1 runs").arg(o.repeat));
    // benchTable runs first because its keys are reused, so the linear locates search the same
    // keys as the tagged ones.
    benchCopy(o, benchTable(o));
    // Reads sink after all runs so its accumulated value is used.
    if (sink == -1)
        out(QString());
    return 0;
}

// A namespace-scope object built at program start, giving Registrar the name, the usage line and
// the handler.
Registrar benchCommand({QStringLiteral("bench"),
                        QStringLiteral("bench FILE [--rows=N] [--repeat=5] [--locates=1000] [--field=NAME] "
                                       "[--numfield=PRICE1] [--filter=EXPR]"),
                        bench});

} // namespace
} // namespace kxdbf
