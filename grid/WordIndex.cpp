/*
 * Matches typed search text against stored single-byte names by whole-word prefixes. WordFolding
 * maps each code-page byte to a folded byte (lower case, with ё read as е) and maps each folded
 * byte back to every byte that folds to it. typedReadings turns typed text into up to two folded
 * word lists: one as typed and one as if typed on the other keyboard layout. WordIndex stores
 * folded words with their ids, is sorted by seal, and answers each reading with the ids whose
 * words begin with every typed word, uniting the results across readings.
 */
#include "WordIndex.h"

#include "codepages/CodePage.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace grid {

namespace {

// The Russian keyboard over the Latin one, key by key.
constexpr char16_t kLatin[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
constexpr char16_t kCyrillic[] = u"йцукенгшщзхъфывапролджэячсмитьбюё";

// Built once on first use. Each key maps to the character at the same index in the other string,
// in both directions, so conversion works from either layout.
const QHash<QChar, QChar> &layoutMap()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        for (std::size_t i = 0; kLatin[i]; ++i) {
            m.insert(QChar(kLatin[i]), QChar(kCyrillic[i]));
            m.insert(QChar(kCyrillic[i]), QChar(kLatin[i]));
        }
        return m;
    }();
    return map;
}

// Splits on every character that is not a letter or digit. Runs of separators yield no empty
// words, so "a, b" gives a and b.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

} // namespace

// Folds case and reads ё as е so either spelling matches; WordFolding folds bytes by this same
// rule.
QString normalizedText(const QString &text)
{
    QString lower = text.toLower();
    lower.replace(u'ё', u'е');
    return lower;
}

QString otherLayoutText(const QString &text)
{
    // Lowered first because the map holds lower-case keys only; characters with no key stay as
    // they are.
    QString converted = text.toLower();
    const QHash<QChar, QChar> &map = layoutMap();
    for (QChar &c : converted)
        c = map.value(c, c);
    return converted;
}

WordFolding::WordFolding(const codepages::CodePage &codePage) : codePage_(codePage)
{
    // word_ marks bytes that decode to a letter or digit. fold_ starts as the identity and is
    // replaced only for those bytes.
    for (int b = 0; b < 256; ++b) {
        const QChar c(codePage.toUnicode(std::uint8_t(b)));
        word_[std::size_t(b)] = c.isLetterOrNumber();
        fold_[std::size_t(b)] = std::uint8_t(b);
        if (!word_[std::size_t(b)])
            continue;
        const QString folded = normalizedText(QString(c));
        const QByteArray bytes = codePage.encode(folded);
        // A lower case the code page cannot hold keeps the byte as it is.
        if (bytes.size() == 1 && codePage.toUnicode(std::uint8_t(bytes[0])) == folded.at(0).unicode())
            fold_[std::size_t(b)] = std::uint8_t(bytes[0]);
    }
    // unfold_ inverts fold_, listing for each folded byte every raw byte that folds to it.
    // beginsWord uses it to search for each raw spelling of a word's first letter.
    for (int b = 0; b < 256; ++b)
        unfold_[fold_[std::size_t(b)]].push_back(char(b));
}

std::vector<std::vector<std::string>> WordFolding::typedReadings(const QString &typed) const
{
    std::vector<std::vector<std::string>> readings;
    // If no words are typed there are no readings, even where the other layout would give some.
    const QStringList asTyped = wordsOf(normalizedText(typed));
    if (asTyped.isEmpty())
        return readings;
    // Builds two readings: as typed, and with the keys read on the other layout. A reading is kept
    // only if every character encodes to a word byte that decodes back to itself. A digit-only
    // entry such as 123 reads the same both ways and is kept once.
    for (const QStringList &words : {asTyped, wordsOf(normalizedText(otherLayoutText(typed)))}) {
        std::vector<std::string> reading;
        // An empty word list from the other layout gives no reading.
        bool held = !words.isEmpty();
        for (const QString &word : words) {
            const QByteArray bytes = codePage_.encode(word);
            std::string folded(std::size_t(bytes.size()), '\0');
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const auto b = std::uint8_t(bytes[i]);
                // '?' stands for a character the code page lacks.
                if (!word_[b] || codePage_.toUnicode(b) != word.at(i).unicode()) {
                    held = false;
                    break;
                }
                folded[std::size_t(i)] = char(fold_[b]);
            }
            if (!held)
                break;
            reading.push_back(std::move(folded));
        }
        if (held && std::find(readings.begin(), readings.end(), reading) == readings.end())
            readings.push_back(std::move(reading));
    }
    return readings;
}

bool WordFolding::beginsWord(const char *text, std::size_t size, std::string_view folded) const
{
    if (folded.empty() || folded.size() > size)
        return false;
    // A word that fits can begin only before `end`.
    const char *end = text + (size - folded.size()) + 1;
    for (const char first : unfolded(std::uint8_t(folded[0]))) {
        for (const char *from = text; from < end;) {
            // memchr finds each raw candidate for the first byte, and a hit preceded by a word
            // byte lies inside a word and is skipped. For example, with size 10 and a 3-byte word,
            // end is text+8, so hits at positions 0..7 leave room for the other two bytes.
            const void *hit = std::memchr(from, first, std::size_t(end - from));
            if (!hit)
                break;
            const char *at = static_cast<const char *>(hit);
            from = at + 1;
            if (at != text && word_[std::uint8_t(at[-1])])
                continue;
            std::size_t i = 1;
            // The remaining bytes are compared after folding the text, so case and ё/е differences
            // still match.
            while (i < folded.size() && fold_[std::uint8_t(at[i])] == std::uint8_t(folded[i]))
                ++i;
            if (i == folded.size())
                return true;
        }
    }
    return false;
}

