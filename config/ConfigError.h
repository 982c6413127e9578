#pragma once

#include "errors/KxError.h"

#include <QString>

namespace config {

// What went wrong with a settings file, for the text a user reads.
// Unreadable: the file exists but could not be read or is damaged; it is
// worked with by its defaults (reported once). NotWritten: a write into such
// a file, refused.
enum class ConfigErrorKind { General, TooLarge, Unwritable, NoSpace, Unreadable, NotWritten, InvalidValue, BadEntry };

// Failure of a settings file operation; what() is the technical text (UTF-8).
class ConfigError : public kx::Error {
public:
    explicit ConfigError(const QString &message) : kx::Error(message) {}
    // reason: the system's words for a failed write, shown after the message.
    ConfigError(ConfigErrorKind kind, const QString &file, const QString &message, const QString &reason = {})
        : kx::Error(message), kind_(kind), file_(file), reason_(reason)
    {
    }

    ConfigErrorKind kind() const { return kind_; }
    QString userMessage() const override
    {
        switch (kind_) {
        case ConfigErrorKind::TooLarge:
            return withDetail(QStringLiteral("Файл настроек %1 слишком велик и, видимо, повреждён").arg(file_));
        case ConfigErrorKind::Unwritable:
            return withReason(QStringLiteral("Не удалось записать файл настроек %1").arg(file_));
        case ConfigErrorKind::NoSpace:
            return withReason(QStringLiteral("На диске нет места: %1. Файл настроек не изменён").arg(file_));
        case ConfigErrorKind::Unreadable:
            return withDetail(QStringLiteral("Файл настроек %1 не читается или повреждён. Программа работает с "
                                             "настройками по умолчанию и ничего в этот файл не записывает: "
                                             "исправьте его или удалите, чтобы программа создала новый")
                                  .arg(file_));
        case ConfigErrorKind::NotWritten:
            return withDetail(QStringLiteral("Изменение не записано: файл настроек %1 не читается или повреждён. "
                                             "Исправьте его или удалите, чтобы программа создала новый")
                                  .arg(file_));
        case ConfigErrorKind::InvalidValue:
            return withDetail(QStringLiteral("Значение нельзя записать в файл настроек %1").arg(file_));
        case ConfigErrorKind::BadEntry:
            return withDetail(QStringLiteral("Неверная запись в файле настроек %1").arg(file_));
        case ConfigErrorKind::General: break;
        }
        return withDetail(QStringLiteral("Ошибка файла настроек"));
    }

private:
    QString withReason(const QString &lead) const
    {
        return reason_.isEmpty() ? withDetail(lead) : lead + QStringLiteral(" (") + reason_ + u')';
    }

    ConfigErrorKind kind_ = ConfigErrorKind::General;
    QString file_;
    QString reason_;
};

} // namespace config
