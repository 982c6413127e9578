#pragma once

#include "CarryColumns.h"
#include "CarryReport.h"
#include "FirstMatchIndex.h"
#include "PriceChanges.h"

#include "tables/Field.h"
#include "tables/TableCreate.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tables {
class Table;
}

namespace exchange {

class ExchangeFeedback;
enum class CarryMode;

// Carries the entered values of an old price table into the new one: each
// old record with a value goes to the first new record matching its keys.
// Either the values are posted into the new table (run), or, when the new
// table is restructured for the carried columns anyway, they are planned
// before (plan) and filled into the restructured copy while it is written
// (as its RestructureFill): then the table is written once.
//
// With a PriceWatch the same walk notes the price list's changes for the
// watched drugs (watch()).
class CarryTransfer : public tables::RestructureFill {
public:
    CarryTransfer(tables::Table &oldTable, tables::Table &newTable, const CarryColumns &columns,
                  const QString &tableName, CarryMode mode, const PriceWatch *watch);

    // False when the values cannot be planned (a carried key column changes
    // what later searches find, or a key is neither text nor number): then
    // only run() carries them.
    bool canPlan() const { return index_ != nullptr; }

    // Posts every value into the new table.
    CarryReport run(ExchangeFeedback &feedback);

    // Finds every value's record; the new table is only read. The report
    // is complete after the restructure that used this object as its fill.
    void plan(ExchangeFeedback &feedback);
    CarryReport planned() const { return report_; }

    void begin(const tables::TableSchema &schema) override;
    void fill(std::uint32_t recno, char *record) override;

    // What changed for the watched drugs; computed only with a watch.
    const PriceChanges &changes() const { return changes_; }

private:
    // An old record with a value, in old order: where it goes (0: nowhere).
    struct Pending {
        DroppedValue what;
        std::uint32_t target = 0;
        QVariantList values;
        std::optional<PriceHint> hint;
    };

    void walkOld(ExchangeFeedback &feedback, const std::function<void(std::uint32_t found)> &carry);
    std::uint32_t find(const QVariantList &key);
    DroppedValue describe() const;
    void noteChange(std::uint32_t found);
    void finishChanges();

    tables::Table &old_;
    tables::Table &new_;
    const CarryColumns &columns_;
    QString tableName_;
    CarryMode mode_;
    std::vector<tables::Field> oldKeys_;
    std::vector<tables::Field> oldCarried_;
    std::vector<tables::Field> newCarried_; // invalid where the new table lacks the column
    tables::Field oldName_;
    std::unique_ptr<FirstMatchIndex> index_;
    bool lastKeyText_ = false;
    CarryReport report_;

    // plan(), then begin(): the carried fields' bytes per new record.
    std::vector<Pending> pending_;
    std::vector<std::int32_t> slot_; // per new record: its entry in encoded_, -1 none
    std::vector<QByteArray> encoded_;
    std::vector<std::pair<int, int>> places_; // offset and size of each carried field

    const PriceWatch *watch_ = nullptr;
    PriceChanges changes_;
    PriceFieldsOf oldWatched_;
    PriceFieldsOf newWatched_;
    std::vector<char> matched_; // per new record: an old watched record found it
    std::vector<std::uint32_t> watchedNew_; // new records of recently ordered drugs
};

} // namespace exchange
