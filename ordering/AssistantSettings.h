#pragma once

#include "OrderCheck.h"

#include <QString>

namespace ordering {

// Section ЗАКАЗ: CheckOrder (1, 0 switches "Проверьте заказ" off) and
// CheckSum (the limit of a position's sum, 10000).
inline const QString kCheckOrderKey = QStringLiteral("CheckOrder");
inline const QString kCheckSumKey = QStringLiteral("CheckSum");
// Section ПРЕДЛОЖЕНИЕ (the window's own), key Months: the months of the proposal, 1-24, 6.
inline const QString kProposalSection = QStringLiteral("ПРЕДЛОЖЕНИЕ");
inline const QString kProposalMonthsKey = QStringLiteral("Months");

struct OrderCheckSettings {
    bool enabled = true;
    OrderCheckRules rules;
};

OrderCheckSettings readOrderCheckSettings(const QString &settingsFile);

// Out-of-range values read as the nearest allowed one.
int readProposalMonths(const QString &settingsFile);
void writeProposalMonths(const QString &settingsFile, int months);

} // namespace ordering
