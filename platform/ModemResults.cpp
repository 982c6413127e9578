#include "ModemResults.h"

#include "Dialler.h"
#include "PlatformError.h"

#include <QHash>

namespace platform::modem {

const QStringList &abortAnswers()
{
    static const QStringList answers = {QStringLiteral("BUSY"),         QStringLiteral("NO CARRIER"),
                                        QStringLiteral("NO ANSWER"),    QStringLiteral("NO DIALTONE"),
                                        QStringLiteral("NO DIAL TONE"), QStringLiteral("ERROR")};
    return answers;
}

int errorForModemAnswer(const QString &answer)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("BUSY"), dialerror::kLineBusy},
        {QStringLiteral("NO CARRIER"), dialerror::kNoAnswer},
        {QStringLiteral("NO ANSWER"), dialerror::kNoAnswer},
        {QStringLiteral("NO DIALTONE"), dialerror::kNoDialTone},
        {QStringLiteral("NO DIAL TONE"), dialerror::kNoDialTone},
        {QStringLiteral("ERROR"), dialerror::kDeviceUnavailable}, // the modem refused the command
    };
    return codes.value(answer.trimmed().toUpper(), 0);
}

int errorForPppdExit(int exitStatus)
{
    // pppd(8), "EXIT STATUS".
    switch (exitStatus) {
    case 5: return 0; // terminated on our signal: the hang-up
    case 3: // not setuid root and not run by root
    case 4: // no PPP in the kernel
    case 6: // the port is locked by another program
    case 7: // the port cannot be opened
    case 18: return dialerror::kDeviceUnavailable; // the init script failed
    case 8: return dialerror::kNoAnswer; // the dialogue failed without a modem answer
    case 10: // LCP or IPCP negotiation failed
    case 17: return dialerror::kPppTerminated; // loopback: the modem is in command mode
    case 11: // the peer refused to authenticate itself
    case 19: // the peer refused our user name and password
    case 21: return dialerror::kAuthenticationFailed; // CBCP callback refused
    case 0: // the peer ended the link
    case 12: // idle
    case 13: // connect time limit
    case 15: // the peer stopped answering echo requests
    case 16: // the modem hung up
    case 20: return dialerror::kRemoteDisconnected; // traffic limit
    default: return dialerror::kUnknown; // 1, 2, 9, 14 and anything new
    }
}

QString chatScript(const QString &phoneNumber, int answerSeconds, int connectSeconds)
{
    static const QString allowed = QStringLiteral("0123456789*#+,;!@WwPpTt -()");
    for (const QChar c : phoneNumber)
        if (!allowed.contains(c))
            throw PlatformError(rasErrorMessage(dialerror::kUnknown,
                                                QStringLiteral("Номер телефона «%1» содержит символ «%2», "
                                                               "которого нет в наборе номера модема")
                                                    .arg(phoneNumber, QString(c))));
    QString script;
    for (const QString &answer : abortAnswers())
        script += QStringLiteral("ABORT '%1'\n").arg(answer);
    script += QStringLiteral("TIMEOUT %1\n'' AT\n").arg(answerSeconds);
    script += QStringLiteral("OK 'ATDT%1'\n").arg(phoneNumber);
    script += QStringLiteral("TIMEOUT %1\nCONNECT ''\n").arg(connectSeconds);
    return script;
}

QString pppdOption(const QString &name, const QString &value)
{
    QString quoted;
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return QStringLiteral("%1 \"%2\"\n").arg(name, quoted);
}

} // namespace platform::modem
