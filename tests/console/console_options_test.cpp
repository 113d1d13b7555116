/*
 * Checks how command line arguments become run options, and what comes back when they cannot.
 * Accepted lines go straight to parseCommandLine and are judged by the options and files it
 * returns; refused ones go through runCli, so that the exit status and both output streams are
 * seen as a caller gets them. The last test closes a circle: consoleOptionsFor turns a point file
 * format into arguments, the parser turns these into detection hints, and formatStatedBy rebuilds
 * a format from the hints to compare with the first.
 */
#include "console/console_options.h"

#include "console/cli.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace korvala {
namespace {

using ::testing::HasSubstr;

// Keeps the two streams apart, so that a test can demand the message on err and nothing at all on
// out.
struct Refusal {
    int status;
    std::string out;
    std::string err;
};

// The arguments start after the program's name: the first element is already an option or a file.
Refusal run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = runCli(args, out, err, false);
    return {status, out.str(), err.str()};
}

// What each option sets, as text, to tell its two spellings apart.
struct Valued {
    const char* option;
    const char* value;
    // Reads the option's effect back as text, so that numbers, enums and optional hints all fit
    // one table and one comparison.
    std::function<std::string(const RunOptions&)> seen;
    const char* expected;
};

// An absent hint gives "none", so that a lost option fails the comparison instead of dereferencing
// an empty optional.
std::string orderOf(const RunOptions& o)
{
    return o.statement.hints.columns ? columnOrderText(*o.statement.hints.columns) : "none";
}

const Valued ValuedCases[] = {
    {"--name-height", "2.5", [](const RunOptions& o) { return o.settings.fields[0]; }, "02.50"},
    {"--elevation-height", "1", [](const RunOptions& o) { return o.settings.fields[1]; }, "01.00"},
    {"--marker-radius", ".75", [](const RunOptions& o) { return o.settings.fields[2]; }, "00.75"},
    {"--order", "penzd", orderOf, "PENZD"},
    // A value may begin with the dash of an ignored column.
    {"--order", "-NEZ", orderOf, "-NEZ"},
    {"--separator", "pipe",
     [](const RunOptions& o) {
         return o.statement.hints.separator ? std::string(separatorName(*o.statement.hints.separator)) : "none";
     },
     "pipe"},
    {"--first-line", "12",
     [](const RunOptions& o) {
         return o.statement.hints.firstDataLine ? std::to_string(*o.statement.hints.firstDataLine) : "none";
     },
     "11"},
    {"--format", "gsi", [](const RunOptions& o) { return o.statement.hints.gsi ? "gsi" : "none"; }, "gsi"},
    {"--name-width", "16", [](const RunOptions& o) { return std::to_string(o.settings.nameWidth); }, "16"},
};

TEST(console_options_test, every_valued_option_takes_its_value_after_a_blank_or_an_equals_sign)
{
    for (const Valued& c : ValuedCases) {
        const std::string option = c.option;
        // The same option as two arguments and as one: {"--order", "-NEZ", "p.txt"} and
        // {"--order=-NEZ", "p.txt"}. The file behind it shows that the parser takes exactly one
        // argument as the value.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{option, c.value, "p.txt"}, {option + "=" + c.value, "p.txt"}}) {
            SCOPED_TRACE(args[0]);
            const CommandLine line = parseCommandLine(args);
            ASSERT_EQ(line.error, "");
            EXPECT_EQ(c.seen(line.options), c.expected);
            EXPECT_EQ(line.files, std::vector<std::string>{"p.txt"});
        }
    }
}

