/*
 * Reads and writes a dBase IV production index: the header and tag table kept in header_, tag
 * objects built from that table, and a write-back cache of blocks keyed by their first page. open
 * checks the header and then loads the tags, while create writes a fresh header. Tags work through
 * readBlock, writeBlock and allocateBlock, which change only the cache and the in-memory page
 * count. flush writes dirty tree blocks, then tag headers, then the header with its change counter
 * raised. A write counter shared per file across the process, fstat data and the stored counter
 * let seemsUnchanged and isUnchanged notice other writers, after which reload re-reads everything.
 */
#include "MdxFile.h"

#include "FileIo.h"
#include "MdxKeyList.h"
#include "MdxLayout.h"
#include "MdxTag.h"
#include "TableError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tables {

using namespace mdx;
using fileio::errnoText;

namespace {

// Blocks kept in memory before changed ones are written out and the cache is
// emptied.
constexpr size_t kCacheBlocks = 4096;

// Three bytes: years since 1900 clamped to 0..255 so an out-of-range year cannot wrap (2024
// becomes 124), then month and day.
void putDate(char *p, const QDate &d)
{
    p[0] = char(std::clamp(d.year() - 1900, 0, 255));
    p[1] = char(d.month());
    p[2] = char(d.day());
}

} // namespace

namespace {

// One write counter per file (device and inode) for the whole process, so
// that an index object sees another object's writes without a system call.
std::shared_ptr<std::atomic<std::uint64_t>> writeCounterOf(int fd)
{
    // A file that cannot be identified gets a counter of its own that no other object shares.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::make_shared<std::atomic<std::uint64_t>>(0);
    static std::mutex mutex;
    // Only weak pointers are kept, so a counter lives exactly as long as some MdxFile of that file
    // holds it.
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<std::atomic<std::uint64_t>>> counters;
    const std::lock_guard lock(mutex);
    // Files no index object holds any longer leave the map now and then.
    if (counters.size() > 64)
        std::erase_if(counters, [](const auto &entry) { return entry.second.expired(); });
    // operator[] inserts an empty slot for a file not seen before; lock() on an empty or expired
    // slot yields null, and a fresh counter is stored.
    std::weak_ptr<std::atomic<std::uint64_t>> &slot = counters[{st.st_dev, st.st_ino}];
    std::shared_ptr<std::atomic<std::uint64_t>> counter = slot.lock();
    if (!counter) {
        counter = std::make_shared<std::atomic<std::uint64_t>>(0);
        slot = counter;
    }
    return counter;
}

// Monotonic time, used only to space out rechecks, so changes to the wall clock cannot shorten or
// stretch the interval.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MdxFile::MdxFile(const QString &path, Mode mode, int fd)
    : path_(path), fd_(fd), writable_(mode == Mode::ReadWrite), writes_(writeCounterOf(fd))
{
}

MdxFile::~MdxFile()
{
    try {
        flush();
    } catch (...) {
        // A destructor cannot report; the next open finds what was written.
    }
    if (fd_ >= 0)
        ::close(fd_);
}

// Order matters: loadTags relies on the header that readHeader checked, and noteState records the
// state after reading so later comparisons start from it. A throw here destroys the unique_ptr,
// which closes the descriptor.
std::unique_ptr<MdxFile> MdxFile::open(const QString &path, Mode mode)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), (mode == Mode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        throw TableError(TableErrorKind::Index, path,
                         QStringLiteral("Index %1 cannot be opened (%2)").arg(path, errnoText()));
    std::unique_ptr<MdxFile> file(new MdxFile(path, mode, fd));
    file->readHeader();
    file->loadTags();
    file->noteState();
    return file;
}

