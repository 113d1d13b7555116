#pragma once

#include "commands/settings.h"
#include "dxf/dxf_document.h"
#include "points/point_format.h"
#include "points/working_file.h"
#include "reading/point_format_choice.h"

#include <string>
#include <vector>

namespace korvala {

// korvala-cli's options: one table gives the usage, the parsing and the
// words of its usage errors, and the options that state a format.

// Option names the console's other messages advise with.
inline constexpr char OrderOption[] = "--order";
inline constexpr char FirstLineIsPointOption[] = "--first-line-is-point";
inline constexpr char SkipBadLinesOption[] = "--skip-bad-lines";
inline constexpr char NameWidthOption[] = "--name-width";
inline constexpr char EncodingOption[] = "--encoding";

// The user's choices for every file of the run.
struct RunOptions {
    // The drawing's parameters, the name field, the drawing options.
    Settings settings;
    PointFormatStatement statement;
    // The code table file named, read before any point file.
    std::string codeTable;
    bool check = false;
    // --help or --version: shown instead of a run.
    enum class Show { Nothing, Help, Version };
    Show show = Show::Nothing;
    // Not an option: stage lines for large files when standard error is a
    // terminal.
    bool showProgress = false;
};

// The command line taken apart. `error` is a usage error, empty when there
// is none; with it the rest is incomplete.
struct CommandLine {
    RunOptions options;
    std::vector<std::string> files;
    std::string error;
};

// "--name VALUE" and "--name=VALUE" alike; "--" ends the options. Parsing
// stops at --help or --version.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string usage();

// The options that make the console read a file by `format`, an argument
// each: {"--separator", "semicolon", "--decimal-comma", "--order", "PNEZD",
// "--first-line", "2"}; {"--format", "gsi"} for a GSI file.
std::vector<std::string> consoleOptionsFor(const PointFileFormat& format);
// Only its separator and decimal mark, what two readings of the same lines
// differ in.
std::vector<std::string> separatorAndMarkOptions(const PointFileFormat& format);
// "utf-8", "windows-1251", "koi8-r", "cp866": --encoding's words.
std::string encodingWord(const TextCode& code);

// The options as they are typed, a blank between them. None of their words
// holds a blank or a quote.
std::string optionsLine(const std::vector<std::string>& words);

// "0.98" -> "00.98": an option value as the text of a parameter field; empty
// when the value is not a number from 0 to 99.99 with at most two decimals.
std::string parameterFieldText(const std::string& value);

}  // namespace korvala
