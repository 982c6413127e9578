#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Whether a modem on the serial port answers "AT" with "OK" within timeoutMs.
// A port that cannot be opened or is no terminal answers nothing.
bool modemAnswers(const QString &device, int timeoutMs);

// The ports a modem may be on, USB modems first.
QStringList modemPortPatterns();

// The first port matching the patterns, in their order and each pattern's
// ports in number order, that answers "AT" with "OK"; empty when none does.
QString findModem(const QStringList &patterns = modemPortPatterns(), int timeoutMs = 1000);

} // namespace platform
