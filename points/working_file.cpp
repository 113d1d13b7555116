#include "points/working_file.h"

#include "textio/number_text.h"
#include "textio/text_record.h"

#include <string>

namespace korvala {

namespace {

// A text that would fill its field gets a blank of its own: without it the
// number would touch the field before and the line could not be read back.
void writeNumberField(TextRecord& out, double value, int width)
{
    std::string text;  // short enough for the small-string buffer: no allocation
    appendNumber(text, value, 0, working_file::Decimals);
    if (text.size() >= static_cast<std::size_t>(width)) {
        out.writeChar(' ');
        out.writeText(text);
    } else {
        out.writeText(text, width);
    }
}

}  // namespace

void writeCountLine(TextRecord& out, long long count)
{
    out.writeText("     ");
    out.writeInteger(count);
    out.endLine();
}

void writePointLine(TextRecord& out, std::string_view name, double x, double y, double z)
{
    // The name is read back by position, so a full name field needs no blank.
    out.writeText(name, working_file::NameWidth);
    writeNumberField(out, x, working_file::XWidth);
    writeNumberField(out, y, working_file::YWidth);
    writeNumberField(out, z, working_file::ZWidth);
    out.endLine();
}

long long readCountLine(TextRecord& in)
{
    const long long count = in.readInteger();
    in.skipLine();
    return count;
}

void readPointLine(TextRecord& in, PointRecord& point)
{
    point.name = in.readField(working_file::NameWidth);
    point.x = in.readNumber();
    point.y = in.readNumber();
    point.z = in.readNumber();
    in.skipLine();
}

}  // namespace korvala
