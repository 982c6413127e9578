// Find as you type over the demo's price list of ROWS rows (default 100 000),
// with a components table of one drug in ten: the keys typed at once after
// the find index was started (answered by the direct scan while the worker
// reads), then the same keys once its indexes are there (names and
// substances). Prints medians, 90th percentiles and the worst key; last, the
// first key on a table a window has just walked.
//   build/tests/bench/kx_find_bench [ROWS]
#include "demo/DemoTables.h"
#include "grid/FindIndex.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Component lists of the generated drugs, a few substances each.
void writeComponents(const QString &path, int rows)
{
    using K = tables::FieldKind;
    tables::createTable(path, 4,
                        {{QStringLiteral("NAME"), K::String, 80},
                         {QStringLiteral("DRUG"), K::Integer, 10},
                         {QStringLiteral("COMPONENT1"), K::String, 250},
                         {QStringLiteral("COMPONENT2"), K::String, 250}});
    const QStringList substances = {QStringLiteral("Парацетамол"),
                                    QStringLiteral("Кофеин"),
                                    QStringLiteral("Ацетилсалициловая кислота"),
                                    QStringLiteral("Аскорбиновая кислота"),
                                    QStringLiteral("Дротаверин"),
                                    QStringLiteral("Пиридоксин"),
                                    QStringLiteral("Магния лактат"),
                                    QStringLiteral("Амоксициллин"),
                                    QStringLiteral("Эналаприл")};
    tables::Table t(path);
    t.open();
    for (int id = 1; id <= rows; id += 10) {
        QStringList list;
        for (int k = 0; k < 3; ++k)
            list << substances.at((id / 10 + k * 4) % substances.size()) + QStringLiteral(": %1 мг").arg(50 * (k + 1));
        t.append();
        t.field(u"DRUG").setInteger(100000 + id);
        t.field(u"COMPONENT1").setString(list.join(u'\r'));
        t.post();
    }
}

// This thread's processor time in ms: on a shared machine it tells what a
// key cost while other programs take the cores.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Keys {
    std::vector<double> ms, cpu;
    void report(const char *what)
    {
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-44s median %6.2f ms, 90th percentile %6.2f ms, worst %6.2f ms over %zu keys\n"
                    "%-44s median %6.2f ms, 90th percentile %6.2f ms, worst %6.2f ms (processor time)\n",
                    what, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.size(), "", cpu[cpu.size() / 2],
                    cpu[cpu.size() * 9 / 10], cpu.back());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("price.dbf"));
    const QString components = dir.filePath(QStringLiteral("PharmCom.dbf"));
    tables::setDefaultOpenCodePage(866);
    demo::writePriceTable(path, rows, 20240305, QDate::currentDate());
    writeComponents(components, rows);
    tables::Table table(path);
    table.open();

    // What a pharmacist types, a key at a time, on both layouts; the first
    // text right after the window opened.
    const QStringList typed = {
        QStringLiteral("кардио аспирин"), QStringLiteral("rfhlbj"),    QStringLiteral("табл 100"),
        QStringLiteral("но-шпа"),         QStringLiteral("а"),         QStringLiteral("парацет"),
        QStringLiteral("кофеин"),         QStringLiteral("ptyfkfghbk")};
    const auto typeAll = [&](grid::FindIndex &index, Keys &keys, bool print) {
        QElapsedTimer clock;
        for (const QString &text : typed) {
            for (qsizetype n = 1; n <= text.size(); ++n) {
                clock.start();
                const double cpu = threadCpuMs();
                const grid::FindMatches found = index.find(text.left(n));
                keys.cpu.push_back(threadCpuMs() - cpu);
                keys.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
                if (print && n == text.size())
                    std::printf("  %-16s %7zu by name, %6zu by substance, last key %.2f ms\n", qPrintable(text),
                                found.byName.size(), found.bySubstance.size(), keys.ms.back());
            }
        }
    };

    QElapsedTimer built;
    built.start();
    grid::FindIndex index(table, QStringLiteral("Name"), {components, QStringLiteral("CodePst")});
    QElapsedTimer first;
    first.start();
    const double firstCpu = threadCpuMs();
    index.find(QStringLiteral("к"));
    const double firstKeyCpu = threadCpuMs() - firstCpu;
    const double firstKey = double(first.nsecsElapsed()) / 1e6;
    Keys early;
    typeAll(index, early, false);
    if (!index.isReady()) {
        QEventLoop wait;
        QObject::connect(&index, &grid::FindIndex::ready, &wait, &QEventLoop::quit);
        wait.exec();
    }
    const double buildMs = double(built.nsecsElapsed()) / 1e6;
    std::printf("%d rows; the first key, at once after the start: %.2f ms (processor time %.2f ms)\n", rows, firstKey,
                firstKeyCpu);
    early.report("keys before the indexes (direct scan):");
    std::printf("indexes of names and components read on the worker: %.1f ms after the start\n", buildMs);
    Keys indexed;
    typeAll(index, indexed, true);
    indexed.report("keys with the indexes (names, substances):");

    // In the window the find bar starts after the opening's walk over the
    // rows, which has read the mapped file once: its first key finds the
    // pages mapped.
    tables::Table opened(path);
    opened.open();
    const std::size_t inView = opened.visibleRecords().size();
    grid::FindIndex windowIndex(opened, QStringLiteral("Name"), {components, QStringLiteral("CodePst")});
    first.start();
    const double walkedCpu = threadCpuMs();
    windowIndex.find(QStringLiteral("к"));
    std::printf("the first key after a walk over the %zu rows in view (as a window opens): %.2f ms (processor time "
                "%.2f ms)\n",
                inView, double(first.nsecsElapsed()) / 1e6, threadCpuMs() - walkedCpu);
    return 0;
}
