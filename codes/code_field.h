#pragma once

#include "codes/code_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvala {

// What a point's code field says by a code table.
struct CodeReading {
    // The table's code; null where the field is empty or its code unknown.
    const CodeRow* code = nullptr;
    // The first word of a field whose code the table does not know, as
    // typed; empty otherwise.
    std::string unknown;
    // The string number that keeps lines of one code apart (EP1, EP01: "1"),
    // without leading zeros ("0" for zeros); none for the code alone.
    std::optional<std::string> string;
    std::vector<LineMarker> markers;
    // Words after the code that steer nothing: no marker, or a marker after
    // a code that draws no line. UTF-8, as typed.
    std::vector<std::string> ignored;
};

// The whole field, blank runs as one, where it is a code of the table;
// otherwise its first word as a code (exactly, or a code and the digits
// that end the word) and the later words as markers.
CodeReading readCodeField(std::string_view field, const CodeTable& table);

// readCodeField for a file's points, whose fields mostly repeat: the
// readings of the first few thousand distinct fields are kept.
class CodeFieldReader {
public:
    explicit CodeFieldReader(const CodeTable& table) : table_(table) {}

    // Valid until the next call.
    const CodeReading& read(std::string_view field);

private:
    static constexpr std::size_t KeptFields = 4096;

    const CodeTable& table_;
    std::unordered_map<std::string, CodeReading> kept_;
    CodeReading last_;
};

}  // namespace korvala
