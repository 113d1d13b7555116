#pragma once

namespace korvala {

// Codes of the run-time error table that every failing file operation shows.
// A system error outside the table keeps a number of its own, so the type
// holds any int.
enum class RunTimeCode : int {
    FileNotFound = 2,
    InvalidFilename = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFileHandle = 6,
    InvalidDrive = 15,
    ReadPastEnd = 100,
    DiskFull = 101,
    FileNotAssigned = 102,
    FileNotOpen = 103,
    FileNotOpenForInput = 104,
    FileNotOpenForOutput = 105,
    InvalidInput = 106,
};

constexpr int numberOf(RunTimeCode code)
{
    return static_cast<int>(code);
}

// True for a code the table gives a message of its own.
constexpr bool isTableCode(int code)
{
    return (code >= numberOf(RunTimeCode::FileNotFound) && code <= numberOf(RunTimeCode::InvalidFileHandle))
           || code == numberOf(RunTimeCode::InvalidDrive)
           || (code >= numberOf(RunTimeCode::ReadPastEnd) && code <= numberOf(RunTimeCode::InvalidInput));
}

}  // namespace korvala
