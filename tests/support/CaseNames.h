#pragma once

#include <QByteArray>
#include <QStringView>

#include <string>
#include <string_view>

namespace kx::testsupport {

// A parameterised case's description as a test name ctest can select:
// ASCII letters and digits kept, every other run of characters one
// underscore; "unnamed" when nothing is left.
std::string caseName(std::string_view description);
std::string caseName(QStringView description);

// Name generators for INSTANTIATE_TEST_SUITE_P over cases that carry their
// description in `name`, `label` or `what`.
inline constexpr auto byName = [](const auto &info) { return caseName(info.param.name); };
inline constexpr auto byLabel = [](const auto &info) { return caseName(info.param.label); };
inline constexpr auto byWhat = [](const auto &info) { return caseName(info.param.what); };

// Bytes spelled out, for cases told apart by their exact content:
// ASCII letters and digits kept, a space "_", the signs of a number as words
// ("minus", "dot", "comma", "plus"), any other byte "x" and its hex.
std::string spelledName(const QByteArray &bytes);

} // namespace kx::testsupport
