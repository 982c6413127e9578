/*
 * Keeps one tag of an index file as a B-tree of (key, record number) entries, read and written
 * block by block through MdxFile. readHeader decodes the key type, lengths and root from the tag's
 * header block. Lookups descend from the root into an MdxPath, which holds a copy of each node on
 * the way and the index taken in it; step and settle move that path along the leaves. insert and
 * eraseAt change the copied nodes, then storeUpward and unlinkEmpty write them back, splitting
 * full blocks and carrying changed greatest keys towards the root. build writes a whole new tree
 * bottom-up from sorted keys, and generation_ rises on each change so cursors re-find their place.
 */
#include "MdxTag.h"

#include "MdxFile.h"
#include "MdxKeyList.h"
#include "MdxLayout.h"
#include "TableError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tables {

using namespace mdx;

namespace {

// Deeper trees cannot be made from a file of 2^31 pages; a deeper walk means
// blocks that point back up.
constexpr int kMaxDepth = 16;

} // namespace

// Only build() calls this; it sets every field itself before anything reads them.
MdxTag::MdxTag(MdxFile &file) : file_(file) {}

MdxTag::MdxTag(MdxFile &file, const QString &name, std::uint32_t headerPage, bool fieldKey)
    : file_(file), name_(name), fieldKey_(fieldKey), headerPage_(headerPage)
{
    // damaged() does not return, so a constructed tag always has a decoded header.
    readHeader();
}

// The message gets the tag name as a prefix; the [[noreturn]] declaration relies on
// MdxFile::damaged throwing.
void MdxTag::damaged(const QString &what) const { file_.damaged(QStringLiteral("tag %1: %2").arg(name_, what)); }

void MdxTag::readHeader()
{
    // The whole block stays in header_ so writeHeader can write it back with only the root and
    // page count changed.
    header_.resize(kBlockSize);
    file_.readBlock(headerPage_, header_.data());
    const char *h = header_.constData();
    const char type = h[kHeaderKeyTypeOffset];
    const int keyLength = get16(h + kKeyLengthOffset);
    const int maxKeys = get16(h + kMaxKeysOffset);
    const int entryLength = get16(h + kEntryLengthOffset);
    if (type != char(MdxKeyType::Character) && type != char(MdxKeyType::Numeric))
        damaged(QStringLiteral("key type '%1' is not supported").arg(QLatin1Char(type)));
    // Numeric keys must have exactly mdxkey::kNumericLength bytes, whatever the general limit.
    if (keyLength < 1 || keyLength > kMaxKeyLength
        || (type == char(MdxKeyType::Numeric) && keyLength != mdxkey::kNumericLength))
        damaged(QStringLiteral("key length %1").arg(keyLength));
    // An entry must hold its key plus a record number, and maxKeys entries after
    // kNodeEntriesOffset must fit in one block; qint64 keeps the product from overflowing int.
    if (entryLength < keyLength + kEntryNumberSize || maxKeys < 3
        || qint64(maxKeys) * entryLength + kNodeEntriesOffset > kBlockSize)
        damaged(QStringLiteral("%1 entries of %2 bytes per block").arg(maxKeys).arg(entryLength));
    geometry_ = {keyLength, entryLength, maxKeys};
    order_ = MdxKeyOrder(MdxKeyType(type), keyLength);
    root_ = get32(h + kRootOffset);
    const char *expr = h + kExpressionOffset;
    // The expression ends at the first NUL, or fills all kExpressionSize bytes when none is found.
    expression_ = QString::fromLatin1(expr, int(std::find(expr, expr + kExpressionSize, '\0') - expr)).trimmed();
    // Re-reading counts as a change, since the root may now differ.
    ++generation_;
}

bool MdxTag::holdsEveryRecord() const
{
    // The size check keeps the two reads inside header_; both flags zero means neither unique nor
    // filtered.
    return header_.size() > kForExistsOffset && header_[kUniqueOffset] == 0 && header_[kForExistsOffset] == 0;
}

