#pragma once

// A device that fails: every file written whole (files::AtomicFile and the
// writers built on it) goes through a sink that fails at a chosen step with a
// chosen system error, as a full disk or a broken one would.
#include "files/FileSink.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>

namespace kx::testsupport {

struct SinkFault {
    enum Step { Write, Flush, Sync, Close };
    Step step = Write;
    int error = ENOSPC;
    // Write: the bytes that still go through before the failure.
    qint64 after = 0;
    // Only files whose path ends so (empty: every file).
    QString only;
};

class FailingSink : public files::FileSink {
public:
    FailingSink(std::unique_ptr<files::FileSink> real, SinkFault fault) : real_(std::move(real)), fault_(fault) {}

    int write(const char *data, qint64 size) override
    {
        if (fault_.step != SinkFault::Write)
            return real_->write(data, size);
        const qint64 room = std::max<qint64>(0, fault_.after - written_);
        if (room > 0)
            real_->write(data, std::min(room, size));
        written_ += std::min(room, size);
        return size <= room ? 0 : fault_.error;
    }
    int flush() override { return fault_.step == SinkFault::Flush ? fault_.error : real_->flush(); }
    int sync() override { return fault_.step == SinkFault::Sync ? fault_.error : real_->sync(); }
    int close() override
    {
        const int closed = real_->close();
        return fault_.step == SinkFault::Close ? fault_.error : closed;
    }

private:
    std::unique_ptr<files::FileSink> real_;
    SinkFault fault_;
    qint64 written_ = 0;
};

// A sink whose process is killed at `step` (for Write, once `after` bytes
// went through), as a power cut or a kill would end the program.
class KillingSink : public files::FileSink {
public:
    KillingSink(std::unique_ptr<files::FileSink> real, SinkFault::Step step, qint64 after)
        : real_(std::move(real)), step_(step), after_(after)
    {
    }
    int write(const char *data, qint64 size) override
    {
        if (step_ == SinkFault::Write && written_ + size > after_)
            ::raise(SIGKILL);
        written_ += size;
        return real_->write(data, size);
    }
    int flush() override
    {
        stopAt(SinkFault::Flush);
        return real_->flush();
    }
    int sync() override
    {
        stopAt(SinkFault::Sync);
        return real_->sync();
    }
    int close() override
    {
        stopAt(SinkFault::Close);
        return real_->close();
    }

private:
    void stopAt(SinkFault::Step step) const
    {
        if (step_ == step)
            ::raise(SIGKILL);
    }
    std::unique_ptr<files::FileSink> real_;
    SinkFault::Step step_;
    qint64 after_;
    qint64 written_ = 0;
};

// While it lives, files written whole fail as `fault` says.
class FailingWrites {
public:
    explicit FailingWrites(SinkFault fault)
    {
        files::setSinkWrapper(
            [fault](std::unique_ptr<files::FileSink> real, const QString &target) -> std::unique_ptr<files::FileSink> {
                if (!fault.only.isEmpty() && !target.endsWith(fault.only))
                    return real;
                return std::make_unique<FailingSink>(std::move(real), fault);
            });
    }
    ~FailingWrites() { files::setSinkWrapper({}); }
    FailingWrites(const FailingWrites &) = delete;
    FailingWrites &operator=(const FailingWrites &) = delete;
};

} // namespace kx::testsupport
