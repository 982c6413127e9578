/*
 * Declares the widget-toolkit implementation of the platform's folder, file and font choosers.
 */
#pragma once

#include "platform/FileDialogs.h"

namespace platform_widgets {

// The widget toolkit's dialogs.
class QtFileDialogs : public platform::FileDialogs {
public:
    // Returns the chosen folder ending in '/', or nothing when the dialog is cancelled.
    std::optional<QString> chooseFolder(const QString &title, QWidget *parent = nullptr) override;
    std::optional<QString> chooseSaveFile(const QString &title, const QString &suggestedPath, const QString &filter,
                                          QWidget *parent = nullptr) override;
    std::optional<QString> chooseOpenFile(const QString &title, const QString &folder, const QString &filter,
                                          QWidget *parent = nullptr) override;
    // Returns the chosen font, or nothing when the dialog is cancelled.
    std::optional<QFont> chooseFont(const QFont &initial, QWidget *parent = nullptr) override;
};

} // namespace platform_widgets