bool MdxTag::countEntries(std::uint32_t records, std::uint32_t *entries, const QByteArray &image)
{
    *entries = 0;
    // The budget bounds the blocks visited, so child pointers that form a loop end in false rather
    // than an endless walk.
    std::uint32_t budget = file_.blockLimit();
    // Depth-first with an explicit stack; the order of visits does not matter for a count.
    std::vector<std::uint32_t> pending{root_};
    MdxNode node;
    while (!pending.empty()) {
        if (budget-- == 0)
            return false;
        const std::uint32_t page = pending.back();
        pending.pop_back();
        // Without an image each block goes through readNode; with one it is decoded at page *
        // kPageSize from memory.
        if (image.isEmpty()) {
            node = readNode(page);
        } else {
            const qint64 offset = qint64(page) * kPageSize;
            // The block must lie wholly inside the file and the image and must not be the header
            // or a file header page.
            if (page == headerPage_ || page < std::uint32_t(kHeaderPages)
                || std::uint64_t(page) + kPagesPerBlock > file_.pageCount() || offset + kBlockSize > image.size())
                damaged(QStringLiteral("block %1 lies outside the tree").arg(page));
            QString why;
            if (!MdxNode::decode(image.constData() + offset, geometry_, &node, &why))
                damaged(QStringLiteral("block %1: %2").arg(page).arg(why));
        }
        if (!node.leaf) {
            // In inner nodes numbers holds child pages, in leaves record numbers.
            pending.insert(pending.end(), node.numbers.begin(), node.numbers.end());
            continue;
        }
        for (const std::uint32_t recno : node.numbers)
            if (recno < 1 || recno > records || ++*entries > records)
                return false;
    }
    return true;
}

// Also raises generation_, through readHeader.
void MdxTag::reload() { readHeader(); }

void MdxTag::writeHeader()
{
    // Only the root is refreshed here; callers that add blocks update the page count in header_
    // before calling.
    put32(header_.data() + kRootOffset, root_);
    file_.writeBlock(headerPage_, header_.constData());
}

MdxNode MdxTag::readNode(std::uint32_t page)
{
    // Reading the header as a node would decode unrelated bytes.
    if (page == headerPage_)
        damaged(QStringLiteral("the tree points to the tag header"));
    char block[kBlockSize];
    file_.readBlock(page, block);
    MdxNode node;
    QString why;
    if (!MdxNode::decode(block, geometry_, &node, &why))
        damaged(QStringLiteral("block %1: %2").arg(page).arg(why));
    return node;
}

void MdxTag::writeNode(std::uint32_t page, const MdxNode &node)
{
    char block[kBlockSize];
    node.encode(geometry_, block);
    file_.writeBlock(page, block);
}

void MdxTag::requireKey(QByteArrayView key) const
{
    // A caller's mistake rather than file damage, hence TableError with both lengths.
    if (key.size() != geometry_.keyLength)
        throw TableError(QStringLiteral("Index %1, tag %2: key of %3 bytes, the tag has %4")
                             .arg(file_.path(), name_)
                             .arg(key.size())
                             .arg(geometry_.keyLength));
}

// --- building ---

namespace {

// The key length of the tag to build; the keys given must have it.
int builtKeyLength(const MdxFile &file, const MdxTagSpec &tagSpec, const MdxKeyList &entries)
{
    // Numeric tags ignore tagSpec.keyLength.
    const int keyLength = tagSpec.keyType == MdxKeyType::Numeric ? mdxkey::kNumericLength : tagSpec.keyLength;
    if (keyLength < 1 || keyLength > kMaxKeyLength)
        throw TableError(QStringLiteral("Index %1: tag %2 cannot have keys of %3 bytes (1 to %4)")
                             .arg(file.path(), tagSpec.name)
                             .arg(keyLength)
                             .arg(kMaxKeyLength));
    if (entries.keyLength() != keyLength)
        throw TableError(QStringLiteral("Index %1: tag %2 built from keys of %3 bytes, not %4")
                             .arg(file.path(), tagSpec.name)
                             .arg(entries.keyLength())
                             .arg(keyLength));
    return keyLength;
}

} // namespace

std::unique_ptr<MdxTag> MdxTag::build(MdxFile &file, const MdxTagSpec &tagSpec, MdxKeyList &entries)
{
    const int keyLength = builtKeyLength(file, tagSpec, entries);
    // Plain new, because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<MdxTag> tag(new MdxTag(file));
    tag->name_ = tagSpec.name;
    tag->expression_ = tagSpec.expression.trimmed().toUpper();
    tag->fieldKey_ = tagSpec.fieldKey;
    // Geometry comes from the key length here, not from a stored header.
    tag->geometry_ = MdxGeometry::forKeyLength(keyLength);
    tag->order_ = MdxKeyOrder(tagSpec.keyType, keyLength);
    // writeLeaves takes entries in order, so they must be sorted by the tag's own order first.
    entries.sort(tag->order_);

    // The header block is allocated first; blocks starts at 1 to count it.
    tag->headerPage_ = file.allocateBlock();
    std::uint32_t blocks = 1;
    // The root is the last block written by writeInnerLevels.
    tag->root_ = tag->writeInnerLevels(tag->writeLeaves(entries, keyLength, blocks), blocks);
    tag->writeBuiltHeader(tagSpec.keyType, keyLength, blocks);
    return tag;
}

