// kxdbf: inspect and script dBase tables with the program's own engine.
#include "kxdbf_command.h"

#include "tables/LanguageDriver.h"
#include "tables/TableError.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kxdbf {

namespace {
// The vector is a function-local static, so it is built on first call, even when that call happens
// during another file's static initialisation.
std::vector<Command> &registry()
{
    static std::vector<Command> all;
    return all;
}

// A type of its own so main can tell argument mistakes, which also print the usage, apart from
// other failures, which print only the message.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace

void registerCommand(Command command) { registry().push_back(std::move(command)); }
const std::vector<Command> &commands() { return registry(); }

// Writes the line as UTF-8 bytes plus a newline to standard output, whatever the locale. It does
// not flush, so stdio keeps buffering the output.
void out(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

// Throws instead of returning, so the caller stops at this call. main catches the exception.
void usageError(const QString &message) { throw UsageError(message.toStdString()); }

QString escapeValue(const QString &value)
{
    QString s;
    s.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': s += QStringLiteral("\\\\"); break;
        case '\t': s += QStringLiteral("\\t"); break;
        case '\r': s += QStringLiteral("\\r"); break;
        case '\n': s += QStringLiteral("\\n"); break;
        default: s += c;
        }
    }
    return s;
}

// Takes every --cp=N out of args wherever it stands, so commands never see it. Each one calls
// setDefaultOpenCodePage, so the last one wins.
void applyCodePageOption(QStringList &args)
{
    for (int i = 0; i < args.size(); ++i)
        if (args[i].startsWith(QStringLiteral("--cp="))) {
            bool ok = false;
            const int cp = args[i].mid(5).toInt(&ok);
            // --cp=abc and --cp=0 are rejected; --cp=1251 sets 1251.
            if (!ok || cp <= 0)
                usageError(QStringLiteral("--cp needs a code page number"));
            tables::setDefaultOpenCodePage(cp);
            // The decrement makes the loop look again at the index that now holds the next
            // argument.
            args.removeAt(i--);
        }
}

} // namespace kxdbf

static void printUsage()
{
    std::fputs("usage: kxdbf COMMAND ARGS... [--cp=N]\n"
               "  --cp=N  code page of tables without a code page mark (default 866)\n",
               stderr);
    for (const kxdbf::Command &c : kxdbf::commands())
        std::fprintf(stderr, "  kxdbf %s\n", c.usage.toUtf8().constData());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Set before the options are read, so --cp can replace it.
    tables::setDefaultOpenCodePage(866);
    if (args.isEmpty() || args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h")) {
        printUsage();
        // Running with no arguments exits 1; asking for help explicitly exits 0.
        return args.isEmpty() ? 1 : 0;
    }
    const QString name = args.takeFirst();
    try {
        // This runs inside the try, so a bad --cp is reported as a usage error and followed by the
        // usage text.
        kxdbf::applyCodePageOption(args);
        // The first command whose name matches runs, and its return value becomes the exit status.
        for (const kxdbf::Command &c : kxdbf::commands())
            if (c.name == name)
                return c.run(args);
        kxdbf::usageError(QStringLiteral("unknown command %1").arg(name));
    } catch (const kxdbf::UsageError &e) {
        std::fprintf(stderr, "kxdbf: %s\n", e.what());
        printUsage();
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kxdbf: %s\n", e.what());
        return 1;
    }
}
