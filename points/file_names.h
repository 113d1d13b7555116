#pragma once

// Fixed names of the files the commands use, relative to the current directory.
namespace korvala::file_names {

inline constexpr const char* WorkingPoints = "Plinta_vsp_In.txt";
// Earlier versions wrote these four on the way to the list and the drawing;
// one left by a run that died is no user's point file, so the names stay
// reserved.
inline constexpr const char* LineCopy = "ob.bak";
inline constexpr const char* ReversedWords = "obv.txt";
inline constexpr const char* ExportInput = "00.txt";
inline constexpr const char* ExportOutput = "01.txt";
inline constexpr const char* Sample = "TEST_Varlex.txt";
inline constexpr const char* OutputKeptForRemoval = "Plinta__vsp_Out.txt";

// Every name above that the commands write, erase or reserve as their own: a
// user's point file must never be one of them.
inline constexpr const char* WorkingFiles[] = {WorkingPoints, LineCopy,     ReversedWords,
                                               ExportInput,   ExportOutput, OutputKeptForRemoval};

inline constexpr const char* BackupSuffix = ".bak";
inline constexpr const char* DrawingSuffix = ".dxf";

}  // namespace korvala::file_names
