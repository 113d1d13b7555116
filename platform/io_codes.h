#pragma once

// Codes of the run-time error table that every failing file operation shows.
namespace korvala::io_code {
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int InvalidFileHandle = 6;
inline constexpr int InvalidDrive = 15;
inline constexpr int ReadPastEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int FileNotAssigned = 102;
inline constexpr int FileNotOpen = 103;
inline constexpr int FileNotOpenForInput = 104;
inline constexpr int FileNotOpenForOutput = 105;
inline constexpr int InvalidInput = 106;

// True for a code the table gives a message of its own.
constexpr bool isTableCode(int code)
{
    return (code >= FileNotFound && code <= InvalidFileHandle) || code == InvalidDrive
           || (code >= ReadPastEnd && code <= InvalidInput);
}
}  // namespace korvala::io_code
