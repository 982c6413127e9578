/*
 * Holds the backend-independent helpers: the filter for names a server hands over, and the factory
 * that picks the backend from the settings' URL and reports its choice through the sink.
 */
#include "Remote.h"

#include "CurlRemote.h"
#include "LocalRemote.h"
#include "TransferSettings.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace transfer {

bool acceptableName(const QString &name)
{
    // The first character must be a letter, digit or '_', so nothing starts with '.' or '-'; up to
    // 127 more may follow, '.' and '-' among them. "price.zip" passes; ".hidden", "a/b" and a
    // 129-character name do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_А-Яа-яЁё][A-Za-z0-9_А-Яа-яЁё.\\-]{0,127}$"));
    return plain.match(name).hasMatch();
}

std::unique_ptr<Remote> openRemote(const TransferSettings &settings, bool passive, const InfoSink &info)
{
    const QUrl url(settings.url);
    if (url.isLocalFile()) {
        // "file:distributor/" is relative to the program folder.
        QString root = url.toLocalFile();
        // For example, programFolder "/opt/kx/" and "distributor/" give "/opt/kx/distributor/".
        if (QDir::isRelativePath(root))
            root = settings.programFolder + root;
        info(QStringLiteral("Папка сервера %1").arg(root));
        return std::make_unique<LocalRemote>(root);
    }
    // Any scheme but ftps keeps the caller's mode.
    if (!passive && url.scheme().compare(QLatin1String("ftps"), Qt::CaseInsensitive) == 0) {
        // libcurl 7.88 cannot take an active data connection under TLS: it
        // would hang until the time-out.
        info(QStringLiteral("Активный режим с FTPS невозможен (libcurl этой системы не принимает соединение данных "
                            "под TLS): используется пассивный"));
        passive = true;
    }
    info(QStringLiteral("Соединение с %1 (%2)")
             .arg(url.host(), passive ? QStringLiteral("пассивный режим") : QStringLiteral("активный режим")));
    return std::make_unique<CurlRemote>(settings, passive, info);
}

} // namespace transfer
