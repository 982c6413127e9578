#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace files {

// Where the bytes of a file being written go: the temporary file beside the
// target, or a failing device in tests. Each call returns 0 or the errno
// value of the failure.
class FileSink {
public:
    virtual ~FileSink() = default;
    virtual int write(const char *data, qint64 size) = 0;
    // Hands what the sink itself still holds to the system.
    virtual int flush() = 0;
    // Puts the bytes on the disk.
    virtual int sync() = 0;
    virtual int close() = 0;
};

// An open descriptor as a sink, written without a buffer of its own so that
// every write is checked; the sink closes it.
std::unique_ptr<FileSink> descriptorSink(int fd);

// For tests: replaces the sink of every file written from now on (given the
// real one and the target's path). An empty wrapper restores the real sinks.
using SinkWrapper = std::function<std::unique_ptr<FileSink>(std::unique_ptr<FileSink> real, const QString &target)>;
void setSinkWrapper(SinkWrapper wrapper);

// The sink a writer uses for `target`: the real one unless a wrapper is set.
std::unique_ptr<FileSink> sinkFor(std::unique_ptr<FileSink> real, const QString &target);

} // namespace files
