#pragma once

#include "tests/support/files.h"

#include <string>
#include <vector>

namespace korvala::testing {

// The "TEST" sample point file as the sample button writes it.
inline const std::string SampleSource = "4\r\n"
                                        "    pp1111 116392.604   -3861.314 218.761\r\n"
                                        "  vrt_1234 117656.262   -3933.068 217.119\r\n"
                                        "ctpp_321 117954.046   -3081.364 217.107\r\n"
                                        "     123 117374.396   -3271.661 217.114\r\n";

// Its working point file after "Упорядочить".
inline const std::string SampleWorking = "     4\r\n"
                                         "  pp1111 116392.604   -3861.314 218.761\r\n"
                                         "vrt_1234 117656.262   -3933.068 217.119\r\n"
                                         "ctpp_321 117954.046   -3081.364 217.107\r\n"
                                         "     123 117374.396   -3271.661 217.114\r\n";

// Path of the sample's drawing, written out line by line apart from the writer.
inline const std::string SampleDrawingPath = std::string(KORVALA_SOURCE_DIR) + "/tests/dxf/data/sample_drawing.dxf";

inline const std::vector<std::string> SampleSourceLines = linesOf(SampleSource);
inline const std::vector<std::string> SampleWorkingLines = linesOf(SampleWorking);

// A point file of `count` points, lines ending in CR LF as the backup keeps
// them, so a backup equals its point file byte for byte.
inline std::string surveyPointFile(int count)
{
    std::string text = "survey\r\n";
    for (int i = 0; i < count; ++i) {
        text += 'p';
        text += std::to_string(i);
        text += ' ' + std::to_string(7012345 + i) + ".678";
        text += ' ' + std::to_string(412345 + i % 977) + ".120";
        text += ' ' + std::to_string(100 + i % 13) + ".456\r\n";
    }
    return text;
}

}  // namespace korvala::testing
