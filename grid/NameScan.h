#pragma once

#include "WordIndex.h"

#include <array>
#include <string>
#include <vector>

namespace grid {

// The typed readings made ready for a scan of many stored names: the bytes
// their words can begin with are looked for 16 at a time, and only those
// that begin a word are compared further. Matches as WordFolding::beginsWord
// over every word of a reading, for any of the readings.
class NameScan {
public:
    NameScan(const WordFolding &folding, std::vector<std::vector<std::string>> readings);

    bool matches(const char *text, std::size_t size) const;

private:
    // The longest text the fast path marks position by position.
    static constexpr std::size_t kMarked = 256;

    bool beginsWordAt(const char *text, std::size_t size, std::size_t at, const std::string &word) const;

    const WordFolding &folding_;
    std::vector<std::vector<std::string>> readings_;
    std::string firsts_; // every byte a word of the readings can begin with
    std::array<bool, 256> isFirst_{};
};

} // namespace grid
