#include "points/point_fields.h"

#include "points/reverse_words.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/short_text.h"

#include <algorithm>
#include <cmath>

namespace korvala {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of a digit group separator at `at`: a blank, U+00A0 or U+202F
// in UTF-8; 0 for anything else.
std::size_t groupSeparatorLength(std::string_view text, std::size_t at)
{
    if (text[at] == ' ')
        return 1;
    if (text.substr(at, 2) == "\xC2\xA0")
        return 2;
    if (text.substr(at, 3) == "\xE2\x80\xAF")
        return 3;
    return 0;
}

// A minus sign at `at`: the hyphen-minus, or the signs spreadsheets and word
// processors put there, U+2212 MINUS SIGN, U+2013 EN DASH (autocorrect's
// dash) and U+2012 FIGURE DASH; its length in UTF-8, or 0.
std::size_t minusLength(std::string_view text, std::size_t at)
{
    if (text[at] == '-')
        return 1;
    const std::string_view three = text.substr(at, 3);
    return three == "\xE2\x88\x92" || three == "\xE2\x80\x93" || three == "\xE2\x80\x92" ? 3 : 0;
}

// A double-quoted field from `at` (its opening quote) on; `at` ends past
// the closing quote or at the end of the line.
void appendQuoted(std::string_view line, std::size_t& at, std::string& field)
{
    ++at;
    while (at < line.size()) {
        if (line[at] != '"') {
            field += line[at++];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
        } else {
            ++at;
            return;
        }
    }
}

std::vector<std::string> splitOnByte(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && line[at] != separator && isBlank(line[at]))
            ++at;
        std::string field;
        // Blanks inside quotes are kept, those after the field are not.
        std::size_t kept = 0;
        if (at < line.size() && line[at] == '"') {
            appendQuoted(line, at, field);
            kept = field.size();
        }
        while (at < line.size() && line[at] != separator)
            field += line[at++];
        while (field.size() > kept && isBlank(field.back()))
            field.pop_back();
        fields.push_back(std::move(field));
        if (at == line.size())
            return fields;
        ++at;  // the separator
    }
}

}  // namespace

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> splitFields(std::string_view line, FieldSeparator separator)
{
    // Words as the program has always read them, so a file of its old
    // shape gives the same names either way.
    if (separator == FieldSeparator::Whitespace)
        return SplitWords(line);
    return splitOnByte(line, separatorByte(separator));
}

const std::vector<std::string_view>& FieldSplitter::split(std::string_view line, FieldSeparator separator)
{
    fields_.clear();
    if (line.find('"') != std::string_view::npos) {
        owned_ = splitFields(line, separator);
        fields_.assign(owned_.begin(), owned_.end());
    } else if (separator == FieldSeparator::Whitespace) {
        forEachWord(line, [&](std::string_view word) { fields_.push_back(word); });
    } else {
        const char byte = separatorByte(separator);
        std::size_t at = 0;
        for (;;) {
            const std::size_t next = line.find(byte, at);
            fields_.push_back(trimmedBlanks(line.substr(at, next == std::string_view::npos ? line.npos : next - at)));
            if (next == std::string_view::npos)
                break;
            at = next + 1;
        }
    }
    return fields_;
}

bool readCoordinate(std::string_view text, DecimalMark mark, bool grouping, double& value)
{
    text = trimmedBlanks(text);
    const char decimal = mark == DecimalMark::Point ? '.' : ',';
    const char otherMark = mark == DecimalMark::Point ? ',' : '.';
    // The number as the parser reads it: no group separators, a point.
    char buffer[MaxShortText];
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length < sizeof buffer)
            buffer[length] = c;
        ++length;
    };
    std::size_t at = 0;
    if (at < text.size() && text[at] == '+')
        put(text[at++]);
    else if (const std::size_t minus = at < text.size() ? minusLength(text, at) : 0)
        put('-'), at += minus;
    std::size_t digits = 0;
    std::size_t groupDigits = 0;
    std::size_t groups = 0;
    // Blanks of any kind group alike; the other mark groups on its own.
    enum class Gap { None, Blank, OtherMark } gapKind = Gap::None;
    while (at < text.size()) {
        if (isDigit(text[at])) {
            put(text[at++]);
            ++digits;
            ++groupDigits;
            continue;
        }
        std::size_t gap = 0;
        Gap kind = Gap::None;
        if (groupDigits != 0 && text[at] == otherMark) {
            gap = 1;
            kind = Gap::OtherMark;
        } else if (grouping && groupDigits != 0) {
            gap = groupSeparatorLength(text, at);
            kind = Gap::Blank;
        }
        if (gap == 0)
            break;
        // The first group has one to three digits, every later one three.
        if (groupDigits > 3 || (groups != 0 && groupDigits != 3) || (groups != 0 && kind != gapKind))
            return false;
        gapKind = kind;
        ++groups;
        groupDigits = 0;
        at += gap;
        if (at == text.size() || !isDigit(text[at]))
            return false;
    }
    if (groups != 0 && groupDigits != 3)
        return false;
    const bool decimalFollows = at < text.size() && text[at] == decimal;
    // "412.345" with decimal commas is no number: the other mark groups
    // only where a decimal mark follows or it groups twice.
    if (gapKind == Gap::OtherMark && groups < 2 && !decimalFollows)
        return false;
    if (decimalFollows) {
        put('.');
        for (++at; at < text.size() && isDigit(text[at]); ++at, ++digits)
            put(text[at]);
    }
    // An exponent, as exports of large or small numbers have it.
    if (at < text.size() && digits != 0 && (text[at] == 'e' || text[at] == 'E')) {
        put(text[at++]);
        if (at < text.size() && text[at] == '+')
            put(text[at++]);
        else if (const std::size_t minus = at < text.size() ? minusLength(text, at) : 0)
            put('-'), at += minus;
        const std::size_t exponentStart = at;
        for (; at < text.size() && isDigit(text[at]); ++at)
            put(text[at]);
        if (at == exponentStart)
            return false;
    }
    return at == text.size() && digits != 0 && length <= sizeof buffer && tryParseNumber({buffer, length}, value)
           && std::isfinite(value);
}

