#pragma once

#include <QString>

#include <array>

namespace config {

class IniFile;

// The seven working folders of the program.
enum class WorkFolder { Price, Orders, Invoices, References, Archive, Prescriptions, Narcotics };

// The seven working folders, each an absolute path ending with '/': the one
// rule by which the program and the transfer library find them.
class WorkFolders {
public:
    static constexpr int kCount = 7;

    // The folders under the program folder: IN, Out, Invoice, Reference,
    // Archiv, Prescription, Outboundn.
    static WorkFolders defaults(const QString &programFolder);
    // The stored folders when the stored price folder exists; otherwise all
    // seven defaults, whatever else is stored. Nothing is written.
    static WorkFolders fromSettings(const config::IniFile &settings, const QString &programFolder);

    const QString &operator[](WorkFolder which) const { return paths_[index(which)]; }
    void set(WorkFolder which, const QString &path);

    // Creates every missing folder, one level deep: a folder whose parent is
    // missing stays missing. Nothing is reported.
    void createMissing() const;

    static const std::array<WorkFolder, kCount> &all();
    // The settings key of the folder in section Path.
    static QString settingsKey(WorkFolder which);

private:
    static int index(WorkFolder which) { return static_cast<int>(which); }
    std::array<QString, kCount> paths_;
};

} // namespace config
