/*
 * Exposes the shared settings as typed getters and setters. Each one builds a fresh IniFile on the
 * stored file name and reads or writes its keys. Repeated reads stay cheap because IniFile keeps
 * the parsed file while it is unchanged. Most values live in the order section; FTP, Modem and
 * Font have their own sections.
 */
#include "SettingsAccessors.h"

#include "IniFile.h"
#include "PasswordScrambler.h"
#include "SettingsKeys.h"

namespace config {

SettingsAccessors::SettingsAccessors(QString settingsFileName) : fileName_(std::move(settingsFileName)) {}

QString SettingsAccessors::GetActiveCustomer() const
{
    return IniFile(fileName_).readString(keys::kOrderSection, keys::kActiveCustomer);
}

void SettingsAccessors::SetActiveCustomer(const QString &text) const
{
    IniFile(fileName_).writeString(keys::kOrderSection, keys::kActiveCustomer, text);
}

int SettingsAccessors::GetActiveCustomerID() const
{
    // -1 is returned when the key is absent or not an integer.
    return IniFile(fileName_).readInteger(keys::kOrderSection, keys::kActiveCustomerID, -1);
}

void SettingsAccessors::SetActiveCustomerID(int id) const
{
    IniFile(fileName_).writeInteger(keys::kOrderSection, keys::kActiveCustomerID, id);
}

QString SettingsAccessors::GetActivePercent() const
{
    return IniFile(fileName_).readString(keys::kOrderSection, keys::kActivePercent);
}

void SettingsAccessors::SetActivePercent(const QString &text) const
{
    IniFile(fileName_).writeString(keys::kOrderSection, keys::kActivePercent, text);
}

int SettingsAccessors::GetActivePercentID() const
{
    return IniFile(fileName_).readInteger(keys::kOrderSection, keys::kActivePercentID, -1);
}

void SettingsAccessors::SetActivePercentID(int id) const
{
    IniFile(fileName_).writeInteger(keys::kOrderSection, keys::kActivePercentID, id);
}

void SettingsAccessors::SetActivePercentChoice(const QString &text, int id) const
{
    // Both keys go through one writeStrings call. The text and its id are checked together and
    // stored in one write, never one without the other.
    IniFile(fileName_).writeStrings(keys::kOrderSection,
                                    {{keys::kActivePercent, text}, {keys::kActivePercentID, QString::number(id)}});
}

int SettingsAccessors::GetDeltaEx() const
{
    const int value = IniFile(fileName_).readInteger(keys::kOrderSection, keys::kDeltaEx, -1);
    // -1 also marks absent or unparsable, so any negative stored value, for example -5, falls
    // through to the default.
    if (value >= 0)
        return value;
    // The default is stored for the next reader, unless the file is not understood.
    writeLayout([&] { IniFile(fileName_).writeInteger(keys::kOrderSection, keys::kDeltaEx, kDefaultDeltaEx); });
    return kDefaultDeltaEx;
}

bool SettingsAccessors::GetPassiveMode() const
{
    return IniFile(fileName_).readBool(keys::kFtp, keys::kPassive, false);
}

QDateTime SettingsAccessors::defaultLastRefresh() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

QDateTime SettingsAccessors::GetLastRefresh() const
{
    return IniFile(fileName_).readDateTime(keys::kFtp, keys::kLastRefresh, defaultLastRefresh());
}

QString SettingsAccessors::GetModemPassword() const
{
    // An absent key reads as an empty string before it is passed to plainPasswordFromStored.
    return plainPasswordFromStored(IniFile(fileName_).readString(keys::kModem, keys::kPassword));
}

void SettingsAccessors::SetModemPassword(const QString &plain) const
{
    IniFile(fileName_).writeString(keys::kModem, keys::kPassword, storedPasswordForm(plain));
}

QString SettingsAccessors::GetActiveField() const
{
    return IniFile(fileName_).readString(keys::kOrderSection, keys::kActiveField, QStringLiteral("Price1"));
}

SettingsAccessors::GridFont SettingsAccessors::GetGridFont() const
{
    // One reading of the file for the four values.
    const IniFile file(fileName_);
    GridFont font;
    // Each read passes the struct's own initial member as its default. Absent keys therefore keep
    // Tahoma, size 8, colour 0 and style 0.
    font.name = file.readString(keys::kFont, keys::kName, font.name);
    font.size = file.readInteger(keys::kFont, keys::kSize, font.size);
    font.color = file.readInteger(keys::kFont, keys::kColor, font.color);
    // Only the low eight bits of the style are kept. For example, a stored 259 reads as 3, which
    // is bold and italic.
    font.style = file.readInteger(keys::kFont, keys::kStyle, font.style) & 0xff;
    return font;
}

void SettingsAccessors::SetGridFont(const GridFont &font) const
{
    // These are four separate writes, each a full read, compare and store. A failure partway
    // leaves the earlier values written.
    const IniFile file(fileName_);
    file.writeString(keys::kFont, keys::kName, font.name);
    file.writeInteger(keys::kFont, keys::kSize, font.size);
    file.writeInteger(keys::kFont, keys::kColor, font.color);
    file.writeInteger(keys::kFont, keys::kStyle, font.style);
}

} // namespace config
