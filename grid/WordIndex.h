#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codepages {
class CodePage;
}

namespace grid {

// Lower case, "ё" as "е".
QString normalizedText(const QString &text);
// The same keys read on the other layout (ЙЦУКЕН and QWERTY), lower case.
QString otherLayoutText(const QString &text);

// Words as bytes of a single-byte code page, folded to one case with "ё" as
// "е": how stored text and typed text are compared without decoding either.
class WordFolding {
public:
    explicit WordFolding(const codepages::CodePage &codePage);

    std::uint8_t fold(std::uint8_t byte) const { return fold_[byte]; }
    bool isWordByte(std::uint8_t byte) const { return word_[byte]; }
    // The bytes that fold to `folded` (its cases, "ё" for "е").
    const std::string &unfolded(std::uint8_t folded) const { return unfold_[folded]; }

    // Calls use(start, length) for every word of the stored bytes, in order.
    template <typename Use> void forEachWord(const char *text, std::size_t size, Use &&use) const
    {
        std::size_t start = 0;
        while (start < size) {
            while (start < size && !word_[std::uint8_t(text[start])])
                ++start;
            std::size_t end = start;
            while (end < size && word_[std::uint8_t(text[end])])
                ++end;
            if (end > start)
                use(start, end - start);
            start = end;
        }
    }

    // What the user typed as folded words in this code page, read as typed
    // and on the other keyboard layout; a reading with a character the code
    // page cannot hold is left out (it matches nothing here).
    std::vector<std::vector<std::string>> typedReadings(const QString &typed) const;

    // Whether `folded` (a folded word) begins a word of the stored bytes.
    bool beginsWord(const char *text, std::size_t size, std::string_view folded) const;

private:
    const codepages::CodePage &codePage_;
    std::array<std::uint8_t, 256> fold_{};
    std::array<bool, 256> word_{};
    std::array<std::string, 256> unfold_;
};

// Folded words with the ids (record numbers) of the texts they come from,
// sorted once, so that the ids of the words beginning with a prefix are one
// binary search away.
class WordIndex {
public:
    void add(std::string_view folded, std::uint32_t id);
    // Every word of the stored bytes, folded.
    void addText(const WordFolding &folding, const char *text, std::size_t size, std::uint32_t id);
    // Sorts what was added; find needs it.
    void seal();

    // Ids in ascending order whose text holds every word of one reading at
    // the beginning of some word, for any of the readings.
    std::vector<std::uint32_t> find(const std::vector<std::vector<std::string>> &readings) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t head; // the first 8 bytes, big-endian: orders like the bytes
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t id;
    };
    static std::uint64_t headOf(std::string_view word);
    std::string_view wordOf(const Entry &entry) const { return {chars_.data() + entry.offset, entry.length}; }
    std::vector<std::uint32_t> findPrefix(std::string_view prefix) const;
    std::vector<std::uint32_t> findReading(const std::vector<std::string> &words) const;

    std::string chars_;
    std::vector<Entry> entries_;
    std::uint32_t maxId_ = 0;
};

} // namespace grid