// Packs the first eight bytes big-endian, padded with zero. Comparing heads as integers then
// orders words like comparing their first eight bytes unsigned, so "ab" sorts before "abc".
std::uint64_t WordIndex::headOf(std::string_view word)
{
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < word.size() ? std::uint8_t(word[i]) : 0u);
    return head;
}

// Entries store offsets into chars_ rather than pointers, so chars_ may grow and move. seal must
// run after the last add and before findPrefix.
void WordIndex::add(std::string_view folded, std::uint32_t id)
{
    entries_.push_back({headOf(folded), std::uint32_t(chars_.size()), std::uint32_t(folded.size()), id});
    maxId_ = std::max(maxId_, id);
    chars_.append(folded);
}

void WordIndex::addText(const WordFolding &folding, const char *text, std::size_t size, std::uint32_t id)
{
    // Each word is folded byte by byte into chars_. The view over chars_ is used only before the
    // next append can move it.
    folding.forEachWord(text, size, [&](std::size_t start, std::size_t length) {
        const std::size_t offset = chars_.size();
        for (std::size_t i = 0; i < length; ++i)
            chars_.push_back(char(folding.fold(std::uint8_t(text[start + i]))));
        const std::string_view word(chars_.data() + offset, length);
        entries_.push_back({headOf(word), std::uint32_t(offset), std::uint32_t(length), id});
    });
    maxId_ = std::max(maxId_, id);
}

void WordIndex::seal()
{
    // Equal heads are told apart by full text only when a word is longer than eight bytes;
    // remaining ties fall to id, keeping entries of one word in id order.
    std::sort(entries_.begin(), entries_.end(), [this](const Entry &a, const Entry &b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.length > 8 || b.length > 8) {
            const int c = wordOf(a).compare(wordOf(b));
            if (c != 0)
                return c < 0;
        }
        return a.id < b.id;
    });
}

std::vector<std::uint32_t> WordIndex::findPrefix(std::string_view prefix) const
{
    // Words beginning with the prefix sort from the prefix itself on.
    const std::uint64_t head = headOf(prefix);
    // A lower bound in seal's order: the first entry not below the prefix, by head and then by
    // text. Every word starting with the prefix follows contiguously, and the loop below walks
    // them.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), prefix, [&](const Entry &e, std::string_view p) {
        if (e.head != head)
            return e.head < head;
        return wordOf(e) < p;
    });
    auto end = it;
    while (end != entries_.end() && wordOf(*end).substr(0, prefix.size()) == prefix)
        ++end;
    std::vector<std::uint32_t> ids;
    const auto count = std::size_t(end - it);
    // When matches are many relative to the largest id, a bitmap of maxId_/64+1 words gives
    // ascending unique ids in one pass. For example, with maxId_ 6400, 500 matches exceed 400, so
    // 101 words are marked.
    if (count > maxId_ / 16) {
        // A short prefix of many words: marks in id order instead of a sort.
        std::vector<std::uint64_t> marks(maxId_ / 64 + 1, 0);
        for (; it != end; ++it)
            marks[it->id / 64] |= std::uint64_t(1) << (it->id % 64);
        for (std::size_t w = 0; w < marks.size(); ++w)
            for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
                ids.push_back(std::uint32_t(w * 64 + std::size_t(std::countr_zero(bits))));
        return ids;
    }
    ids.reserve(count);
    for (; it != end; ++it)
        ids.push_back(it->id);
    // A name with several words sharing the prefix appears once per word. Sorting and unique leave
    // each id once, in the ascending order findReading's intersection needs.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<std::uint32_t> WordIndex::findReading(const std::vector<std::string> &words) const
{
    std::vector<std::uint32_t> found;
    bool first = true;
    for (const std::string &prefix : words) {
        // Every typed word must begin some word of the name. The id sets are ascending, so
        // set_intersection applies, and an empty set ends the search.
        std::vector<std::uint32_t> matches = findPrefix(prefix);
        if (first) {
            found = std::move(matches);
            first = false;
        } else {
            std::vector<std::uint32_t> both;
            std::set_intersection(found.begin(), found.end(), matches.begin(), matches.end(), std::back_inserter(both));
            found = std::move(both);
        }
        if (found.empty())
            break;
    }
    return found;
}

std::vector<std::uint32_t> WordIndex::find(const std::vector<std::vector<std::string>> &readings) const
{
    // Collects the ids matched by any reading, merged in ascending order without duplicates.
    std::vector<std::uint32_t> all;
    for (const std::vector<std::string> &reading : readings) {
        const std::vector<std::uint32_t> found = findReading(reading);
        std::vector<std::uint32_t> both;
        std::set_union(all.begin(), all.end(), found.begin(), found.end(), std::back_inserter(both));
        all = std::move(both);
    }
    return all;
}

} // namespace grid
