/*
 * Turns the command line into a CommandLine and, the other way round, a detected format into
 * option words. Both the parser and the usage text walk the static table in consoleOptions(): an
 * entry carries its help, its rules and a `set` function that writes into RunOptions.
 * parseCommandLine looks an argument up by name, applies the rules of its entry in a fixed order
 * and calls `set` last, so a setter can rely on the checks before it. The first error ends the
 * parse and is returned in the result; nothing is printed or thrown here for a wrong option.
 */
#include "console/console_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <optional>

namespace korvala {
namespace {

std::string lowerCaseAscii(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char is needed: std::tolower is undefined for negative values, which a
    // plain char holds for bytes above 127 where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Names and values the table and consoleOptionsFor share.
constexpr char SeparatorOption[] = "--separator";
constexpr char DecimalCommaOption[] = "--decimal-comma";
constexpr char DecimalPointOption[] = "--decimal-point";
constexpr char FirstLineOption[] = "--first-line";
constexpr char FormatOption[] = "--format";
constexpr char GsiValue[] = "gsi";

// Where an option stands in the usage: by what it changes.
enum class Group { Drawing, List, Reading, Run };

// One row of the table. The rows are written with designated initialisers, so their fields must be
// named in the order declared here; a new field needs a default, since rows leave out what they
// don't use. Empty `values` leaves the judgement of a value to `set` alone, and empty `excludes`
// means no conflict.
struct ConsoleOption {
    std::string name{};
    // Empty for a flag, which takes no value.
    std::string valueName{};
    // The only values it takes, where they are a fixed set.
    std::vector<std::string> values{};
    // Its lines in the usage, '\n' between them.
    std::string help{};
    // Follows "--name: 'value' " for a value it does not take.
    std::string refusal{};
    // An option it cannot be given with.
    std::string excludes{};
    // Rows that name no group end up under the reading options in the usage.
    Group group = Group::Reading;
    // Takes a value it allows into the run's options; false refuses the value.
    std::function<bool(RunOptions&, const std::string&)> set{};
};

constexpr char NumberRefusal[] = "is not a number from 0 to 99.99 with at most two decimals";

// "00.98" as a user writes it: "0.98".
std::string_view shortParameterText(std::string_view fieldText)
{
    // The length test keeps a digit before the point: "00.98" has five characters and loses one,
    // while "0.98" has four and stays whole. "12.50" stays too, as it starts with no zero.
    return fieldText.size() > 4 && fieldText[0] == '0' ? fieldText.substr(1) : fieldText;
}

// Builds a row for a numeric parameter of the drawing. The help quotes the default from
// defaultParameterText, so the usage follows a changed default by itself.
ConsoleOption drawingOption(const char* name, const char* valueName, DrawingParameter parameter, const char* help)
{
    // `parameter` is captured by value because the lambda is kept in the table long after this
    // call has returned.
    return {.name = name,
            .valueName = valueName,
            .help = std::string(help) + " (default " + std::string(shortParameterText(defaultParameterText(parameter)))
                    + ")",
            .refusal = NumberRefusal,
            .group = Group::Drawing,
            .set = [parameter](RunOptions& options, const std::string& value) {
                // An empty text means the value was refused; it is returned before the settings
                // are touched, so the field keeps what it held.
                std::string text = parameterFieldText(value);
                if (text.empty())
                    return false;
                // The enumerator's number is the index into the fields, so the order of
                // DrawingParameter and that of the fields must agree.
                options.settings.fields[static_cast<std::size_t>(parameter)] = std::move(text);
                return true;
            }};
}

// The words come from separatorName, and the table offers them as the allowed values. A separator
// missing from this list is refused by the parser even if separatorNamed knows its word.
std::vector<std::string> separatorWords()
{
    std::vector<std::string> words;
    for (const FieldSeparator separator : {FieldSeparator::Whitespace, FieldSeparator::Tab, FieldSeparator::Semicolon,
                                           FieldSeparator::Comma, FieldSeparator::Pipe})
        words.emplace_back(separatorName(separator));
    return words;
}

// The encodings as the option takes them: "utf-8", "windows-1251", ...
std::vector<std::string> encodingWords()
{
    // UTF-8 is put in by hand since the loop covers code pages only; textCodeNamed has the same
    // special case, and the two must accept the same words.
    std::vector<std::string> words{"utf-8"};
    for (const CodePage page : AllCodePages)
        words.push_back(lowerCaseAscii(codePageName(page)));
    return words;
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it for other parts of the
// console.
std::string encodingWord(const TextCode& code)
{
    return lowerCaseAscii(textCodeName(code));
}

namespace {

std::optional<TextCode> textCodeNamed(const std::string& word)
{
    // A default-constructed TextCode stands for UTF-8 here; a code page is given explicitly below.
    if (word == "utf-8")
        return TextCode{};
    // Compares with the same lower-cased names that encodingWords offers, so a word from that list
    // is found again. The comparison is exact: "UTF-8" in capitals is not matched.
    for (const CodePage page : AllCodePages)
        if (word == lowerCaseAscii(codePageName(page)))
            return TextCode{page};
    return std::nullopt;
}

// "a, b, c" or, with `last` " or ", "a, b or c".
std::string listed(const std::vector<std::string>& words, const char* last = ", ")
{
    std::string text;
    // The first word gets nothing before it, which is tested before the last-word case; a list of
    // a single word therefore comes out bare, without " or ".
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return text;
}

// A line number from 1 up, as a 0-based index.
std::optional<std::size_t> lineIndex(const std::string& value)
{
    std::size_t number = 0;
    const char* end = value.data() + value.size();
    // from_chars takes no leading blank or sign for an unsigned number and reports overflow as an
    // error. It stops quietly at the first foreign character, so "12x" is caught only by comparing
    // `at` with the end.
    const auto [at, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc() || at != end || number < 1)
        return std::nullopt;
    // Zero was refused above; without that the unsigned subtraction would wrap to a huge index.
    // Line "2" becomes index 1.
    return number - 1;
}

// The table is built on the first call and never changed, so pointers to its rows stay valid for
// the whole run; the parser keeps and compares such pointers. The order of the rows is the order
// within a usage group and also decides which name comes first in a conflict message.
const std::vector<ConsoleOption>& consoleOptions()
{
    static const std::vector<ConsoleOption> options = [] {
        const std::vector<std::string> separators = separatorWords();
        const std::vector<std::string> encodings = encodingWords();
        return std::vector<ConsoleOption>{
            drawingOption("--name-height", "H", DrawingParameter::NameHeight, "height of the point name texts"),
            drawingOption("--elevation-height", "H", DrawingParameter::ElevationHeight,
                          "height of the elevation texts"),
            drawingOption("--marker-radius", "R", DrawingParameter::MarkerRadius, "radius of the point marker circle"),
            {.name = "--3d",
             .help = "the points' markers and texts at z = their elevation\n"
                     "(default: a flat drawing, z = 0)",
             .group = Group::Drawing,
             .set =
                 [](RunOptions& options, const std::string&) {
                     // Flags ignore their value argument, which the parser passes as an empty
                     // string, and always return true, so they need no refusal text.
                     options.settings.drawing.elevationAsZ = true;
                     return true;
                 }},
            {.name = "--attributes",
             .help = "name, elevation and code as attributes of each\n"
                     "marker reference instead of loose texts",
             .group = Group::Drawing,
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.settings.drawing.attributes = true;
                     return true;
                 }},
            {.name = "--codes",
             .valueName = "TABLE",
             .help = "a code table: points of its codes on their layers\n"
                     "as their symbols, and joined into their lines",
             .group = Group::Drawing,
             .set =
                 [](RunOptions& options, const std::string& value) {
                     // An empty value is turned away by the parser before it gets here, which is
                     // why this row has no refusal text. Whether the file can be read is not
                     // tested at this point.
                     options.codeTable = value;
                     return !value.empty();
                 }},
            {.name = EncodingOption,
             .valueName = "ENC",
             .values = encodings,
             .help = "the text of a file without byte-order mark:\n" + listed(encodings, " or ")
                     + " (default: as\nits bytes and letters tell)",
             .refusal = "is none of " + listed(encodings),
             .set =
                 [](RunOptions& options, const std::string& value) {
                     // The optional is stored first and then serves as the verdict. A refused
                     // value leaves it empty, which does no harm because the parser returns with
                     // an error right away.
                     options.statement.text = textCodeNamed(value);
                     return options.statement.text.has_value();
                 }},
            {.name = OrderOption,
             .valueName = "ORDER",
             .help = "the columns, a letter each: P name, N northing (X),\n"
                     "E easting (Y), Z elevation, D code, - ignored",
             .refusal = "is no column order: letters P N E Z D and -, each of N, E, Z once",
             .set =
                 [](RunOptions& options, const std::string& value) {
                     options.statement.hints.columns = parseColumnOrder(value);
                     return options.statement.hints.columns.has_value();
                 }},
            {.name = SeparatorOption,
             .valueName = "SEP",
             .values = separators,
             .help = listed(separators, " or "),
             .refusal = "is none of " + listed(separators),
             .set =
                 [](RunOptions& options, const std::string& value) {
                     // Can accept without a test of its own: the parser has already matched the
                     // value against `separators`.
                     options.statement.hints.separator = separatorNamed(value);
                     return true;
                 }},
            {.name = DecimalCommaOption,
             .help = "numbers have a decimal comma",
             .excludes = DecimalPointOption,
             .set =
                 [](RunOptions& options, const std::string&) {
                     // Writes the same field as --decimal-point. Both rows name each other in
                     // `excludes`, because the parser looks only at options given earlier; with
                     // one side missing, one of the two orders would pass.
                     options.statement.hints.decimalMark = DecimalMark::Comma;
                     return true;
                 }},
            {.name = DecimalPointOption,
             .help = "numbers have a decimal point",
             .excludes = DecimalCommaOption,
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.statement.hints.decimalMark = DecimalMark::Point;
                     return true;
                 }},
            {.name = FirstLineIsPointOption,
             .help = "the first line is a point, not a header",
             .excludes = FirstLineOption,
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.statement.hints.firstLineIsPoint = true;
                     return true;
                 }},
            {.name = FirstLineOption,
             .valueName = "N",
             .help = "points from line N on; the lines before it are\n"
                     "the header and a preamble",
             .refusal = "is no line number: a whole number from 1 up",
             .excludes = FirstLineIsPointOption,
             .set =
                 [](RunOptions& options, const std::string& value) {
                     // The user counts lines from 1 while the hint is 0-based; lineIndex converts
                     // and yields nothing for a bad number.
                     options.statement.hints.firstDataLine = lineIndex(value);
                     return options.statement.hints.firstDataLine.has_value();
                 }},
            {.name = FormatOption,
             .valueName = GsiValue,
             .values = {GsiValue},
             .help = "the file is Leica GSI (GSI-8 or GSI-16), as found anyway",
             .refusal = std::string("is no format this program names; ") + GsiValue + " is",
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.statement.hints.gsi = true;
                     return true;
                 }},
            {.name = NameWidthOption,
             .valueName = "N",
             .help = "the list's name field: N characters, 8 to 32 (default 8;\n"
                     "a file of another shape: its longest name, up to 32)",
             .refusal = "is no name width: a whole number from 8 to 32",
             .group = Group::List,
             .set =
                 [](RunOptions& options, const std::string& value) {
                     // A signed int lets from_chars read "-5" as a number, which the lower bound
                     // then refuses. The help and refusal texts spell the bounds out, so a change
                     // to the constants in working_file must be repeated there.
                     int width = 0;
                     const char* end = value.data() + value.size();
                     const auto [at, error] = std::from_chars(value.data(), end, width);
                     if (error != std::errc() || at != end || width < working_file::NameWidth
                         || width > working_file::WidestName)
                         return false;
                     options.settings.nameWidth = width;
                     return true;
                 }},
            {.name = SkipBadLinesOption,
             .help = "leave out lines that are no points (they are listed);\n"
                     "without it a file with bad lines is not converted",
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.statement.skipBadLines = true;
                     return true;
                 }},
            {.name = "--check",
             .help = "only read each file, report what was found and\n"
                     "the options that read it so; nothing is written",
             .group = Group::Run,
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.check = true;
                     return true;
                 }},
            {.name = "--help",
             .help = "show this help and exit",
             .group = Group::Run,
             .set =
                 [](RunOptions& options, const std::string&) {
                     // Setting `show` also ends the parse: parseCommandLine looks at it after each
                     // option.
                     options.show = RunOptions::Show::Help;
                     return true;
                 }},
            {.name = "--version",
             .help = "show the version and exit",
             .group = Group::Run,
             .set =
                 [](RunOptions& options, const std::string&) {
                     options.show = RunOptions::Show::Version;
                     return true;
                 }},
        };
    }();
    return options;
}