// O_TRUNC replaces any existing file. The page count starts at kHeaderPages with no tags, so the
// first block allocated follows the header.
std::unique_ptr<MdxFile> MdxFile::create(const QString &path, const QString &tableBaseName, std::uint8_t languageId)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw TableError(TableErrorKind::Index, path,
                         QStringLiteral("Index %1 cannot be created (%2)").arg(path, errnoText()));
    std::unique_ptr<MdxFile> file(new MdxFile(path, Mode::ReadWrite, fd));
    QByteArray &h = file->header_;
    h = QByteArray(kHeaderBytes, '\0');
    char *p = h.data();
    const QDate today = QDate::currentDate();
    p[kVersionOffset] = 2;
    putDate(p + kCreatedOffset, today);
    // One byte of the zeroed field stays free, so the name keeps a terminating NUL.
    const QByteArray base = tableBaseName.toLatin1().left(kTableNameSize - 1);
    std::memcpy(p + kTableNameOffset, base.constData(), size_t(base.size()));
    put16(p + kBlockPagesOffset, kPagesPerBlock);
    put16(p + kBlockBytesOffset, kBlockSize);
    p[kProductionOffset] = 1;
    p[kTagSlotsOffset] = char(kTagSlots);
    p[kTagEntrySizeOffset] = char(kTagEntrySize);
    p[kLanguageOffset] = char(languageId);
    put32(p + kPageCountOffset, kHeaderPages);
    putDate(p + kUpdatedOffset, today);
    p[kAlwaysOneOffset] = 1;
    // Written at once rather than by flush, so the file on disk has a valid header before any tag
    // is added.
    file->writeAt(0, h.constData(), h.size());
    file->fileSize_ = kHeaderBytes;
    file->noteState();
    return file;
}

// Uses QFile and none of readHeader's checks, so a header that open rejects still yields
// definitions. Entries with unprintable names or expressions, or header pages inside the file
// header, are skipped.
std::vector<std::pair<QString, QString>> MdxFile::readTagDefinitions(const QString &path)
{
    std::vector<std::pair<QString, QString>> defs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defs;
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() < kHeaderBytes)
        return defs;
    // However large a damaged count is, the loop reads at most kMaxTags entries.
    const int used = std::min<int>(get16(header.constData() + kTagsUsedOffset), kMaxTags);
    const auto printable = [](const QByteArray &b) {
        return !b.isEmpty() && std::all_of(b.begin(), b.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    };
    for (int i = 0; i < used; ++i) {
        const char *e = header.constData() + kTagTableOffset + i * kTagEntrySize;
        const QByteArray name = QByteArray(e + kTagNameOffset, kTagNameSize - 1).split('\0').first().trimmed();
        const qint64 page = get32(e + kTagHeaderPageOffset);
        // A failed seek skips the entry, and an expression that reads empty fails printable.
        if (!printable(name) || page < kHeaderPages || !file.seek(page * kPageSize + kExpressionOffset))
            continue;
        const QByteArray expression = file.read(kExpressionSize).split('\0').first().trimmed();
        if (printable(expression))
            defs.emplace_back(QString::fromLatin1(name).toUpper(), QString::fromLatin1(expression));
    }
    return defs;
}

std::uint8_t MdxFile::languageId() const { return std::uint8_t(header_[kLanguageOffset]); }
int MdxFile::version() const { return std::uint8_t(header_[kVersionOffset]); }
std::uint32_t MdxFile::pageCount() const { return get32(header_.constData() + kPageCountOffset); }
// One more than the number of whole blocks the page count covers, so a walk that follows looping
// links in a damaged file stops.
std::uint32_t MdxFile::blockLimit() const { return pageCount() / kPagesPerBlock + 1; }

void MdxFile::damaged(const QString &what) const
{
    throw TableError(TableErrorKind::Index, path_, QStringLiteral("Damaged index %1: %2").arg(path_, what));
}

void MdxFile::requireWritable() const
{
    if (!writable_)
        throw TableError(QStringLiteral("Index %1 is opened read-only").arg(path_));
}

