/*
 * Reads the order check switch and the sum limit, and reads and writes the proposal's months. Each
 * call opens an IniFile on the given settings file just for that call.
 */
#include "AssistantSettings.h"

#include "OrderProposal.h"

#include "config/IniFile.h"
#include "config/SettingsKeys.h"

#include <algorithm>

namespace ordering {

OrderCheckSettings readOrderCheckSettings(const QString &settingsFile)
{
    const config::IniFile ini(settingsFile);
    OrderCheckSettings settings;
    settings.enabled = ini.readBool(config::keys::kOrderSection, kCheckOrderKey, true);
    const int limit = ini.readInteger(config::keys::kOrderSection, kCheckSumKey, int(settings.rules.sumLimit));
    // A zero or negative CheckSum keeps the default limit, since a limit of 0 would flag every
    // position with a price.
    if (limit > 0)
        settings.rules.sumLimit = limit;
    return settings;
}

int readProposalMonths(const QString &settingsFile)
{
    const int months =
        config::IniFile(settingsFile).readInteger(kProposalSection, kProposalMonthsKey, kDefaultProposalMonths);
    return std::clamp(months, kMinProposalMonths, kMaxProposalMonths);
}

void writeProposalMonths(const QString &settingsFile, int months)
{
    // Writes the value as given; readProposalMonths clamps it on the next read.
    config::IniFile(settingsFile).writeInteger(kProposalSection, kProposalMonthsKey, months);
}

} // namespace ordering
