/*
 * Turn a case description or raw bytes into a test name made only of ASCII letters, digits and
 * underscores. caseName merges runs of other characters into one underscore and falls back to
 * "unnamed" when nothing is left; spelledName keeps every byte visible, by spelling number signs
 * as words and other bytes as hex.
 */
#include "CaseNames.h"

#include <QString>

#include <cctype>

namespace kx::testsupport {

std::string caseName(std::string_view description)
{
    std::string name;
    bool gap = false;
    // Gaps before the first kept character and after the last add nothing: " a-b " gives "a_b".
    for (const char ch : description) {
        // The extra below-0x80 test keeps the result ASCII even if the locale classes high bytes
        // as letters.
        if (std::isalnum(static_cast<unsigned char>(ch)) != 0 && static_cast<unsigned char>(ch) < 0x80) {
            if (gap && !name.empty())
                name += '_';
            name += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? std::string("unnamed") : name;
}

std::string caseName(QStringView description)
{
    // Letters outside ASCII become gaps like any other character.
    return caseName(std::string_view(description.toString().toLatin1().toStdString()));
}

std::string spelledName(const QByteArray &bytes)
{
    std::string name;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        // Example: "-1.5" becomes "minus1dot5", and the byte 0xC3 becomes "xC3".
        if (byte < 0x80 && std::isalnum(byte) != 0)
            name += ch;
        else if (ch == ' ')
            name += '_';
        else if (ch == '.')
            name += "dot";
        else if (ch == '-')
            name += "minus";
        else if (ch == ',')
            name += "comma";
        else if (ch == '+')
            name += "plus";
        else
            name += 'x' + QByteArray(1, ch).toHex().toUpper().toStdString();
    }
    return name;
}

} // namespace kx::testsupport
