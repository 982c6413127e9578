#pragma once

#include <QByteArray>
#include <QStringView>

#include <string>
#include <string_view>

namespace kx::testsupport {

// A parameterised case's description as a test name ctest can select:
// letters and digits kept, every other run of characters one underscore.
// A name that would be all digits gets a leading "n", since ctest's discovery
// takes a bare number for the case's index and prints the value instead.
std::string caseName(std::string_view description);
std::string caseName(QStringView description);

// Name generators for INSTANTIATE_TEST_SUITE_P over cases that carry their
// description in `name`, `label` or `what`.
inline constexpr auto byName = [](const auto &info) { return caseName(info.param.name); };
inline constexpr auto byLabel = [](const auto &info) { return caseName(info.param.label); };
inline constexpr auto byWhat = [](const auto &info) { return caseName(info.param.what); };

// Bytes spelled one to one, for cases told apart by their exact content:
// ASCII letters and digits kept, a space "_", any other byte "x" and its hex.
std::string spelledName(const QByteArray &bytes);

} // namespace kx::testsupport
