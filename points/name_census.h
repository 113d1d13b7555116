#pragma once

#include "textio/text_judgement.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// Names more than one point of a file has.

struct DuplicateName {
    std::string name;
    std::vector<std::size_t> lines;  // 0-based
};

// Names more than one point has, each with the lines of its points. Names
// are kept as views: their text must outlive the census.
class NameCensus {
public:
    void reserve(std::size_t points) { names_.reserve(points); }
    void add(std::string_view name, std::size_t line);
    // Names in the order of their first point, as UTF-8 from `text`.
    std::vector<DuplicateName> duplicates(const TextCode& text = {}) const;

private:
    struct Entry {
        std::uint64_t hash;
        std::string_view name;
        std::size_t line;
    };
    std::vector<Entry> names_;
};

}  // namespace korvala
