#pragma once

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
    // Names in the order of their first point; `windows1251` names are
    // given as UTF-8.
    std::vector<DuplicateName> duplicates(bool windows1251 = false) const;

private:
    struct Entry {
        std::uint64_t hash;
        std::string_view name;
        std::size_t line;
    };
    std::vector<Entry> names_;
};

}  // namespace korvala