std::vector<MdxTag::BuiltBlock> MdxTag::writeLeaves(const MdxKeyList &entries, int keyLength, std::uint32_t &blocks)
{
    const MdxGeometry &g = geometry_;
    std::vector<BuiltBlock> level;
    const int total = entries.size();
    // Leaves = ceil(total / maxKeys), at least one: total 10, maxKeys 4 gives 3 leaves.
    const int leaves = std::max(1, (total + g.maxKeys - 1) / g.maxKeys);
    int next = 0;
    for (int i = 0; i < leaves; ++i) {
        // The remainder goes one each to the first leaves: 10 over 3 leaves gives 4, 3, 3.
        const int count = total / leaves + (i < total % leaves ? 1 : 0);
        MdxNode node;
        node.keys.reserve(qsizetype(count) * keyLength);
        for (int k = 0; k < count; ++k, ++next) {
            node.numbers.push_back(entries.recno(next));
            node.keys.append(entries.key(next), keyLength);
        }
        const std::uint32_t page = file_.allocateBlock();
        ++blocks;
        writeNode(page, node);
        // The parent needs each leaf's greatest key. An empty leaf only occurs when there are no
        // entries; it is then the only block and the root, so its placeholder key is never stored.
        level.push_back({page, count > 0 ? node.keyCopy(count - 1, keyLength) : QByteArray(keyLength, '\0')});
    }
    return level;
}

std::uint32_t MdxTag::writeInnerLevels(std::vector<BuiltBlock> level, std::uint32_t &blocks)
{
    const MdxGeometry &g = geometry_;
    while (level.size() > 1) {
        std::vector<BuiltBlock> upper;
        const int children = int(level.size());
        // Parents = ceil(children / maxKeys); 9 children with maxKeys 4 give 3 parents of 3
        // children each.
        const int parents = (children + g.maxKeys - 1) / g.maxKeys;
        int c = 0;
        for (int i = 0; i < parents; ++i) {
            const int count = children / parents + (i < children % parents ? 1 : 0);
            MdxNode node;
            node.leaf = false;
            for (int k = 0; k < count; ++k, ++c) {
                node.numbers.push_back(level[size_t(c)].page);
                // An inner node stores one key fewer than children: the last child's greatest key
                // is passed up instead.
                if (k + 1 < count)
                    node.keys.append(level[size_t(c)].maxKey);
            }
            const std::uint32_t page = file_.allocateBlock();
            ++blocks;
            writeNode(page, node);
            // c has passed this parent's last child, whose greatest key is the parent's.
            upper.push_back({page, level[size_t(c - 1)].maxKey});
        }
        level = std::move(upper);
    }
    // The loop ends with one block left, the root.
    return level.front().page;
}

void MdxTag::writeBuiltHeader(MdxKeyType keyType, int keyLength, std::uint32_t blocks)
{
    const MdxGeometry &g = geometry_;
    QByteArray &h = header_;
    h = QByteArray(kBlockSize, '\0');
    char *p = h.data();
    // The page count includes the header block.
    put32(p + kTagPagesOffset, blocks * kPagesPerBlock);
    p[kHeaderKeyFormatOffset] = char(keyType == MdxKeyType::Character ? kHeaderFormatCharacter : 0);
    p[kHeaderKeyTypeOffset] = char(keyType);
    put16(p + kKeyLengthOffset, std::uint16_t(keyLength));
    put16(p + kMaxKeysOffset, std::uint16_t(g.maxKeys));
    put16(p + kEntryLengthOffset, std::uint16_t(g.entryLength));
    put16(p + kHeaderVersionOffset, 2);
    // At most kExpressionSize - 1 bytes, so the zero-filled block keeps a terminating NUL.
    const QByteArray expr = expression_.toLatin1().left(kExpressionSize - 1);
    std::memcpy(p + kExpressionOffset, expr.constData(), size_t(expr.size()));
    p[kKeyExistsOffset] = 1;
    // Also stores root_, which build set before this call.
    writeHeader();
}

