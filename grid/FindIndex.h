#pragma once

#include "WordIndex.h"

#include "tables/FieldDef.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tables {
class Table;
}

namespace grid {

// A table of drug components (PharmCom.dbf: Drug, Component1, Component2)
// and the field of the searched table its Drug matches.
struct ComponentsSource {
    QString path;
    QString keyField;
};

struct FindMatches {
    std::vector<std::uint32_t> byName; // record numbers in stored order
    std::vector<std::uint32_t> bySubstance; // the others whose components match, in stored order
};

// The word indexes of a find bar, read from the files on a worker thread as
// soon as it is made, so no keystroke waits for them: until `ready` (a queued
// signal, the object lives on the UI thread) names are found by a direct scan
// of the table's mapped records, narrowed to the last matches while the text
// only grows. Matches by substance come with the indexes.
class FindIndex : public QObject {
    Q_OBJECT
public:
    FindIndex(tables::Table &table, const QString &nameField, const ComponentsSource &components,
              QObject *parent = nullptr);
    ~FindIndex() override;

    bool isReady() const { return built_ != nullptr; }
    tables::Table *table() const { return &table_; }
    const QString &path() const { return path_; }
    std::uint32_t recordCount() const { return recordCount_; }

    FindMatches find(const QString &typed);
    // The direct scan of the names, as find answers before the indexes are there.
    std::vector<std::uint32_t> scanNames(const QString &typed);

signals:
    void ready();

private:
    struct Built;
    struct Plan {
        QString pricePath;
        tables::FieldDef name;
        std::optional<tables::FieldDef> key;
        ComponentsSource components;
    };
    static std::unique_ptr<Built> build(const Plan &plan, const WordFolding &folding, const std::atomic<bool> &stop);
    std::vector<std::uint32_t> scan(const std::vector<std::vector<std::string>> &readings,
                                    const std::vector<std::uint32_t> *within);
    std::vector<std::uint32_t> findSubstances(const QString &typed, const std::vector<std::uint32_t> &byName) const;

    tables::Table &table_;
    QString path_;
    tables::FieldDef name_;
    WordFolding folding_;
    std::uint32_t recordCount_ = 0;
    std::unique_ptr<const Built> built_;
    // The last scan: a text that only grew matches within its matches.
    QString scannedText_;
    std::vector<std::uint32_t> scanned_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

} // namespace grid
