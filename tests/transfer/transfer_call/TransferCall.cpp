// Calls the transfer library's upload as the program does, in a process of
// its own that a test can kill at any moment. Arguments: the library
// ("<folder>/KXOrder"). Prints each progress line.
#include "exchange/TransferLibrary.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    exchange::TransferLibrary library(QString::fromLocal8Bit(argv[1]));
    const bool sent = library.putFiles(
        [](const QString &line) {
            std::printf("%s\n", line.toUtf8().constData());
            std::fflush(stdout);
        },
        true);
    return sent ? 0 : 1;
}
