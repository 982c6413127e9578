// Calls the transfer library's upload (or with "get" its fetch for the
// sub-customer 17) as the program does, in a process of its own that a test
// can kill at any moment. Arguments: the library ("<folder>/KXOrder") [get].
// Prints each progress line.
#include "exchange/TransferLibrary.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "get") == 0))
        return 2;
    exchange::TransferLibrary library(QString::fromLocal8Bit(argv[1]));
    const auto print = [](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    };
    const bool done = argc == 3 ? library.getFiles(print, {17}, false, true) : library.putFiles(print, true);
    return done ? 0 : 1;
}
