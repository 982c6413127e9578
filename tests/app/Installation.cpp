/*
 * Builds a program installation in a folder for the tests. The constructor makes that folder the
 * program folder that config paths resolve against, and the destructor clears it, so an
 * Installation must outlive every window or table that reads program files. Plain files, INI text
 * and dBase tables are written by relative path, with their parent folders made first. A failed
 * plain-file write throws instead of leaving a half-made fixture.
 */
#include "Installation.h"

#include "config/ProgramFiles.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"
#include "tables/TableCreate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

Installation::Installation() { config::setProgramFolder(dir_.path()); }

Installation::~Installation() { config::setProgramFolder(QString()); }

void Installation::mkdir(const QString &relative) const { QDir().mkpath(path(relative)); }

void Installation::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    // Both a failed open and a short write count as failure, so an empty file can never pass for
    // the intended bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

void Installation::writeIni(const QString &relative, const QString &text) const
{
    // INI text is stored in the code page the program reads settings in, not in UTF-8.
    writeFile(relative, codepages::CodePage::byNumber(1251).encode(text));
}

void Installation::writeTable(const QString &relative, const tables::FieldSpecs &fields,
                              const std::vector<QVariantList> &rows) const
{
    QDir().mkpath(QFileInfo(path(relative)).path());
    tables::createTable(path(relative), 4, fields, {.languageId = 0});
    tables::Table table(path(relative));
    table.open();
    for (const QVariantList &row : rows) {
        table.append();
        // A null QVariant leaves that field unset, so a row can hold an empty quantity, as the
        // interrupted-refresh test needs.
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                table.field(i).setValue(row[i]);
        table.post();
    }
}

void Installation::writeSubCustomer(const QVariant &idRow, const QString &name) const
{
    using K = tables::FieldKind;
    std::vector<QVariantList> rows;
    // An invalid idRow still creates the table, with fields and no records; this is how the
    // caption tests get an empty SubCustomer table.
    if (idRow.isValid())
        rows.push_back({idRow, name});
    writeTable(QStringLiteral("Reference/SubCustomer.dbf"),
               {{QStringLiteral("IDROW"), K::Integer, 10}, {QStringLiteral("NAME"), K::String, 60}}, rows);
}