TEST(console_options_test, a_missing_value_is_a_usage_error_naming_the_option)
{
    for (const char* option : {"--name-height", "--elevation-height", "--marker-radius", "--order", "--separator",
                               "--first-line", "--format", "--name-width"}) {
        const std::string name = option;
        // The three ways to lack a value: nothing follows, nothing stands after the equals sign,
        // or the next argument is empty. The bare option before p.txt is not among them, since the
        // file name would then be taken as its value.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"p.txt", name}, {name + "=", "p.txt"}, {name, "", "p.txt"}}) {
            SCOPED_TRACE(::testing::PrintToString(args));
            const Refusal r = run(args);
            EXPECT_EQ(r.status, 2);
            // The whole of err is compared, so a second message, or one naming another option,
            // fails too.
            EXPECT_EQ(r.err, "korvala-cli: " + name + " needs a value\nTry 'korvala-cli --help'.\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST(console_options_test, refuses_what_no_option_takes)
{
    // Messages are matched as substrings, so a case may give only the start of a long one. Flags
    // refuse even an empty value after the equals sign, a shortened name such as --first is
    // unknown, and options that exclude each other do so in either order with the same wording.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--check=yes", "p.txt"}, "--check takes no value"},
        {{"--decimal-comma=1", "p.txt"}, "--decimal-comma takes no value"},
        {{"--first-line-is-point=", "p.txt"}, "--first-line-is-point takes no value"},
        {{"--skip-bad-lines=all", "p.txt"}, "--skip-bad-lines takes no value"},
        {{"--help=x"}, "--help takes no value"},
        {{"--version=1"}, "--version takes no value"},
        {{"--scale=2", "p.txt"}, "unknown option '--scale=2'"},
        {{"-c", "p.txt"}, "unknown option '-c'"},
        {{"--first", "2", "p.txt"}, "unknown option '--first'"},
        {{"--first-line", "0", "p.txt"}, "--first-line: '0' is no line number: a whole number from 1 up"},
        {{"--first-line", "-1", "p.txt"}, "--first-line: '-1' is no line number"},
        {{"--first-line=+2", "p.txt"}, "--first-line: '+2' is no line number"},
        {{"--first-line", "1.5", "p.txt"}, "--first-line: '1.5' is no line number"},
        {{"--first-line", "2x", "p.txt"}, "--first-line: '2x' is no line number"},
        {{"--first-line", " 2", "p.txt"}, "--first-line: ' 2' is no line number"},
        {{"--first-line", "99999999999999999999999", "p.txt"}, "--first-line: '99999999999999999999999' is no"},
        {{"--first-line", "2", "--first-line-is-point", "p.txt"},
         "--first-line-is-point and --first-line exclude each other"},
        {{"--first-line-is-point", "--first-line=2", "p.txt"},
         "--first-line-is-point and --first-line exclude each other"},
        {{"--decimal-point", "--decimal-comma", "p.txt"}, "--decimal-comma and --decimal-point exclude each other"},
        {{"--format=GSI", "p.txt"}, "--format: 'GSI' is no format this program names; gsi is"},
        {{"--separator=;", "p.txt"}, "--separator: ';' is none of space, tab, semicolon, comma, pipe"},
        {{"--name-height=1,5", "p.txt"}, "--name-height: '1,5' is not a number from 0 to 99.99"},
        {{"--name-width", "7", "p.txt"}, "--name-width: '7' is no name width: a whole number from 8 to 32"},
        {{"--name-width=33", "p.txt"}, "--name-width: '33' is no name width"},
        {{"--3d=yes", "p.txt"}, "--3d takes no value"},
        {{"--attributes=1", "p.txt"}, "--attributes takes no value"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        const Refusal r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(message));
        // The leading line break makes sure that the hint starts a line of its own after the
        // message.
        EXPECT_THAT(r.err, HasSubstr("\nTry 'korvala-cli --help'.\n"));
        EXPECT_EQ(r.out, "");
    }
}

// The drawing options go together in any order; without them the drawing
// is flat, without attributes.
TEST(console_options_test, drawing_options_are_flags_that_combine)
{
    const struct {
        // The first case, with no flag at all, pins the defaults; the others would pass unnoticed
        // over a flag that is on from the start.
        std::vector<std::string> args;
        bool elevationAsZ, attributes;
    } cases[] = {
        {{"p.txt"}, false, false},
        {{"--3d", "p.txt"}, true, false},
        {{"--attributes", "p.txt"}, false, true},
        {{"--attributes", "--3d", "p.txt"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = parseCommandLine(c.args);
        ASSERT_EQ(line.error, "");
        EXPECT_EQ(line.options.settings.drawing.elevationAsZ, c.elevationAsZ);
        EXPECT_EQ(line.options.settings.drawing.attributes, c.attributes);
        EXPECT_EQ(line.files, std::vector<std::string>{"p.txt"});
    }
}

TEST(console_options_test, a_double_dash_ends_the_options)
{
    // Before the double dash --check still counts as an option; after it --order and the lone dash
    // are file names, so no column order may be set.
    const CommandLine line = parseCommandLine({"--check", "--", "--order", "-"});
    ASSERT_EQ(line.error, "");
    EXPECT_TRUE(line.options.check);
    EXPECT_FALSE(line.options.statement.hints.columns);
    EXPECT_EQ(line.files, (std::vector<std::string>{"--order", "-"}));
}

// The format a statement's hints state whole, none of it left to detection.
std::optional<PointFileFormat> formatStatedBy(const DetectionHints& hints)
{
    // Starts from the default format and never sets the kind for a text file. The comparison
    // therefore relies on formatsToState leaving that field at its default as well.
    PointFileFormat format;
    if (hints.gsi) {
        // A GSI file needs no other hint, so one given besides it counts as a failure to state the
        // format.
        if (hints.separator || hints.decimalMark || hints.columns || hints.firstDataLine || hints.firstLineIsPoint)
            return std::nullopt;
        format.kind = PointFileKind::LeicaGsi;
        format.firstDataLine = 0;
        return format;
    }
    // Each of the four is needed, as a missing one would be left to detection. firstLineIsPoint
    // must be off, because it excludes a stated first line.
    if (!hints.separator || !hints.decimalMark || !hints.columns || !hints.firstDataLine || hints.firstLineIsPoint)
        return std::nullopt;
    format.separator = *hints.separator;
    format.decimalMark = *hints.decimalMark;
    format.columns = *hints.columns;
    format.firstDataLine = *hints.firstDataLine;
    return format;
}

std::vector<PointFileFormat> formatsToState()
{
    // Gives 5 separators x 2 decimal marks x 4 orders x 2 first lines = 80 text formats, and one
    // GSI format after them.
    std::vector<PointFileFormat> formats;
    for (const FieldSeparator separator : {FieldSeparator::Whitespace, FieldSeparator::Tab, FieldSeparator::Semicolon,
                                           FieldSeparator::Comma, FieldSeparator::Pipe})
        for (const DecimalMark mark : {DecimalMark::Point, DecimalMark::Comma})
            for (const char* order : {"PNEZ", "NEZ", "P-ENZD", "-D-ZNE-P"})
                for (const std::size_t firstLine : {1, 5}) {
                    PointFileFormat format;
                    format.separator = separator;
                    format.decimalMark = mark;
                    // Dereferenced without a check: an order added to the list above must be one
                    // that parseColumnOrder accepts.
                    format.columns = *parseColumnOrder(order);
                    // Lines are counted from 1 in the list and from 0 in the format: 5 becomes 4.
                    format.firstDataLine = firstLine - 1;
                    formats.push_back(std::move(format));
                }
    // As detection finds a GSI file.
    PointFileFormat gsi;
    gsi.kind = PointFileKind::LeicaGsi;
    gsi.firstDataLine = 0;
    formats.push_back(std::move(gsi));
    return formats;
}

TEST(console_options_test, the_options_for_a_format_state_that_format_when_parsed)
{
    for (const PointFileFormat& format : formatsToState()) {
        std::vector<std::string> args = consoleOptionsFor(format);
        // Traced before the file name is added, so that a failure shows just the options made for
        // the format.
        SCOPED_TRACE(optionsLine(args));
        args.push_back("p.txt");
        const CommandLine line = parseCommandLine(args);
        ASSERT_EQ(line.error, "");
        // An empty optional equals no format, so hints that leave something open fail here as well
        // as wrong ones.
        EXPECT_EQ(formatStatedBy(line.options.statement.hints), format);
        // The options may state the format and nothing more: neither skipping bad lines nor a mere
        // check may slip in.
        EXPECT_FALSE(line.options.statement.skipBadLines);
        EXPECT_FALSE(line.options.check);
        EXPECT_EQ(line.files, std::vector<std::string>{"p.txt"});
    }
}

}  // namespace
}  // namespace korvala