// Finds a row by its full name; abbreviations are not recognised. The result is null for an
// unknown name and otherwise points into the static table, so the caller may keep it.
const ConsoleOption* optionNamed(std::string_view name)
{
    const std::vector<ConsoleOption>& options = consoleOptions();
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const ConsoleOption& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

constexpr const char* UsageStart =
    "Usage: korvala-cli [OPTION]... FILE...\n"
    "Turn point files (a header line, then \"PointName X Y Z\" per line) into DXF drawings,\n"
    "as the window does with \"Упорядочить\" and \"Сохранить в *.dxf\": for each FILE a backup\n"
    "FILE.bak, the normalised list saved over FILE, and the drawing FILE.dxf beside it.\n"
    "The working files go into a private folder beside FILE, removed afterwards, so\n"
    "several runs may work in one folder at once.\n";

struct GroupIntro {
    Group group;
    const char* intro;
};
// The sequence here is the sequence of the sections in the usage. A Group without an entry would
// have its options parsed but never listed.
constexpr GroupIntro Groups[] = {
    {Group::Drawing, "\nThe drawing (values from 0 to 99.99, at most two decimals):\n"},
    {Group::List, "\nThe normalised list:\n"},
    {Group::Reading, "\n"
                     "Reading the point file: a file of another shape (other separators, decimal\n"
                     "commas, a code column, no header, a preamble) is read as detected; these\n"
                     "options say what the file cannot (axes are never swapped unless --order\n"
                     "says so):\n"},
    {Group::Run, "\nThe run:\n"},
};

constexpr const char* UsageEnd =
    "\n"
    "Output: one line per converted file, \"FILE: N points -> FILE.dxf\".\n"
    "Errors go to standard error as \"FILE: message\" or \"FILE:LINE: message: \\\"line\\\"\",\n"
    "every bad line of a file; warnings as \"FILE: warning: ...\" (they stop nothing).\n"
    "\n"
    "Ctrl-C, SIGTERM or SIGHUP stop the run at its next step, which cleans up as\n"
    "after a failure: FILE is as it was or the complete list, and the files after\n"
    "it are not started. The working folders of runs killed outright are removed\n"
    "by the next run beside them.\n"
    "\n"
    "Exit status: 0 all files converted (with --check: would convert), 1 a file\n"
    "failed, 2 usage error, 128 + the signal's number when interrupted (130 for\n"
    "Ctrl-C).\n";

// The option's help from this column on.
constexpr std::size_t HelpColumn = 25;

std::string helpLines(const ConsoleOption& option)
{
    std::string text = "  " + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
    // Pads the name part to the help column, with at least two blanks. "  --codes TABLE" has 15
    // characters and gets 10; "  --first-line-is-point" has 23 and gets just 2. A longer name
    // takes the first branch, which also keeps the unsigned subtraction from wrapping, and its
    // help starts further right.
    text.append(text.size() + 2 > HelpColumn ? 2 : HelpColumn - text.size(), ' ');
    // A line break inside the help is followed by blanks up to the help column, so continued lines
    // align with the first.
    for (const char c : option.help)
        text += c == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, c);
    return text + '\n';
}

}  // namespace

