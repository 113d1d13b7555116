// "Упорядочить" on any source file: only our own errors escape; after success
// the working point file holds exactly the points its count line names, after
// a failure the source file is as it was.
#include "commands/commands.h"
#include "fuzz/fuzz_support.h"
#include "points/file_names.h"
#include "points/own_list.h"
#include "points/working_file.h"
#include "tests/support/recording_window.h"
#include "textio/errors.h"
#include "textio/line_list.h"
#include "textio/text_record.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    korvala::fuzz::enterEmptyFolder();
    const std::string_view source = korvala::fuzz::asText(data, size);
    korvala::fuzz::writeFile("points.txt", source);

    korvala::testing::RecordingWindow window;
    window.sourceName = "points.txt";
    try {
        korvala::normalise(window);
    } catch (const korvala::Exception&) {
        check(korvala::fuzz::readFile("points.txt") == source, "a failed run changed the source");
        return 0;
    }
    korvala::TextRecord working(korvala::file_names::WorkingPoints);
    working.openForReading();
    const long long count = korvala::readCountLine(working);
    check(count >= 0, "negative count");
    // The list is read back with the name field its text says, as export
    // reads it: UTF-8 names fill their field by characters, not bytes.
    const korvala::NameField field = korvala::listNameField(
        window.logLines(),
        korvala::startsWithByteOrderMark("points.txt") ? korvala::TextCode{} : window.workingList->text);
    const korvala::PointLineNeeds needs{korvala::NameNeed::Always, korvala::NumberNeed::Value,
                                        korvala::NumberNeed::Value, korvala::NumberNeed::Value,
                                        korvala::CodeNeed::None, field};
    korvala::PointLine point;
    for (long long i = 0; i < count; ++i) {
        check(!working.atEnd(), "fewer points than the count");
        korvala::readPointLine(working, point, needs);
    }
    check(working.atEnd(), "more points than the count");
    working.close();
    check(window.isEnabled(korvala::Command::ExportDrawing), "export not enabled after success");
    return 0;
}
