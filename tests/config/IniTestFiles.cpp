/*
 * Reads and writes the files of an IniTestFolder by name. The text forms encode and decode through
 * code page 1251. putBytes throws std::runtime_error when it cannot open or fully write a file,
 * while bytes returns empty for a file it cannot open.
 */
#include "IniTestFiles.h"

#include "tables/LanguageDriver.h"

#include <QFile>

#include <stdexcept>

void IniTestFolder::putBytes(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

void IniTestFolder::putText(const QString &name, const QString &text) const
{
    putBytes(name, codepages::CodePage::byNumber(1251).encode(text));
}

QByteArray IniTestFolder::bytes(const QString &name) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString IniTestFolder::text(const QString &name) const
{
    return codepages::CodePage::byNumber(1251).decode(bytes(name));
}