// Goes through the whole table once per group, so rows of a group need not stand together in it.
std::string usage()
{
    std::string text = UsageStart;
    for (const GroupIntro& group : Groups) {
        text += group.intro;
        for (const ConsoleOption& option : consoleOptions())
            if (option.group == group.group)
                text += helpLines(option);
    }
    return text + UsageEnd;
}

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    // Fills in the error and returns a copy of the line as parsed so far. Callers must test
    // `error` before using the options or files.
    const auto refuse = [&](std::string text) {
        line.error = std::move(text);
        return line;
    };
    // The options accepted so far, as pointers to their rows, kept for the conflict test.
    std::vector<const ConsoleOption*> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--",
        // even if it starts with a dash. Files and options may be mixed in any order.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            line.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first '=', so a value may itself contain one: "--codes=a=b" gives the
        // value "a=b". Without '=' the position is npos and substr returns the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const ConsoleOption* option = optionNamed(name);
        if (!option)
            return refuse("unknown option '" + arg + "'");
        std::string value;
        if (option->valueName.empty()) {
            if (equals != std::string::npos)
                return refuse(name + " takes no value");
        } else {
            // Without '=' the next argument is consumed as the value whatever it looks like:
            // "--order --check" tries "--check" as a column order. The increment of `i` keeps it
            // from being parsed again. A missing argument and an empty one, as in "--order=", end
            // in the same error.
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            if (value.empty())
                return refuse(name + " needs a value");
        }
        // Both pointers lie in the same table, so std::min and std::max put the names in table
        // order: the message reads "--decimal-comma and --decimal-point" whichever was typed
        // first.
        if (!option->excludes.empty()) {
            const ConsoleOption* other = optionNamed(option->excludes);
            if (std::find(given.begin(), given.end(), other) != given.end())
                return refuse(std::min(option, other)->name + " and " + std::max(option, other)->name
                              + " exclude each other");
        }
        // Options without a fixed set pass here, flags included. The short circuit below calls
        // `set` only for an allowed value, which the setters with a `values` list depend on.
        const bool allowed = option->values.empty()
                             || std::find(option->values.begin(), option->values.end(), value) != option->values.end();
        if (!allowed || !option->set(line.options, value))
            return refuse(name + ": '" + value + "' " + option->refusal);
        // An option given twice is no error; its setter runs again and the later value replaces
        // the earlier one.
        given.push_back(option);
        // Returns before the test for files, so --help works without any. Arguments after it are
        // not looked at, but an error before it has already been reported.
        if (line.options.show != RunOptions::Show::Nothing)
            return line;
    }
    if (line.files.empty())
        return refuse("no point file given");
    return line;
}