std::vector<bool> numericFields(const std::vector<std::string_view>& fields, DecimalMark mark, FieldSeparator separator)
{
    std::vector<bool> numeric(fields.size());
    double ignored;
    for (std::size_t i = 0; i < fields.size(); ++i)
        numeric[i] = readCoordinate(fields[i], mark, allowsGrouping(separator), ignored);
    return numeric;
}

char decimalMarkOf(std::string_view text)
{
    text = trimmedBlanks(text);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    else if (!text.empty())
        text.remove_prefix(minusLength(text, 0));
    const std::size_t mark = text.find_first_of(".,");
    if (mark == std::string_view::npos || mark == 0 || mark + 1 == text.size()
        || text.find_first_of(".,", mark + 1) != std::string_view::npos)
        return 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != mark && !isDigit(text[i]))
            return 0;
    return text[mark];
}

bool hasControlBytes(std::string_view line)
{
    line = stripSeparators(line);
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 && byte != '\t';
    });
}

namespace {

// Whether a line ends inside a quoted field: a field that starts with a
// quote whose closing quote is not on the line. `open` says the line
// starts inside one.
bool endsInQuotes(std::string_view line, char separator, bool open)
{
    std::size_t at = 0;
    for (;;) {
        if (!open) {
            while (at < line.size() && line[at] != separator && isBlank(line[at]))
                ++at;
            if (at == line.size() || line[at] != '"') {
                at = line.find(separator, at);
                if (at == std::string_view::npos)
                    return false;
                ++at;
                continue;
            }
            ++at;
        }
        // Inside quotes: "" is a quote, a lone one closes.
        for (;;) {
            const std::size_t quote = line.find('"', at);
            if (quote == std::string_view::npos)
                return true;
            if (quote + 1 < line.size() && line[quote + 1] == '"') {
                at = quote + 2;
                continue;
            }
            at = quote + 1;
            break;
        }
        open = false;
        at = line.find(separator, at);
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
}

}  // namespace

bool hasStrayQuote(std::string_view line, FieldSeparator separator)
{
    if (separator == FieldSeparator::Whitespace || line.find('"') == std::string_view::npos)
        return false;
    const char byte = separatorByte(separator);
    std::size_t at = 0;
    while (at <= line.size()) {
        while (at < line.size() && line[at] != byte && isBlank(line[at]))
            ++at;
        if (at < line.size() && line[at] == '"') {
            // A quoted field: "" is a quote, a lone one closes it.
            for (++at; at < line.size(); ++at) {
                if (line[at] != '"')
                    continue;
                if (at + 1 < line.size() && line[at + 1] == '"')
                    ++at;
                else
                    break;
            }
            at = std::min(at + 1, line.size());
        }
        const std::size_t end = std::min(line.find(byte, at), line.size());
        if (line.substr(at, end - at).find('"') != std::string_view::npos)
            return true;
        at = end + 1;
    }
    return false;
}

std::optional<JoinedRecords> joinQuotedRecords(std::span<const std::string_view> lines, FieldSeparator separator)
{
    if (separator == FieldSeparator::Whitespace)
        return std::nullopt;
    const char byte = separatorByte(separator);
    std::optional<JoinedRecords> joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find('"') == std::string_view::npos || !endsInQuotes(lines[i], byte, false))
            continue;
        // The line where the quote closes, if it does soon enough.
        std::size_t end = i + 1;
        while (end < lines.size() && end < i + MaxRecordLines && endsInQuotes(lines[end], byte, true))
            ++end;
        if (end >= lines.size() || end >= i + MaxRecordLines)
            continue;
        if (!joined) {
            joined.emplace();
            joined->lines.assign(lines.begin(), lines.end());
        }
        std::string& text = joined->texts.emplace_back(lines[i]);
        for (std::size_t k = i + 1; k <= end; ++k) {
            text.append(" ").append(lines[k]);
            joined->lines[k] = {};
            joined->continued.push_back(k);
        }
        joined->lines[i] = text;
        i = end;
    }
    return joined;
}

bool isSeparatorLine(std::string_view line)
{
    if (line.size() < 4 || line[3] != '=')
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if ((line[i] | 0x20) != "sep"[i])
            return false;
    return true;
}

LineKind kindOfLine(std::string_view line, FieldSeparator separator)
{
    const std::string_view text = stripSeparators(line);
    if (text.empty())
        return LineKind::Blank;
    if (text[0] == '#' || text.starts_with("//") || (text[0] == ';' && separator != FieldSeparator::Semicolon))
        return LineKind::Comment;
    if (separator != FieldSeparator::Whitespace) {
        const char byte = separatorByte(separator);
        if (std::all_of(text.begin(), text.end(), [&](char c) { return c == byte || isBlank(c); }))
            return LineKind::Blank;
    }
    return LineKind::Content;
}

}  // namespace korvala
