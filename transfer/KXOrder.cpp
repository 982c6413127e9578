// The exports of libKXOrder.so. Nothing thrown leaves the library.
#include "KXOrder.h"

#include "CurlHandles.h"
#include "CurlRemote.h"
#include "TransferControl.h"
#include "TransferFailure.h"
#include "TransferSettings.h"
#include "Transfers.h"

#include "config/ProgramFiles.h"

#include <cstring>
#include <exception>

namespace {

transfer::InfoSink sinkFor(KxInfoLine info, void *context)
{
    // A null callback drops the lines. The UTF-8 bytes passed to the callback live only for the
    // duration of that call.
    return [info, context](const QString &line) {
        if (info)
            info(context, line.toUtf8().constData());
    };
}

template <typename Work> int guarded(const transfer::InfoSink &info, Work work)
{
    try {
        // libcurl's global setup spans just this one call, and the settings are read afresh each
        // time.
        transfer::CurlGlobal curl;
        if (!curl.ok())
            throw transfer::TransferFailure(QStringLiteral("Не удалось начать обмен (libcurl)"));
        // Any exception from the work, the settings or the libcurl setup becomes one information
        // line and the result 0.
        return work(transfer::readTransferSettings(transfer::settingsFolder())) ? 1 : 0;
    } catch (const transfer::TransferFailure &failure) {
        info(failure.message());
    } catch (const std::exception &error) {
        info(QStringLiteral("Ошибка: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        info(QStringLiteral("Ошибка обмена"));
    }
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
InternalGetFTPFiles(KxInfoLine info, void *context, const int32_t *ids, int32_t lastIndex, int invoices, int passive)
{
    const transfer::InfoSink sink = sinkFor(info, context);
    return guarded(sink, [&](const transfer::TransferSettings &settings) {
        QList<int> list;
        // Takes ids[0] to ids[lastIndex] inclusive; a null ids or a negative lastIndex gives no
        // entries.
        for (int32_t i = 0; ids && i <= lastIndex; ++i)
            list.append(ids[i]);
        // With no sub-customers the list is {-1}, which jobsFor takes as a request for the archive
        // folder as well.
        if (list.isEmpty())
            list.append(-1);
        auto remote = transfer::openRemote(settings, passive != 0, sink);
        return transfer::fetchPackages(*remote, settings, list, invoices != 0, sink);
    });
}

extern "C" __attribute__((visibility("default"))) int InternalPutFTPFiles(KxInfoLine info, void *context, int passive)
{
    const transfer::InfoSink sink = sinkFor(info, context);
    return guarded(sink, [&](const transfer::TransferSettings &settings) {
        auto remote = transfer::openRemote(settings, passive != 0, sink);
        return transfer::uploadPackages(*remote, settings, sink);
    });
}

extern "C" __attribute__((visibility("default"))) void InternalAbortFTP(int abort)
{
    transfer::setAbortRequested(abort != 0);
}

extern "C" __attribute__((visibility("default"))) int
InternalCheckFTPServer(KxInfoLine info, void *context, const char *url, const char *user, const char *password,
                       int passive, const char *trustFingerprint, char *fingerprint, int fingerprintSize)
{
    constexpr int kUnknownKey = 2;
    const transfer::InfoSink sink = sinkFor(info, context);
    transfer::HostKey refused;
    // The settings are taken by value, so the overrides below affect only this check.
    const int connected = guarded(sink, [&](transfer::TransferSettings settings) {
        if (url)
            settings.url = config::withTrailingSeparator(QString::fromUtf8(url).trimmed());
        if (user)
            settings.user = QString::fromUtf8(user);
        if (password)
            settings.password = QString::fromUtf8(password);
        auto remote = transfer::openRemote(settings, passive != 0, sink);
        // Only a CurlRemote has the key questions; any other Remote from openRemote is checked by
        // the listing alone.
        auto *curl = dynamic_cast<transfer::CurlRemote *>(remote.get());
        if (curl && trustFingerprint)
            curl->trustUnknownKey(QString::fromUtf8(trustFingerprint));
        try {
            remote->list(QString());
        } catch (const transfer::TransferFailure &) {
            // Captured before rethrowing, because the remote is gone by the time guarded has
            // caught the failure.
            if (curl)
                refused = curl->unknownKey();
            throw;
        }
        sink(QStringLiteral("Соединение установлено"));
        return true;
    });
    // 2 is returned only for a failed check whose cause was an unknown SFTP key.
    if (connected || refused.blob.isEmpty())
        return connected;
    if (fingerprint && fingerprintSize > 0) {
        // Cut to leave room for the closing zero: with a fingerprintSize of 20, 19 characters and
        // the zero are written.
        const QByteArray text = refused.fingerprint().toLatin1().left(fingerprintSize - 1);
        std::memcpy(fingerprint, text.constData(), size_t(text.size()));
        fingerprint[text.size()] = 0;
    }
    return kUnknownKey;
}
