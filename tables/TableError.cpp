/*
 * Builds the Russian text a user reads for a table error. It picks an opening sentence by the
 * error's kind, names the file in it, and passes that sentence to the base class's withDetail for
 * the final message.
 */
#include "TableError.h"

namespace tables {

QString TableError::userMessage() const
{
    // An empty file name shows as "?", so sentences that must name a file still read whole.
    // BadValue, BadExpression and General test file_ directly and use a shorter sentence with no
    // file name instead.
    const QString file = file_.isEmpty() ? QStringLiteral("?") : file_;
    QString lead;
    // There is no default branch, because each of the thirteen kinds has its own case. A kind
    // added to the enum without a case would leave lead empty.
    switch (kind_) {
    case TableErrorKind::Missing: lead = QStringLiteral("Не найден файл ") + file; break;
    case TableErrorKind::Damaged: lead = QStringLiteral("Файл таблицы %1 повреждён").arg(file); break;
    case TableErrorKind::Io: lead = QStringLiteral("Ошибка чтения или записи файла %1").arg(file); break;
    case TableErrorKind::NoSpace: lead = QStringLiteral("На диске нет места: ") + file; break;
    case TableErrorKind::Unwritable: lead = QStringLiteral("Не удалось записать файл ") + file; break;
    case TableErrorKind::Locked: lead = QStringLiteral("Файл %1 занят другой программой").arg(file); break;
    case TableErrorKind::ReadOnly: lead = QStringLiteral("Таблица %1 открыта только для чтения").arg(file); break;
    case TableErrorKind::NoField: lead = QStringLiteral("В таблице %1 нет нужного поля").arg(file); break;
    case TableErrorKind::BadValue:
        lead = file_.isEmpty() ? QStringLiteral("Значение не подходит для поля таблицы")
                               : QStringLiteral("Значение не подходит для поля таблицы %1").arg(file);
        break;
    case TableErrorKind::BadExpression:
        lead = file_.isEmpty() ? QStringLiteral("Неверное условие отбора")
                               : QStringLiteral("Неверное условие отбора для таблицы %1").arg(file);
        break;
    case TableErrorKind::Replaced:
        lead = QStringLiteral("Таблица %1 обновлена (получена заново), пока окно было открыто: введённое значение не "
                              "записано и осталось на экране. Закройте окно и откройте таблицу снова")
                   .arg(file);
        break;
    case TableErrorKind::Index: lead = QStringLiteral("Ошибка индексного файла %1").arg(file); break;
    case TableErrorKind::General:
        lead = file_.isEmpty() ? QStringLiteral("Ошибка работы с таблицей")
                               : QStringLiteral("Ошибка работы с таблицей %1").arg(file);
        break;
    }
    return withDetail(lead);
}

} // namespace tables
