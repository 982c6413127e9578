#include "CaseNames.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace kx::testsupport {

std::string caseName(std::string_view description)
{
    std::string name;
    bool gap = false;
    for (const char ch : description) {
        if (std::isalnum(static_cast<unsigned char>(ch)) != 0 && static_cast<unsigned char>(ch) < 0x80) {
            if (gap && !name.empty())
                name += '_';
            name += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    if (std::all_of(name.begin(), name.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
        name.insert(0, 1, 'n');
    return name;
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
        if (byte < 0x80 && std::isalnum(byte) != 0)
            name += ch;
        else if (ch == ' ')
            name += '_';
        else
            name += 'x' + QByteArray(1, ch).toHex().toUpper().toStdString();
    }
    return name;
}

} // namespace kx::testsupport
