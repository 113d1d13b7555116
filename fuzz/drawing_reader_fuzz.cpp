// Any file handed to the preview: only EDrawingError escapes the reader, and
// every text it gives lies within the text bytes it read.
#include "dxf/drawing_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    korvala::fuzz::enterEmptyFolder();
    korvala::fuzz::writeFile("drawing.dxf", korvala::fuzz::asText(data, size));
    korvala::Drawing drawing;
    try {
        drawing = korvala::ReadDrawing("drawing.dxf");
    } catch (const korvala::EDrawingError&) {
        return 0;
    }
    for (const korvala::DrawingText& t : drawing.texts) {
        check(std::uint64_t(t.start) + t.length <= drawing.textBytes.size(), "text beyond the text bytes");
        check(t.layer < drawing.layers.size(), "text on an unknown layer");
    }
    return 0;
}
