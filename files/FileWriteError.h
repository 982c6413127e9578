#pragma once

#include "errors/KxError.h"

#include <QString>

namespace files {

// A file that could not be written whole. The file it was to replace is
// left as it was. what() is the technical text with the system's reason.
class FileWriteError : public kx::Error {
public:
    // systemError: the errno value of the failing call (0 when none).
    FileWriteError(QString path, int systemError, const QString &message);

    const QString &path() const { return path_; }
    int systemError() const { return systemError_; }
    // The disk (or the user's quota) is full.
    bool noSpace() const;

    // "На диске нет места: <path>" or "Не удалось записать файл <path>",
    // the technical text in parentheses.
    QString userMessage() const override;

private:
    QString path_;
    int systemError_ = 0;
};

} // namespace files
