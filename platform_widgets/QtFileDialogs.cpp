/*
 * Implements the platform's choosers with the toolkit's modal dialogs. Each dialog is owned by the
 * given widget or, failing that, the active window. A cancelled dialog becomes an empty optional.
 */
#include "QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>

namespace platform_widgets {

namespace {

// With no parent and no active window, the dialog has no owner.
QWidget *ownerOr(QWidget *parent) { return parent ? parent : QApplication::activeWindow(); }

std::optional<QString> chosen(const QString &path)
{
    // The toolkit reports a cancelled file dialog as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> QtFileDialogs::chooseFolder(const QString &title, QWidget *parent)
{
    const QString folder = QFileDialog::getExistingDirectory(ownerOr(parent), title, QString());
    if (folder.isEmpty())
        return std::nullopt;
    // The folder returned always ends in a slash, so a file name can be appended directly; for
    // example "/home/user/orders" becomes "/home/user/orders/".
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

std::optional<QString> QtFileDialogs::chooseSaveFile(const QString &title, const QString &suggestedPath,
                                                     const QString &filter, QWidget *parent)
{
    return chosen(QFileDialog::getSaveFileName(ownerOr(parent), title, suggestedPath, filter));
}

std::optional<QString> QtFileDialogs::chooseOpenFile(const QString &title, const QString &folder, const QString &filter,
                                                     QWidget *parent)
{
    return chosen(QFileDialog::getOpenFileName(ownerOr(parent), title, folder, filter));
}

std::optional<QFont> QtFileDialogs::chooseFont(const QFont &initial, QWidget *parent)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, ownerOr(parent));
    // ok is false when the user cancels, and the returned font is then not used.
    if (!ok)
        return std::nullopt;
    return font;
}

} // namespace platform_widgets
