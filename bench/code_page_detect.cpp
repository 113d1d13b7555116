// Prints, for each file named, the code page the detector finds and the
// lines (from 1) it names unreadable; for bench/code_page_bench.py.
//
//   code_page_detect FILE...    one line each: FILE<TAB>CODE PAGE<TAB>LINES
#include "textio/code_pages.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// Reads each file whole in binary mode, splits it into lines itself and feeds them one by one to a
// fresh detector. The page is asked for first, because the unreadable lines are those under that
// page. The first file that cannot be opened ends the run with exit code 1, after the results of
// the files before it.
int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        std::ifstream in(argv[k], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[k]);
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        korvala::CodePageDetector detector;
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            detector.addLine(line);
            // A last line without a newline gives npos, and npos + 1 would wrap to 0 and keep the
            // loop from ending.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        const korvala::CodePage page = detector.codePage();
        std::printf("%s\t%s\t", argv[k], std::string(korvala::codePageName(page)).c_str());
        const char* separator = "";
        for (const std::size_t line : detector.unreadableLines(page)) {
            std::printf("%s%zu", separator, line + 1);
            separator = ",";
        }
        std::printf("\n");
    }
    return 0;
}
