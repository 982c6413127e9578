/*
 * Turns the model's columns and chosen rows into an XLS sheet. titleRows splits each title into
 * level rows and leaves blank any upper part repeated from the column before. writeGridXls checks
 * the sheet limits, writes those title rows in bold, sets the widths, then writes one sheet row
 * per listed model row. Each row's values are read inside model.withRow, so exportValue of each
 * column's field sees that row.
 */
#include "GridExport.h"

#include "CellText.h"
#include "MultiLevelHeader.h"
#include "TableModel.h"
#include "errors/KxError.h"
#include "xls/XlsWriter.h"

#include <QFileInfo>

namespace grid {

namespace {

// Depth is the level count of the longest title, and shorter titles leave their lower rows blank.
// Example: "Возраст|лет", "Возраст|мес", "Имя" gives row 0 = "Возраст", "", "Имя" and row 1 =
// "лет", "мес", "".
std::vector<QStringList> titleRows(const TableModel &model, bool multiLevel)
{
    const int columns = model.columnCount();
    std::vector<QStringList> levels;
    int depth = 1;
    for (int c = 0; c < columns; ++c) {
        const QString title = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        levels.push_back(multiLevel ? MultiLevelHeader::titleLevels(title) : QStringList{title});
        depth = std::max(depth, int(levels.back().size()));
    }
    const QStringList blank(qsizetype{columns}, QString{});
    std::vector<QStringList> rows(size_t(depth), blank);
    for (int c = 0; c < columns; ++c) {
        const QStringList &parts = levels[size_t(c)];
        for (int level = 0; level < parts.size(); ++level) {
            const bool last = level == parts.size() - 1;
            // An upper level shared with the column before is written once.
            bool shared = false;
            if (!last && c > 0) {
                const QStringList &before = levels[size_t(c) - 1];
                // The column before must have a level below this one, so its own last part never
                // counts as shared, as in MultiLevelHeader::sharesLevel. Only the immediate
                // neighbour is compared, so a shared run is written over its first column only.
                shared = before.size() > level + 1;
                for (int i = 0; shared && i <= level; ++i)
                    shared = before[i] == parts[i];
            }
            if (!shared)
                rows[size_t(level)][c] = parts[level];
        }
    }
    return rows;
}

} // namespace

void writeGridXls(const TableModel &model, const std::vector<int> &rows, const std::vector<int> &widths,
                  bool multiLevelTitles, const QString &path)
{
    const std::vector<QStringList> titles = titleRows(model, multiLevelTitles);
    const int columns = model.columnCount();
    const qsizetype needed = qsizetype(titles.size()) + qsizetype(rows.size());
    // Title rows count against the limit too, and both limits are checked before the writer is
    // created.
    if (needed > xls::XlsWriter::MaxRows)
        throw kx::Error(
            QStringLiteral("Экспорт невозможен: в листе XLS помещается %1 строк, а выбрано %2 строк с заголовком. "
                           "Выделите часть строк или сузьте отбор.")
                .arg(xls::XlsWriter::MaxRows)
                .arg(needed));
    if (columns > xls::XlsWriter::MaxColumns)
        throw kx::Error(QStringLiteral("Экспорт невозможен: в листе XLS помещается %1 столбцов, а их %2.")
                            .arg(xls::XlsWriter::MaxColumns)
                            .arg(columns));
    // The sheet is named after the file name without its last suffix.
    xls::XlsWriter book(QFileInfo(path).completeBaseName());
    int out = 0;
    for (const QStringList &line : titles) {
        for (int c = 0; c < columns; ++c)
            book.setCell(out, c, line[c]);
        book.setRowBold(out);
        ++out;
    }
    // A widths list shorter than the columns leaves the rest unset, and extra entries are ignored.
    for (int c = 0; c < columns && c < int(widths.size()); ++c)
        book.setColumnWidth(c, widths[size_t(c)]);
    for (int row : rows) {
        model.withRow(row, [&] {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = exportValue(model.columnField(c));
                // Only a Double value goes in as a number. Every other type, integers included,
                // goes in as its string.
                if (v.typeId() == QMetaType::Double)
                    book.setCell(out, c, v.toDouble());
                else
                    book.setCell(out, c, v.toString());
            }
        });
        ++out;
    }
    book.save(path);
}

} // namespace grid