void MdxFile::readHeader()
{
    // The real size is taken first; the page count check below and readBlock compare against it.
    fileSize_ = fileio::sizeOf(fd_);
    if (fileSize_ < kHeaderBytes)
        damaged(QStringLiteral("the file is shorter than its header"));
    header_.resize(kHeaderBytes);
    if (!fileio::readFully(fd_, 0, header_.data(), kHeaderBytes))
        damaged(QStringLiteral("the header cannot be read (%1)").arg(errnoText()));
    const char *p = header_.constData();
    const int v = version();
    if (v != 2 && v != 3)
        damaged(QStringLiteral("unknown version %1").arg(v));
    if (get16(p + kBlockPagesOffset) != kPagesPerBlock || get16(p + kBlockBytesOffset) != kBlockSize)
        damaged(QStringLiteral("blocks of %1 pages / %2 bytes are not supported")
                    .arg(get16(p + kBlockPagesOffset))
                    .arg(get16(p + kBlockBytesOffset)));
    if (std::uint8_t(p[kTagEntrySizeOffset]) != kTagEntrySize)
        damaged(QStringLiteral("tag entries of %1 bytes").arg(std::uint8_t(p[kTagEntrySizeOffset])));
    const int used = get16(p + kTagsUsedOffset);
    if (used > kTagSlots)
        damaged(QStringLiteral("%1 tags in use, the file has room for %2").arg(used).arg(kTagSlots));
    const std::uint32_t pages = pageCount();
    // The product is formed in qint64 so a large page count cannot overflow before the comparison.
    if (pages < std::uint32_t(kHeaderPages) || qint64(pages) * kPageSize > fileSize_)
        damaged(QStringLiteral("the header counts %1 pages, the file holds %2").arg(pages).arg(fileSize_ / kPageSize));
}

char *MdxFile::tagEntry(int index) { return header_.data() + kTagTableOffset + index * kTagEntrySize; }

// The tags are built in a local vector and assigned only at the end, so a damaged() throw leaves
// tags_ as it was.
void MdxFile::loadTags()
{
    std::vector<std::unique_ptr<MdxTag>> tags;
    const int used = get16(header_.constData() + kTagsUsedOffset);
    // A dBase 7 tag entry has a longer name; within the slot it still ends
    // before the next entry.
    const int nameSize = version() == 3 ? kTagEntrySize - kTagNameOffset : kTagNameSize;
    for (int i = 0; i < used; ++i) {
        const char *e = tagEntry(i);
        const std::uint32_t headerPage = get32(e + kTagHeaderPageOffset);
        const char *nameBytes = e + kTagNameOffset;
        const int length = int(std::find(nameBytes, nameBytes + nameSize, '\0') - nameBytes);
        const QString name = QString::fromLatin1(nameBytes, length).trimmed().toUpper();
        // Two entries naming the same header page would make two tags write the same blocks.
        for (const auto &t : tags) {
            if (t->headerPage() == headerPage)
                damaged(QStringLiteral("tags %1 and %2 share their header").arg(t->name(), name));
        }
        // The field key format is honoured only in version 2 files; other versions always get
        // calculated-key tags.
        const bool fieldKey = version() == 2 && std::uint8_t(e[kTagKeyFormatOffset]) == kKeyFormatField;
        tags.push_back(std::make_unique<MdxTag>(*this, name, headerPage, fieldKey));
    }
    tags_ = std::move(tags);
}