// --- walking ---

int MdxTag::compareEntry(const char *key, std::uint32_t recno, QByteArrayView searchKey,
                         std::uint32_t searchRecno) const
{
    const int c = order_.compareWith(key, searchKey);
    // Search recno 0 matches any record of an equal key.
    if (c != 0 || searchRecno == 0)
        return c;
    return recno < searchRecno ? -1 : (recno > searchRecno ? 1 : 0);
}

// Follows the rightmost child down to a leaf; 0 for an empty leaf.
std::uint32_t MdxTag::lastRecnoBelow(std::uint32_t page)
{
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const MdxNode node = readNode(page);
        if (node.leaf)
            return node.numbers.empty() ? 0 : node.numbers.back();
        page = node.numbers.back();
    }
    // damaged() throws, so no return is needed.
    damaged(QStringLiteral("the tree is deeper than %1 levels").arg(kMaxDepth));
}

template <typename Choose> void MdxTag::descend(MdxPath &path, std::uint32_t page, Choose choose)
{
    for (;;) {
        // The depth check runs before each read, so looping child pointers end in an error.
        if (int(path.size()) >= kMaxDepth)
            damaged(QStringLiteral("the tree is deeper than %1 levels").arg(kMaxDepth));
        MdxPathStep step;
        step.page = page;
        step.node = readNode(page);
        step.index = choose(step.node, step.node.count(geometry_.keyLength));
        const bool leaf = step.node.leaf;
        if (!leaf)
            page = step.node.numbers[size_t(step.index)];
        path.push_back(std::move(step));
        if (leaf)
            return;
    }
}

void MdxTag::descendTo(MdxPath &path, std::uint32_t page, bool last)
{
    // For an inner node with n keys, child n is the last one; a leaf's last entry is n - 1.
    descend(path, page, [last](const MdxNode &node, int n) { return last ? (node.leaf ? n - 1 : n) : 0; });
}

MdxPath MdxTag::edge(bool last)
{
    MdxPath path;
    descendTo(path, root_, last);
    return path;
}

