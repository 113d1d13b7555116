/*
 * Looks up a point's code field in the code table and splits it into a code, an optional string
 * number and markers. readCodeField tries the widest reading first: the whole field, then its
 * first word, then that word without its closing digits. CodeFieldReader keeps such readings by
 * field text. A reading's code points into the table, so the table must outlive the readings and
 * gain no codes meanwhile.
 */
#include "codes/code_field.h"

#include "points/point_fields.h"

#include <cctype>

namespace korvala {
namespace {

template <typename Visit> void forEachBlankWord(std::string_view text, Visit visit)
{
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !isBlank(text[at]))
            ++at;
        if (at != start)
            visit(text.substr(start, at - start));
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

CodeReading readCodeField(std::string_view field, const CodeTable& table)
{
    CodeReading reading;
    const std::string whole = codeKey(field);
    if (whole.empty())
        return reading;
    // A code may itself hold blanks, so the whole field is tried before it is split into words.
    if ((reading.code = table.codeOf(whole)))
        return reading;

    bool first = true;
    forEachBlankWord(field, [&](std::string_view word) {
        if (first) {
            first = false;
            const std::string key = codeKey(word);
            if ((reading.code = table.codeOf(key)))
                return;
            // A code and its string number: the run of digits that ends the
            // word, whole (EP12 is EP and 12, never EP1 and 2).
            std::size_t base = key.size();
            while (base > 0 && isDigit(key[base - 1]))
                --base;
            if (base != 0 && base != key.size()) {
                if ((reading.code = table.codeOf(std::string_view(key).substr(0, base)))) {
                    std::size_t zeros = base;
                    // Stops at the last digit, so that zeros alone still leave one: ep012 gives
                    // 12, ep00 gives 0.
                    while (zeros + 1 < key.size() && key[zeros] == '0')
                        ++zeros;
                    reading.string = key.substr(zeros);
                    return;
                }
            }
            reading.unknown = std::string(word);
            return;
        }
        if (!reading.code)
            return;
        const std::optional<LineMarker> marker = table.marker(codeKey(word));
        if (marker && reading.code->line != CodeLine::Point)
            reading.markers.push_back(*marker);
        else
            reading.ignored.emplace_back(word);
    });
    return reading;
}

const CodeReading& CodeFieldReader::read(std::string_view field)
{
    if (const auto found = kept_.find(std::string(field)); found != kept_.end())
        return found->second;
    // A full map drops nothing; a new field is then read into last_, which the next such field
    // overwrites.
    if (kept_.size() >= KeptFields) {
        last_ = readCodeField(field, table_);
        return last_;
    }
    return kept_.emplace(std::string(field), readCodeField(field, table_)).first->second;
}

}  // namespace korvala
