#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What a modem dial over chat and pppd ends with, as dial-up error codes.
namespace modem {

// The modem's answers that end a dial, in the order chat is told to abort on
// them: chat's exit status is 4 for the first, 5 for the second, and so on.
const QStringList &abortAnswers();

// The error code of a failure chat reports ("Failed (BUSY)": the answer
// BUSY); 0 for an answer that is not a failure.
int errorForModemAnswer(const QString &answer);

// The error code of pppd's exit status. 0 for the end the program asked
// for; the failure of the dialogue (status 8) is told apart by
// errorForModemAnswer, as pppd does not pass chat's status on.
int errorForPppdExit(int exitStatus);

// The chat script that dials: the modem must answer "AT" with "OK" within
// answerSeconds, then "ATDT" + the number gets CONNECT within connectSeconds.
// The number may hold digits and the dial modifiers of the Hayes set only;
// anything else raises PlatformError.
QString chatScript(const QString &phoneNumber, int answerSeconds, int connectSeconds);

// One option of a pppd options file, quoted as pppd reads it back.
QString pppdOption(const QString &name, const QString &value);

} // namespace modem
} // namespace platform
