/*
 * Sends unsent, complete prescriptions as a numbered request file and then stamps them as sent.
 * sendUnsent scans all records with the view's filter off, collects the complete unsent ones and
 * reports the incomplete ones. It writes the request through writeNumbered and only then sets each
 * record's send date. resendCurrent writes only the current record again under a new number,
 * without stamping it.
 */
#include "RequestSending.h"

#include "PrescriptionError.h"
#include "PrescriptionRules.h"
#include "RequestCounter.h"
#include "RequestFile.h"
#include "schema/PrescriptionFields.h"

#include "tables/Table.h"
#include "tables/TableGuards.h"

#include <vector>

namespace prescriptions {

namespace {

// The pass sees every record; the view is redrawn once, with the filter back.
class AllRecordsInView {
public:
    // controls_ is declared first, so it is built first: redraws are held before the filter is
    // turned off.
    explicit AllRecordsInView(tables::Table &table) : controls_(table), table_(table), filtered_(table.isFiltered())
    {
        table_.setFiltered(false);
    }
    ~AllRecordsInView()
    {
        try {
            // Throwing from a destructor during unwinding would end the program, so any failure is
            // dropped.
            table_.setFiltered(filtered_);
        } catch (...) {
            // the filter compiled when the window opened; nothing to report here
        }
    }
    AllRecordsInView(const AllRecordsInView &) = delete;
    AllRecordsInView &operator=(const AllRecordsInView &) = delete;

private:
    tables::ControlsSuspended controls_; // first in, last out: redrawn once the filter is back
    tables::Table &table_;
    bool filtered_;
};

// Writes the request with the next number; the counter is raised just before
// the file is put in place and put back when that fails.
QString writeNumbered(tables::Table &prescriptions, const RequestPlace &place,
                      const std::vector<std::uint32_t> &records, const std::optional<QDate> &dateSnd)
{
    const RequestCounter counter(place.settingsFileName);
    // The current value is used, not a raised one, so a request that fails before placing leaves
    // its number for the next try.
    const int number = counter.current();
    const QString path = place.ordersFolder + requestFileName(place.pharmacyCode, number);
    try {
        // The raise runs after the work file is synced and just before the rename; if the rename
        // fails, notPlaced puts the counter back to number.
        writeRequestFile(
            path, prescriptions, records, dateSnd, [&] { counter.raise(number); },
            [&] {
                try {
                    counter.restore(number);
                } catch (...) {
                    // the rename's error is the one to report
                }
            });
    } catch (const std::exception &error) {
        // Any failure here comes before stamping, so no records are marked, as the message says.
        throw PrescriptionError(
            QStringLiteral("Заявка %1 не сформирована, рецепты не отмечены как отправленные").arg(path),
            kx::userMessage(error));
    }
    return path;
}

} // namespace

SendOutcome sendUnsent(tables::Table &prescriptions, const RequestPlace &place,
                       const std::function<void(const QString &number)> &reportIncomplete, const QDateTime &now)
{
    SendOutcome outcome;
    // The guard brings the filter back on every exit, exceptions included.
    AllRecordsInView allRecords(prescriptions);
    std::vector<std::uint32_t> complete;
    QStringList incompleteNumbers;
    for (prescriptions.first(); !prescriptions.eof(); prescriptions.next()) {
        if (isSent(prescriptions))
            continue;
        // Record numbers are kept rather than cursor positions, so the stamping loop can find each
        // record by bookmark.
        if (isComplete(prescriptions))
            complete.push_back(prescriptions.recNo());
        else
            incompleteNumbers << prescriptions.field(schema::prescr::kNumber).asString();
    }
    // Incomplete numbers are reported after the scan is over.
    outcome.incomplete = int(incompleteNumbers.size());
    if (reportIncomplete)
        for (const QString &number : incompleteNumbers)
            reportIncomplete(number);
    // With nothing to send, no file is written and no number is used up.
    if (complete.empty())
        return outcome;

    // One date serves both as the request's send date and as the stamp on the records.
    const QDate stamp = now.date();
    outcome.file = writeNumbered(prescriptions, place, complete, stamp);
    try {
        for (std::uint32_t recno : complete) {
            // A record that can no longer be reached is skipped and is not counted in sent.
            if (!prescriptions.gotoBookmark(recno))
                continue;
            prescriptions.edit();
            prescriptions.field(schema::prescr::kDateSnd).setDate(stamp);
            prescriptions.post();
            ++outcome.sent;
        }
    } catch (const std::exception &error) {
        // An edit begun on the failing record is cancelled, so the table is not left in editing
        // mode.
        if (prescriptions.isEditing())
            prescriptions.cancel();
        // The file already exists, so the message warns against sending these records again.
        throw PrescriptionError(QStringLiteral("Заявка %1 сформирована, но не все рецепты отмечены как отправленные: "
                                               "не отправляйте их повторно")
                                    .arg(outcome.file),
                                kx::userMessage(error));
    }
    return outcome;
}

QString resendCurrent(tables::Table &prescriptions, const RequestPlace &place)
{
    // No date is given, so the copied send date stays as the record has it.
    return writeNumbered(prescriptions, place, {prescriptions.recNo()}, std::nullopt);
}

QString sendResultText(const SendOutcome &outcome)
{
    // Example: sent 3 and incomplete 2 give the success text followed by the warning ending in ":
    // 2".
    QString text = outcome.sent > 0
        ? QStringLiteral("Заявка из ") + QString::number(outcome.sent) + QStringLiteral(" рецепта(ов) сформирована!")
        : QStringLiteral("Нет не отправленных рецептов!");
    if (outcome.incomplete > 0)
        text += QStringLiteral(" ВНИМАНИЕ!!! Есть несформированные  рецепты: ") + QString::number(outcome.incomplete);
    return text;
}

} // namespace prescriptions
