#pragma once

#include "Remote.h"

#include <QElapsedTimer>

namespace transfer {

// The progress of one file over 1 MB as lines, at most one a second:
// "Получение price.zip: 524288 из 2097152 байт (25%)".
class ProgressLines {
public:
    ProgressLines(InfoSink info, QString what, qint64 total);
    void moved(qint64 bytes);

private:
    InfoSink info_;
    QString what_;
    qint64 total_;
    QElapsedTimer clock_;
    qint64 lastLineMs_ = 0;
};

inline constexpr qint64 kProgressFromBytes = 1000 * 1000;

} // namespace transfer