// Any decimal mark other than Comma is stated as a point. The name and value of the separator are
// two words, as the parser takes them from separate arguments.
std::vector<std::string> separatorAndMarkOptions(const PointFileFormat& format)
{
    return {SeparatorOption, std::string(separatorName(format.separator)),
            format.decimalMark == DecimalMark::Comma ? DecimalCommaOption : DecimalPointOption};
}

// The reverse of the parser: its words, given as arguments, set the matching hints again. For a
// GSI file the format word is enough, and the separator, columns and first line are left out.
std::vector<std::string> consoleOptionsFor(const PointFileFormat& format)
{
    if (format.kind == PointFileKind::LeicaGsi)
        return {FormatOption, GsiValue};
    std::vector<std::string> words = separatorAndMarkOptions(format);
    // Adds the 1 that lineIndex takes off, so index 1 is written as "2".
    words.insert(words.end(), {OrderOption, columnOrderText(format.columns), FirstLineOption,
                               std::to_string(format.firstDataLine + 1)});
    return words;
}

std::string optionsLine(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Splits the text at the first point and pads both halves to two digits: "5" gives "05.00", ".5"
// gives "00.50" and "5." gives "05.00". The value is checked as text and never becomes a
// floating-point number, so nothing is rounded.
std::string parameterFieldText(const std::string& value)
{
    std::size_t point = value.find('.');
    const std::string whole = value.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : value.substr(point + 1);
    const auto digitsOnly = [](const std::string& s) {
        for (const char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    };
    // A bare "." fails because both halves are empty. A sign, a blank or a second point fails as a
    // non-digit or by length: "1.2." leaves "2." as decimals. The limit of 99.99 follows from two
    // digits on either side.
    if (whole.size() > 2 || decimals.size() > 2 || (whole.empty() && decimals.empty()) || !digitsOnly(whole)
        || !digitsOnly(decimals))
        return {};
    // The length tests above keep both subtractions from wrapping below zero.
    return std::string(2 - whole.size(), '0') + whole + "." + decimals + std::string(2 - decimals.size(), '0');
}

}  // namespace korvala
