#pragma once

#include "KxError.h"

#include <QDebug>
#include <QString>

#include <functional>

namespace kx {

// Errors that do not stop the work that met them (a settings file that
// cannot be read, worked with by its defaults) still reach the user: the
// program's error report takes them when it has set a sink, the log else.
using NoticeSink = std::function<void(const QString &userText)>;

inline NoticeSink &noticeSink()
{
    static NoticeSink sink;
    return sink;
}

// Set once at start, before other threads run.
inline void setNoticeSink(NoticeSink sink) { noticeSink() = std::move(sink); }

inline void reportNotice(const Error &error)
{
    if (noticeSink())
        noticeSink()(error.userMessage());
    else
        qWarning().noquote() << error.userMessage();
}

} // namespace kx
