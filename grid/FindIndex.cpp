/*
 * Reads word indexes for a find bar on a worker thread and answers searches in the meantime by
 * scanning records directly. The constructor takes the table's path, name field, code-page folding
 * and record count, then starts a thread that opens the files read-only on its own, indexes every
 * live record's name, collects the key codes and, when given, indexes a components table. A queued
 * call hands the result to the UI thread, which installs it, drops the scan cache and emits ready.
 * find scans before that and uses the indexes after; substance matches go from component records
 * to drug codes to the searched table's records carrying them, less the name matches. The
 * destructor stops and joins the worker.
 */
#include "FindIndex.h"

#include "NameScan.h"

#include "schema/PrescriptionFields.h"
#include "tables/DbfFile.h"
#include "tables/FieldCodec.h"
#include "tables/FileLookup.h"
#include "tables/LanguageDriver.h"
#include "tables/Table.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>
#include <optional>

namespace grid {

namespace {

constexpr std::uint32_t kBlock = 512;

// Calls use(recno, record) for every record the file holds that is not
// deleted, read in blocks; stops early when `stop` is set.
template <typename Use> void forEachRecord(tables::DbfFile &file, const std::atomic<bool> &stop, Use &&use)
{
    const int size = file.header().recordSize;
    // One buffer for kBlock records; the last read takes only what remains. Example: 1200 records
    // are read from 1, 513 and 1025, as 512, 512 and 176. Stop is checked once per block.
    QByteArray block(qsizetype(kBlock) * size, ' ');
    const std::uint32_t count = file.recordCount();
    for (std::uint32_t first = 1; first <= count && !stop.load(std::memory_order_relaxed); first += kBlock) {
        const std::uint32_t got = file.readRecords(first, std::min(kBlock, count - first + 1), block.data());
        for (std::uint32_t i = 0; i < got; ++i) {
            const char *record = block.constData() + qint64(i) * size;
            // A dBase record whose first byte is '*' is deleted; first + i is the 1-based record
            // number.
            if (record[0] != '*')
                use(first + i, record);
        }
    }
}

const tables::FieldDef *fieldNamed(const tables::DbfHeader &header, const QString &name)
{
    for (const tables::FieldDef &f : header.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const codepages::CodePage &codePageOf(const tables::DbfHeader &header)
{
    // Level 7 headers name a language driver, the others carry a language id; 0 from either falls
    // back to the default open code page.
    int number = header.level == 7 ? tables::codePageOfDriverName(header.driverName)
                                   : tables::codePageOfLanguageId(header.languageId);
    if (number == 0)
        number = tables::defaultOpenCodePage();
    return codepages::CodePage::byNumber(number);
}

} // namespace

// Everything the worker produces; once installed through built_ it is only read. recordsByCode is
// sorted by code, then record number, so lower_bound finds the start of a code's run.
struct FindIndex::Built {
    WordIndex names;
    // The components' words by their record number, their drug codes, and
    // the searched table's records by the code they carry.
    std::optional<WordFolding> componentFolding;
    WordIndex components;
    std::vector<std::int64_t> drugOf;
    std::vector<std::pair<std::int64_t, std::uint32_t>> recordsByCode;
};

FindIndex::FindIndex(tables::Table &table, const QString &nameField, const ComponentsSource &components,
                     QObject *parent)
    : QObject(parent), table_(table), path_(table.file()->path()), name_(table.field(nameField).def()),
      folding_(table.codePage()), recordCount_(table.recordCount())
{
    // The plan holds copies of the path and field definitions, so the thread reads no Table state.
    // The key is set only when a components path is given and the table has its key field;
    // otherwise the components are cleared and build skips them.
    Plan plan{path_, name_, std::nullopt, components};
    if (!components.path.isEmpty() && table.hasField(components.keyField))
        plan.key = table.field(components.keyField).def();
    else
        plan.components = {};
    worker_ = std::thread([this, plan = std::move(plan), folding = folding_] {
        std::unique_ptr<Built> built;
        try {
            // An exception leaves built_ unset, so find keeps scanning names.
            built = build(plan, folding, stop_);
        } catch (...) {
            // A file that cannot be read leaves the scan answering.
            return;
        }
        // A build cut short by stop is discarded here.
        if (!built || stop_)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, done = std::shared_ptr<Built>(std::move(built))]() mutable {
                built_.reset(new Built(std::move(*done)));
                // The scan cache is dropped because find no longer scans once built_ is set.
                scanned_.clear();
                scannedText_.clear();
                emit ready();
            },
            Qt::QueuedConnection);
    });
}

FindIndex::~FindIndex()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

std::unique_ptr<FindIndex::Built> FindIndex::build(const Plan &plan, const WordFolding &folding,
                                                   const std::atomic<bool> &stop)
{
    auto built = std::make_unique<Built>();
    tables::DbfFile price(plan.pricePath, tables::OpenMode::ReadOnly);
    forEachRecord(price, stop, [&](std::uint32_t recno, const char *record) {
        built->names.addText(folding, record + plan.name.offset, std::size_t(plan.name.size), recno);
        if (plan.key)
            if (const std::int64_t code = tables::codec::asInteger(*plan.key, record); code != 0)
                built->recordsByCode.emplace_back(code, recno);
    });
    built->names.seal();
    std::sort(built->recordsByCode.begin(), built->recordsByCode.end());

    // The path is matched ignoring case; with no file, componentFolding stays empty and
    // findSubstances returns nothing.
    if (!plan.components.path.isEmpty() && tables::fileExistsNoCase(plan.components.path)) {
        tables::DbfFile drugs(tables::resolvePathNoCase(plan.components.path), tables::OpenMode::ReadOnly);
        const tables::DbfHeader &header = drugs.header();
        const tables::FieldDef *drug = fieldNamed(header, schema::prescr::kDrug);
        std::vector<const tables::FieldDef *> texts;
        for (const QString &name : {schema::prescr::kComponent1, schema::prescr::kComponent2})
            if (const tables::FieldDef *f = fieldNamed(header, name); f && f->isText())
                texts.push_back(f);
        if (drug && !texts.empty()) {
            // Components are folded with their own file's code page, not the searched table's.
            built->componentFolding.emplace(codePageOf(header));
            std::string list;
            forEachRecord(drugs, stop, [&](std::uint32_t recno, const char *record) {
                // The list runs on from Component1 into Component2.
                list.clear();
                for (const tables::FieldDef *f : texts)
                    list.append(record + f->offset, std::size_t(f->size));
                built->components.addText(*built->componentFolding, list.data(), list.size(), recno);
                // drugOf is indexed by record number minus one; record numbers only grow, so
                // resize only extends it, and deleted records leave 0 there.
                built->drugOf.resize(recno, 0);
                built->drugOf[recno - 1] = tables::codec::asInteger(*drug, record);
            });
            built->components.seal();
        }
    }
    return built;
}

std::vector<std::uint32_t> FindIndex::scan(const std::vector<std::vector<std::string>> &readings,
                                           const std::vector<std::uint32_t> *within)
{
    std::vector<std::uint32_t> found;
    tables::DbfFile *file = table_.file();
    if (!file || readings.empty())
        return found;
    const NameScan names(folding_, readings);
    QByteArray copy(file->header().recordSize, ' ');
    const auto matches = [&](std::uint32_t recno) {
        const char *record = file->mappedRecord(recno);
        // Records outside the mapping are read into the copy buffer; a failed read counts as no
        // match.
        if (!record) {
            if (!file->readRecord(recno, copy.data()))
                return false;
            record = copy.constData();
        }
        if (record[0] == '*')
            return false;
        return names.matches(record + name_.offset, std::size_t(name_.size));
    };
    if (within) {
        for (const std::uint32_t recno : *within)
            if (matches(recno))
                found.push_back(recno);
    } else {
        // recordCount_ is the count when the index was made; FindBar replaces the index when the
        // count changes.
        for (std::uint32_t recno = 1; recno <= recordCount_; ++recno)
            if (matches(recno))
                found.push_back(recno);
    }
    return found;
}

std::vector<std::uint32_t> FindIndex::scanNames(const QString &typed)
{
    const std::vector<std::vector<std::string>> readings = folding_.typedReadings(typed);
    // When the text only grew (say from "asp" to "aspi"), every name that matches it also matched
    // the shorter text, so only the last matches are scanned.
    const bool grew = !scannedText_.isEmpty() && typed.startsWith(scannedText_);
    std::vector<std::uint32_t> found = scan(readings, grew ? &scanned_ : nullptr);
    // Only a text with words narrows the next scan.
    scannedText_ = readings.empty() ? QString() : typed;
    scanned_ = found;
    return found;
}

std::vector<std::uint32_t> FindIndex::findSubstances(const QString &typed,
                                                     const std::vector<std::uint32_t> &byName) const
{
    if (!built_ || !built_->componentFolding)
        return {};
    std::vector<std::int64_t> codes;
    for (const std::uint32_t drug : built_->components.find(built_->componentFolding->typedReadings(typed)))
        if (drug <= built_->drugOf.size() && built_->drugOf[drug - 1] != 0)
            codes.push_back(built_->drugOf[drug - 1]);
    std::sort(codes.begin(), codes.end());
    // Deduplicated, so a drug with several matching component records adds its records once.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::vector<std::uint32_t> records;
    const auto &byCode = built_->recordsByCode;
    for (const std::int64_t code : codes) {
        auto it = std::lower_bound(byCode.begin(), byCode.end(), std::make_pair(code, std::uint32_t(0)));
        for (; it != byCode.end() && it->first == code; ++it)
            records.push_back(it->second);
    }
    std::sort(records.begin(), records.end());
    std::vector<std::uint32_t> others;
    // std::set_difference needs both ranges sorted; byName is in stored record order, so the
    // result holds the records found by code that the name search did not find.
    std::set_difference(records.begin(), records.end(), byName.begin(), byName.end(), std::back_inserter(others));
    return others;
}

FindMatches FindIndex::find(const QString &typed)
{
    FindMatches matches;
    if (!built_) {
        // Before the indexes there are no substance matches.
        matches.byName = scanNames(typed);
        return matches;
    }
    matches.byName = built_->names.find(folding_.typedReadings(typed));
    matches.bySubstance = findSubstances(typed, matches.byName);
    return matches;
}

} // namespace grid
