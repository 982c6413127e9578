/*
 * Tests one record's raw text against readings of folded words. A reading matches when every one
 * of its words begins a word of the text, and any matching reading is enough. The constructor
 * collects each raw byte that folds to some word's first byte. matches marks where such bytes
 * stand in a bitmap, sixteen bytes at a time with SSE2, then tries words only at the marked
 * places. Texts longer than kMarked skip the bitmap and use folding_.beginsWord.
 */
#include "NameScan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace grid {

NameScan::NameScan(const WordFolding &folding, std::vector<std::vector<std::string>> readings)
    : folding_(folding), readings_(std::move(readings))
{
    // unfolded gives every raw byte folding to that first byte. isFirst_ keeps firsts_ free of
    // repeats.
    for (const std::vector<std::string> &reading : readings_)
        for (const std::string &word : reading)
            if (!word.empty())
                for (const char first : folding_.unfolded(std::uint8_t(word[0])))
                    if (!isFirst_[std::uint8_t(first)]) {
                        isFirst_[std::uint8_t(first)] = true;
                        firsts_ += first;
                    }
}

bool NameScan::beginsWordAt(const char *text, std::size_t size, std::size_t at, const std::string &word) const
{
    // at is always below size here, so size - at cannot wrap. A word longer than the rest of the
    // text fails at once.
    if (word.size() > size - at || folding_.fold(std::uint8_t(text[at])) != std::uint8_t(word[0]))
        return false;
    // The byte before must not be a word byte, so a match inside a word does not count.
    if (at > 0 && folding_.isWordByte(std::uint8_t(text[at - 1])))
        return false;
    for (std::size_t i = 1; i < word.size(); ++i)
        if (folding_.fold(std::uint8_t(text[at + i])) != std::uint8_t(word[i]))
            return false;
    return true;
}

bool NameScan::matches(const char *text, std::size_t size) const
{
    if (readings_.empty())
        return false;
    // The bitmap holds only kMarked positions.
    if (size > kMarked) {
        return std::any_of(readings_.begin(), readings_.end(), [&](const std::vector<std::string> &reading) {
            return std::all_of(reading.begin(), reading.end(),
                               [&](const std::string &word) { return folding_.beginsWord(text, size, word); });
        });
    }
    // Where a word could begin, a bit a position.
    std::array<std::uint64_t, kMarked / 64> marks{};
    std::size_t at = 0;
#if defined(__SSE2__)
    // With more than 16 distinct first bytes the vector pass is skipped, and the loop below checks
    // every byte.
    if (firsts_.size() <= 16) {
        __m128i wanted[16];
        for (std::size_t i = 0; i < firsts_.size(); ++i)
            wanted[i] = _mm_set1_epi8(firsts_[i]);
        for (; at + 16 <= size; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
            __m128i hit = _mm_setzero_si128();
            for (std::size_t i = 0; i < firsts_.size(); ++i)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, wanted[i]));
            // movemask gives one bit per byte. at is a multiple of 16, so the shift is 0, 16, 32
            // or 48 and never crosses into the next word.
            marks[at / 64] |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(hit))) << (at % 64);
        }
    }
#endif
    // Checks the bytes the vector pass left over, or the whole text when it did not run.
    for (; at < size; ++at)
        if (isFirst_[std::uint8_t(text[at])])
            marks[at / 64] |= std::uint64_t(1) << (at % 64);
    if (std::all_of(marks.begin(), marks.end(), [](std::uint64_t m) { return m == 0; }))
        return false;
    const auto begins = [&](const std::string &word) {
        for (std::size_t part = 0; part < marks.size(); ++part)
            for (std::uint64_t m = marks[part]; m != 0; m &= m - 1)
                if (beginsWordAt(text, size, part * 64 + std::size_t(std::countr_zero(m)), word))
                    return true;
        return false;
    };
    return std::any_of(readings_.begin(), readings_.end(), [&](const std::vector<std::string> &reading) {
        return std::all_of(reading.begin(), reading.end(), begins);
    });
}

} // namespace grid