MdxPath MdxTag::lowerBound(QByteArrayView key, std::uint32_t recno)
{
    MdxPath path;
    const int kl = geometry_.keyLength;
    // In an inner node, key i is the greatest key under child i; the search finds the first child
    // whose greatest key is not below the search. When all keys are below, low = n, the last
    // child, which has no key of its own.
    descend(path, root_, [&](const MdxNode &node, int n) {
        // First entry (or keyed child) not below the search position.
        int low = 0;
        int high = n;
        while (low < high) {
            const int mid = (low + high) / 2;
            int c;
            if (node.leaf) {
                c = compareEntry(node.key(mid, kl), node.numbers[size_t(mid)], key, recno);
            } else {
                c = order_.compareWith(node.key(mid, kl), key);
                // Equal keys can spread over several children; the child's last record number
                // decides. Example: child ends with recno 7, search recno 9: 7 < 9, so go right.
                // Each tie costs a descent.
                if (c == 0 && recno != 0) {
                    const std::uint32_t lastRecno = lastRecnoBelow(node.numbers[size_t(mid)]);
                    c = lastRecno < recno ? -1 : (lastRecno > recno ? 1 : 0);
                }
            }
            if (c < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    });
    return path;
}

bool MdxTag::step(MdxPath &path, bool forward, std::uint32_t &budget)
{
    if (path.empty())
        return false;
    // A leaf index from lowerBound may equal n, past the last entry.
    MdxPathStep &leaf = path.back();
    const int n = leaf.node.count(geometry_.keyLength);
    if (forward && leaf.index + 1 < n) {
        ++leaf.index;
        return true;
    }
    // The upper check turns an index of n into n - 1.
    if (!forward && leaf.index - 1 >= 0 && leaf.index - 1 < n) {
        --leaf.index;
        return true;
    }
    // Into the neighbouring leaf that holds an entry.
    MdxPath moved = path;
    for (;;) {
        moved.pop_back();
        while (!moved.empty()) {
            MdxPathStep &up = moved.back();
            const int children = int(up.node.numbers.size());
            // Climb until an ancestor has a sibling child in the direction of travel.
            if (forward ? up.index + 1 < children : up.index > 0)
                break;
            moved.pop_back();
        }
        if (moved.empty())
            return false;
        MdxPathStep &up = moved.back();
        up.index += forward ? 1 : -1;
        // Running out of budget means damage, not the end of the walk.
        if (budget == 0)
            damaged(QStringLiteral("the leaves cannot all be reached once (a loop)"));
        --budget;
        // Forward enters the new leaf at its first entry, backward at its last.
        descendTo(moved, up.node.numbers[size_t(up.index)], !forward);
        if (moved.back().node.count(geometry_.keyLength) > 0)
            break;
        // An empty leaf: keep going.
    }
    path = std::move(moved);
    return true;
}

bool MdxTag::settle(MdxPath &path, std::uint32_t &budget)
{
    if (path.empty())
        return false;
    const MdxPathStep &leaf = path.back();
    const int n = leaf.node.count(geometry_.keyLength);
    if (leaf.index >= 0 && leaf.index < n)
        return true;
    // An index at or past the end moves forward, a negative one backward.
    return step(path, leaf.index >= n, budget);
}

bool MdxTag::contains(QByteArrayView key, std::uint32_t recno)
{
    requireKey(key);
    MdxPath path = lowerBound(key, recno);
    std::uint32_t budget = file_.blockLimit();
    if (!settle(path, budget))
        return false;
    const MdxPathStep &leaf = path.back();
    // settle guarantees a valid index; the key is compared with the tag's order.
    return leaf.node.numbers[size_t(leaf.index)] == recno
        && order_.compare(leaf.node.key(leaf.index, geometry_.keyLength), key.data()) == 0;
}

// --- changing ---

void MdxTag::storeUpward(MdxPath &path, int level, const QByteArray *newMax)
{
    const int kl = geometry_.keyLength;
    QByteArray carried; // the changed greatest key travelling up
    // newMax is cleared once some ancestor has stored the key; the local copy keeps it while nodes
    // change.
    if (newMax) {
        carried = *newMax;
        newMax = &carried;
    }
    for (;;) {
        MdxPathStep &step = path[size_t(level)];
        const int n = step.node.count(kl);
        // A leaf holds up to maxKeys entries; an inner node up to maxKeys - 1 keys, so maxKeys
        // children.
        const int capacity = step.node.leaf ? geometry_.maxKeys : geometry_.maxKeys - 1;
        if (n <= capacity) {
            writeNode(step.page, step.node);
            // A parent stores the key only when this child is not its rightmost; otherwise the
            // climb goes on.
            for (int l = level; newMax && l > 0; --l) {
                MdxPathStep &parent = path[size_t(l - 1)];
                if (parent.index < parent.node.count(kl)) {
                    parent.node.setKey(parent.index, newMax->constData(), kl);
                    writeNode(parent.page, parent.node);
                    newMax = nullptr;
                }
                // Otherwise this is the rightmost child: the parent's own
                // greatest key changed as well.
            }
            return;
        }
        // Split: the left half stays in the block, the right half moves to a
        // new one; the parent gets the left half's greatest key.
        MdxNode left;
        MdxNode right;
        QByteArray promoted;
        left.leaf = right.leaf = step.node.leaf;
        if (step.node.leaf) {
            // Leaf split: n = 5 keeps 3 entries on the left and 2 on the right; the left's third
            // key is promoted.
            const int m = (n + 1) / 2;
            left.numbers.assign(step.node.numbers.begin(), step.node.numbers.begin() + m);
            right.numbers.assign(step.node.numbers.begin() + m, step.node.numbers.end());
            left.keys = step.node.keys.left(qsizetype(m) * kl);
            right.keys = step.node.keys.mid(qsizetype(m) * kl);
            promoted = left.keyCopy(m - 1, kl);
        } else {
            // Inner split of n keys and n + 1 children: n = 4 gives the left 2 keys and 3
            // children, promotes key 2, and gives the right 1 key and 2 children.
            const int m = n / 2;
            left.numbers.assign(step.node.numbers.begin(), step.node.numbers.begin() + m + 1);
            right.numbers.assign(step.node.numbers.begin() + m + 1, step.node.numbers.end());
            left.keys = step.node.keys.left(qsizetype(m) * kl);
            promoted = step.node.keyCopy(m, kl);
            right.keys = step.node.keys.mid(qsizetype(m + 1) * kl);
        }
        const std::uint32_t rightPage = file_.allocateBlock();
        // Only the buffer is changed; writeHeader stores it later in this loop or at the root
        // split.
        put32(header_.data() + kTagPagesOffset, get32(header_.constData() + kTagPagesOffset) + kPagesPerBlock);
        writeNode(step.page, left);
        writeNode(rightPage, right);
        // The old page keeps the left half, so the new root only has to point at it and the new
        // block.
        if (level == 0) {
            MdxNode root;
            root.leaf = false;
            root.numbers = {step.page, rightPage};
            root.keys = promoted;
            const std::uint32_t rootPage = file_.allocateBlock();
            put32(header_.data() + kTagPagesOffset, get32(header_.constData() + kTagPagesOffset) + kPagesPerBlock);
            writeNode(rootPage, root);
            root_ = rootPage;
            writeHeader();
            return;
        }
        MdxPathStep &parent = path[size_t(level - 1)];
        const int i = parent.index;
        // The promoted key becomes the left half's key; the key formerly at i stays with the right
        // half at i + 1.
        parent.node.insertKey(i, promoted.constData(), kl);
        parent.node.numbers.insert(parent.node.numbers.begin() + i + 1, rightPage);
        parent.index = i + 1;
        // A changed greatest key is stored here unless the right half is the parent's rightmost
        // child.
        if (newMax && parent.index < parent.node.count(kl)) {
            parent.node.setKey(parent.index, newMax->constData(), kl);
            newMax = nullptr;
        }
        writeHeader(); // the tag's page count changed
        // The parent may now overflow too, so the loop repeats one level up.
        --level;
    }
}

bool MdxTag::insert(QByteArrayView key, std::uint32_t recno)
{
    file_.requireWritable();
    requireKey(key);
    MdxPath path = lowerBound(key, recno);
    {
        // settle may move the path, so the duplicate check works on a copy.
        MdxPath probe = path;
        std::uint32_t budget = file_.blockLimit();
        if (settle(probe, budget)) {
            const MdxPathStep &at = probe.back();
            if (at.node.numbers[size_t(at.index)] == recno
                && order_.compare(at.node.key(at.index, geometry_.keyLength), key.data()) == 0)
                return false;
        }
    }
    MdxPathStep &leaf = path.back();
    const int n = leaf.node.count(geometry_.keyLength);
    // The index may equal n (append at the end of the leaf).
    const int at = std::clamp(leaf.index, 0, n);
    leaf.node.insertKey(at, key.data(), geometry_.keyLength);
    leaf.node.numbers.insert(leaf.node.numbers.begin() + at, recno);
    const QByteArray max(key.data(), key.size());
    ++generation_;
    // Only an append changes the leaf's greatest key, which then travels upward.
    storeUpward(path, int(path.size()) - 1, at == n ? &max : nullptr);
    return true;
}

void MdxTag::unlinkEmpty(MdxPath &path, int level)
{
    const int kl = geometry_.keyLength;
    if (level == 0) {
        // The root itself became empty: the tree is left as one empty block.
        writeNode(path[0].page, MdxNode{});
        return;
    }
    MdxPathStep &parent = path[size_t(level - 1)];
    const int i = parent.index;
    const int n = parent.node.count(kl);
    parent.node.numbers.erase(parent.node.numbers.begin() + i);
    QByteArray newMax;
    bool maxChanged = false;
    // A non-rightmost child takes its own key with it; when the rightmost goes, key n - 1 is
    // dropped and becomes the parent's new greatest key.
    if (i < n) {
        parent.node.eraseKey(i, kl);
    } else if (n > 0) {
        // The rightmost child went: its left neighbour takes its place and
        // the parent's greatest key becomes that neighbour's.
        newMax = parent.node.keyCopy(n - 1, kl);
        parent.node.eraseKey(n - 1, kl);
        maxChanged = true;
    }
    // The parent has no children left, so it is unlinked from its own parent.
    if (parent.node.numbers.empty()) {
        unlinkEmpty(path, level - 1);
        return;
    }
    // After losing the rightmost child the index is the new last child, so a changed greatest key
    // travels upward.
    parent.index = std::min(i, int(parent.node.numbers.size()) - 1);
    storeUpward(path, level - 1, maxChanged ? &newMax : nullptr);
}

void MdxTag::collapseRoot()
{
    // Each inner root with a single child is replaced by that child; the loop is capped like
    // descents.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const MdxNode root = readNode(root_);
        if (root.leaf || root.numbers.size() != 1)
            return;
        root_ = root.numbers.front();
        writeHeader();
    }
}

void MdxTag::eraseAt(MdxPath &path)
{
    MdxPathStep &leaf = path.back();
    const int kl = geometry_.keyLength;
    // n is the count before the erase.
    const int n = leaf.node.count(kl);
    const int at = leaf.index;
    leaf.node.eraseKey(at, kl);
    leaf.node.numbers.erase(leaf.node.numbers.begin() + at);
    ++generation_;
    // A leaf emptied below the root is unlinked; an emptied root leaf is just written back.
    if (n == 1 && path.size() > 1) {
        unlinkEmpty(path, int(path.size()) - 1);
    } else if (at == n - 1 && n > 1) {
        // After the erase, key n - 2 is the leaf's last.
        const QByteArray max = leaf.node.keyCopy(n - 2, kl);
        storeUpward(path, int(path.size()) - 1, &max);
    } else {
        storeUpward(path, int(path.size()) - 1, nullptr);
    }
    // Unlinking can leave an inner root with one child.
    collapseRoot();
}

bool MdxTag::matchesEntry(const MdxPath &path, QByteArrayView key, std::uint32_t recno, bool nearly) const
{
    // The caller must have settled the path so the index is valid.
    const MdxPathStep &leaf = path.back();
    if (leaf.node.numbers[size_t(leaf.index)] != recno)
        return false;
    const char *stored = leaf.node.key(leaf.index, geometry_.keyLength);
    if (!nearly)
        return std::memcmp(stored, key.data(), size_t(geometry_.keyLength)) == 0;
    // Another program's float formatting may differ in the last digit.
    const double a = mdxkey::numericValue(stored);
    const double b = mdxkey::numericValue(key.data());
    // Relative tolerance: a = 1, b = 1 + 1e-14 differ by 1e-14, within 1e-13, so they match.
    return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
}

bool MdxTag::removeByScan(QByteArrayView key, std::uint32_t recno)
{
    // Entries of trees sorted by another program's rules, where the search
    // may miss, and numeric keys another program rounded differently: first
    // next to where the entry belongs, then everywhere.
    const bool numeric = keyType() == MdxKeyType::Numeric;
    if (numeric) {
        MdxPath around = lowerBound(key, recno);
        std::uint32_t budget = file_.blockLimit();
        if (settle(around, budget)) {
            // Backs up at most two entries; the loop body is empty because step does the work.
            for (int back = 0; back < 2 && step(around, false, budget); ++back) {
            }
            // Checks up to five entries around the expected place.
            for (int i = 0; i < 5; ++i) {
                if (matchesEntry(around, key, recno, true)) {
                    eraseAt(around);
                    return true;
                }
                if (!step(around, true, budget))
                    break;
            }
        }
    }
    // A full scan with exact bytes, then for numeric keys one more with tolerance; each scan gets
    // a fresh budget.
    for (const bool nearly : {false, true}) {
        if (nearly && !numeric)
            break;
        std::uint32_t budget = file_.blockLimit();
        MdxPath path = edge(false);
        // No entries at all, so nothing to remove.
        if (!settle(path, budget))
            return false;
        do {
            if (matchesEntry(path, key, recno, nearly)) {
                eraseAt(path);
                return true;
            }
        } while (step(path, true, budget));
    }
    return false;
}

bool MdxTag::remove(QByteArrayView key, std::uint32_t recno)
{
    file_.requireWritable();
    requireKey(key);
    MdxPath path = lowerBound(key, recno);
    std::uint32_t budget = file_.blockLimit();
    // The fast search failed at the expected place, so scanning takes over.
    if (!settle(path, budget) || !matchesEntry(path, key, recno, false))
        return removeByScan(key, recno);
    eraseAt(path);
    return true;
}

void MdxTag::update(QByteArrayView oldKey, QByteArrayView newKey, std::uint32_t recno)
{
    requireKey(oldKey);
    requireKey(newKey);
    // Equal bytes leave the entry where it is.
    if (std::memcmp(oldKey.data(), newKey.data(), size_t(oldKey.size())) == 0)
        return;
    // insert runs whatever remove returned.
    remove(oldKey, recno);
    insert(newKey, recno);
}

} // namespace tables
