/*
 * Gathers point names with their lines and reports those that came more than once, each with all
 * its lines. Hashes narrow the names down, but the names themselves decide, byte for byte, so "A1"
 * and "a1" are different. The search leaves the gathered names as they are, and only the reported
 * ones are turned into UTF-8.
 */
#include "points/name_census.h"

#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {

namespace {

// FNV-1a: names are short, and most differ early.
std::uint64_t hashOf(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    // Without the cast, a byte from 0x80 up would be negative where char is signed and flip the
    // high bits of the hash too.
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

}  // namespace

void NameCensus::add(std::string_view name, std::size_t line)
{
    // An unnamed point is no name to repeat.
    if (!name.empty())
        names_.push_back({hashOf(name), name, line});
}

std::vector<DuplicateName> NameCensus::duplicates(const TextCode& text) const
{
    // Most names are unique: only the hashes are sorted to find those that
    // come twice, and only the names of these are taken further.
    std::vector<std::uint64_t> hashes(names_.size());
    std::transform(names_.begin(), names_.end(), hashes.begin(), [](const Entry& entry) { return entry.hash; });
    std::sort(hashes.begin(), hashes.end());
    // Ascending and without repeats, as the binary search below needs; a hash that comes three
    // times is entered once.
    std::vector<std::uint64_t> repeated;
    for (std::size_t i = 1; i < hashes.size(); ++i)
        if (hashes[i] == hashes[i - 1] && (repeated.empty() || repeated.back() != hashes[i]))
            repeated.push_back(hashes[i]);
    hashes = {};
    std::vector<Entry> sorted;
    if (!repeated.empty()) {
        for (const Entry& entry : names_)
            if (std::binary_search(repeated.begin(), repeated.end(), entry.hash))
                sorted.push_back(entry);
    }
    // Different names that share a hash form separate runs, and a run of one is dropped below. The
    // line as last key puts each run's lines in ascending order.
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        if (a.name != b.name)
            return a.name < b.name;
        return a.line < b.line;
    });
    std::vector<DuplicateName> found;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j].hash == sorted[i].hash && sorted[j].name == sorted[i].name)
            ++j;
        if (j - i > 1) {
            const std::string_view name = sorted[i].name;
            DuplicateName duplicate{textToUtf8(name, text), {}};
            for (std::size_t k = i; k < j; ++k)
                duplicate.lines.push_back(sorted[k].line);
            found.push_back(std::move(duplicate));
        }
        i = j;
    }
    // The front is a name's first line, and no list is empty, as each run kept has at least two
    // entries.
    std::sort(found.begin(), found.end(),
              [](const DuplicateName& a, const DuplicateName& b) { return a.lines.front() < b.lines.front(); });
    return found;
}

}  // namespace korvala
