/*
 * Provides the real sink, a descriptor written with plain system calls. It also keeps a
 * process-wide hook through which tests put another sink in front of every writer that asks
 * sinkFor(). The hook is a function-local static, and setSinkWrapper() replaces it. An empty
 * std::function makes sinkFor() return the real sink unchanged.
 */
#include "FileSink.h"

#include <cerrno>
#include <unistd.h>

namespace files {

namespace {

class DescriptorSink : public FileSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    ~DescriptorSink() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DescriptorSink(const DescriptorSink &) = delete;
    DescriptorSink &operator=(const DescriptorSink &) = delete;

    int write(const char *data, qint64 size) override
    {
        // Loops over short writes and retries on EINTR. A return of 0 for a positive size is
        // turned into EIO, so the loop cannot spin forever.
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size_t(size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (n == 0)
                return EIO;
            data += n;
            size -= n;
        }
        return 0;
    }
    // Nothing is held here; every write already reached the system.
    int flush() override { return 0; }
    int sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }
    int close() override
    {
        const int fd = fd_;
        fd_ = -1;
        // The descriptor is gone even when close reports an error.
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

SinkWrapper &wrapper()
{
    static SinkWrapper installed;
    return installed;
}

} // namespace

std::unique_ptr<FileSink> descriptorSink(int fd) { return std::make_unique<DescriptorSink>(fd); }

void setSinkWrapper(SinkWrapper wrapper_) { wrapper() = std::move(wrapper_); }

std::unique_ptr<FileSink> sinkFor(std::unique_ptr<FileSink> real, const QString &target)
{
    if (!wrapper())
        return real;
    return wrapper()(std::move(real), target);
}

} // namespace files