MdxTag *MdxFile::findTag(QStringView name)
{
    for (const auto &t : tags_) {
        if (t->name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    }
    return nullptr;
}

// The name is trimmed, upper-cased and cut to leave a NUL in its field; the duplicate test is
// case-insensitive. The tag is built before its slot is filled, so a failed build leaves the tag
// table untouched, and the closing flush writes the tag's blocks and the new count.
MdxTag &MdxFile::addTag(const MdxTagSpec &tagSpec, MdxKeyList entries)
{
    requireWritable();
    const QString name = tagSpec.name.trimmed().toUpper().left(kTagNameSize - 1);
    if (name.isEmpty())
        throw TableError(QStringLiteral("Index %1: a tag needs a name").arg(path_));
    if (findTag(name))
        throw TableError(QStringLiteral("Index %1 already has a tag %2").arg(path_, name));
    if (tagCount() >= kMaxTags)
        throw TableError(QStringLiteral("Index %1 cannot hold more than %2 tags").arg(path_).arg(kMaxTags));
    MdxTagSpec named = tagSpec;
    named.name = name;
    std::unique_ptr<MdxTag> tag = MdxTag::build(*this, named, entries);
    char *e = tagEntry(tagCount());
    std::memset(e, 0, kTagEntrySize);
    put32(e + kTagHeaderPageOffset, tag->headerPage());
    const QByteArray nameBytes = name.toLatin1();
    std::memcpy(e + kTagNameOffset, nameBytes.constData(), size_t(nameBytes.size()));
    e[kTagKeyFormatOffset] = char(tagSpec.fieldKey ? kKeyFormatField : kKeyFormatCalculated);
    e[kTagReservedOffset] = 2;
    e[kTagKeyTypeOffset] = char(tagSpec.keyType);
    tags_.push_back(std::move(tag));
    put16(header_.data() + kTagsUsedOffset, std::uint16_t(tags_.size()));
    headerDirty_ = true;
    flush();
    return *tags_.back();
}

// A block must lie wholly inside the counted pages; std::uint64_t keeps page plus kPagesPerBlock
// from wrapping. A hit is served from the cache, and a miss is read and then cached.
void MdxFile::readBlock(std::uint32_t page, char *out)
{
    if (page < std::uint32_t(kHeaderPages) || std::uint64_t(page) + kPagesPerBlock > pageCount())
        damaged(QStringLiteral("block %1 lies outside the file's %2 pages").arg(page).arg(pageCount()));
    const auto it = cache_.find(page);
    if (it != cache_.end()) {
        std::memcpy(out, it->second.data.get(), kBlockSize);
        return;
    }
    const qint64 offset = qint64(page) * kPageSize;
    if (offset + kBlockSize > fileSize_ || !fileio::readFully(fd_, offset, out, kBlockSize))
        damaged(QStringLiteral("block %1 cannot be read").arg(page));
    // Dirty blocks are written before the whole cache is dropped, so no change is lost; the block
    // just read is then the only entry.
    if (cache_.size() >= kCacheBlocks) {
        writeDirtyBlocks();
        cache_.clear();
    }
    CachedBlock b;
    b.data.reset(new char[kBlockSize]);
    std::memcpy(b.data.get(), out, kBlockSize);
    cache_.emplace(page, std::move(b));
}

// Only the cache changes here: the disk sees the block at flush, or earlier when the cache fills.
// A new entry needs no read, as the whole block is overwritten below.
void MdxFile::writeBlock(std::uint32_t page, const char *block)
{
    requireWritable();
    if (page < std::uint32_t(kHeaderPages) || std::uint64_t(page) + kPagesPerBlock > pageCount())
        damaged(QStringLiteral("block %1 lies outside the file's %2 pages").arg(page).arg(pageCount()));
    auto it = cache_.find(page);
    if (it == cache_.end()) {
        if (cache_.size() >= kCacheBlocks) {
            writeDirtyBlocks();
            cache_.clear();
        }
        CachedBlock b;
        b.data.reset(new char[kBlockSize]);
        it = cache_.emplace(page, std::move(b)).first;
    }
    std::memcpy(it->second.data.get(), block, kBlockSize);
    it->second.dirty = true;
}

// The new block starts at the old page count, and the count must grow before writeBlock, which
// checks the page against it. The zeroed block is cached dirty, so flush writes it out and the
// file grows to match the header.
std::uint32_t MdxFile::allocateBlock()
{
    requireWritable();
    const std::uint32_t page = pageCount();
    if (page > 0x7FFFFFF0u)
        throw TableError(TableErrorKind::Index, path_, QStringLiteral("Index %1 is full").arg(path_));
    put32(header_.data() + kPageCountOffset, page + kPagesPerBlock);
    headerDirty_ = true;
    const char zero[kBlockSize] = {};
    writeBlock(page, zero);
    return page;
}

void MdxFile::writeAt(qint64 offset, const char *data, qint64 size)
{
    // The shared counter is raised before writing, even when the write then fails, so other
    // objects recheck the file in either case.
    writes_->fetch_add(1, std::memory_order_relaxed);
    if (!fileio::writeFully(fd_, offset, data, size)) {
        // errno is read directly after the failed write, before anything else can change it.
        const bool full = errno == ENOSPC || errno == EDQUOT;
        throw TableError(full ? TableErrorKind::NoSpace : TableErrorKind::Io, path_,
                         QStringLiteral("Index %1 cannot be written (%2)").arg(path_, errnoText()));
    }
    fileSize_ = std::max(fileSize_, offset + size);
}

// Within each group, blocks are written in page order. A block is a tag header when some tag's
// headerPage equals its page.
void MdxFile::writeDirtyBlocks()
{
    // Tree blocks first, tag headers (which point into the trees) after them.
    std::vector<std::uint32_t> blocks;
    std::vector<std::uint32_t> headers;
    for (const auto &[page, block] : cache_) {
        if (!block.dirty)
            continue;
        const bool isHeader =
            std::any_of(tags_.begin(), tags_.end(), [page = page](const auto &t) { return t->headerPage() == page; });
        (isHeader ? headers : blocks).push_back(page);
    }
    std::sort(blocks.begin(), blocks.end());
    std::sort(headers.begin(), headers.end());
    blocks.insert(blocks.end(), headers.begin(), headers.end());
    for (const std::uint32_t page : blocks) {
        CachedBlock &b = cache_[page];
        writeAt(qint64(page) * kPageSize, b.data.get(), kBlockSize);
        b.dirty = false;
    }
}

void MdxFile::touch() { putDate(header_.data() + kUpdatedOffset, QDate::currentDate()); }

// Nothing is written for a read-only file or when neither a block nor the header changed. The
// change counter lets other processes see a write even when size and modification time look the
// same, and noteState keeps this object's own write from looking foreign.
void MdxFile::flush()
{
    if (!writable_)
        return;
    const bool blocksChanged =
        std::any_of(cache_.begin(), cache_.end(), [](const auto &entry) { return entry.second.dirty; });
    if (!blocksChanged && !headerDirty_)
        return;
    writeDirtyBlocks();
    touch();
    put32(header_.data() + kChangeCounterOffset, get32(header_.constData() + kChangeCounterOffset) + 1);
    writeAt(0, header_.constData(), header_.size());
    headerDirty_ = false;
    noteState();
}

// The counter is read from the disk, not from header_, so another program's write shows. A failed
// fstat gives the default State, with size -1.
MdxFile::State MdxFile::currentState()
{
    State s;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return s;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    char counter[4] = {};
    if (fileio::readFully(fd_, kChangeCounterOffset, counter, 4))
        s.counter = get32(counter);
    return s;
}

void MdxFile::noteState()
{
    seenWrites_ = writes_->load(std::memory_order_relaxed);
    seen_ = currentState();
    lookedAtNs_ = steadyNs();
}

// The file is always examined here. Only a match refreshes the noted state; after a mismatch seen_
// stays old, so the answer stays false until reload or a flush notes the state again.
bool MdxFile::isUnchanged()
{
    const std::uint64_t writes = writes_->load(std::memory_order_relaxed);
    const bool same = currentState() == seen_;
    if (same) {
        seenWrites_ = writes;
        lookedAtNs_ = steadyNs();
    }
    return same;
}

// The fast path needs both: no write through any MdxFile of this process since the last note, and
// a look less than kRecheckNs (2 ms) ago.
bool MdxFile::seemsUnchanged()
{
    if (writes_->load(std::memory_order_relaxed) == seenWrites_ && steadyNs() - lookedAtNs_ < kRecheckNs)
        return true;
    return isUnchanged();
}

bool MdxFile::isUpdating() const { return header_[kUpdatingOffset] != 0; }

// The byte goes to disk at once, bypassing flush, so the mark is there before the update's blocks
// change.
void MdxFile::setUpdating(bool on)
{
    requireWritable();
    header_[kUpdatingOffset] = char(on ? 1 : 0);
    writeAt(kUpdatingOffset, header_.constData() + kUpdatingOffset, 1);
    noteState();
}

// Clearing the cache drops unflushed changes, and readHeader may throw after that. When every slot
// still names the same header page, each tag reloads in place; otherwise the old tags go to
// retired_, so references to them stay valid, and new ones are loaded.
void MdxFile::reload()
{
    cache_.clear();
    headerDirty_ = false;
    readHeader();
    noteState();
    const int used = get16(header_.constData() + kTagsUsedOffset);
    bool same = used == tagCount();
    for (int i = 0; same && i < used; ++i)
        same = get32(tagEntry(i) + kTagHeaderPageOffset) == tags_[size_t(i)]->headerPage();
    if (same) {
        for (const auto &t : tags_)
            t->reload();
    } else {
        // Tags handed out before stay valid (and unused) until the file closes.
        for (auto &t : tags_)
            retired_.push_back(std::move(t));
        loadTags();
    }
}

} // namespace tables
