// Any file handed to the preview: only EDrawingError escapes the reader,
// every text it gives lies within the text bytes it read, every insert has
// its symbol and layer, and every line its vertices and layer.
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
    check(drawing.symbols.size() == drawing.inserts.size() && drawing.insertLayers.size() == drawing.inserts.size(),
          "an insert without its symbol or layer");
    for (const std::uint16_t layer : drawing.insertLayers)
        check(layer < drawing.shapeLayers.size(), "insert on an unknown layer");
    for (const korvala::DrawingSymbol symbol : drawing.symbols)
        check(symbol <= korvala::DrawingSymbol::Triangle, "an unknown symbol");
    std::uint64_t vertices = 0;
    for (const korvala::DrawingLine& line : drawing.lines) {
        check(line.start == vertices, "lines not one after another");
        vertices += line.count;
        check(line.layer < drawing.shapeLayers.size(), "line on an unknown layer");
    }
    check(vertices == drawing.vertices.size(), "vertices of no line");
    for (const korvala::DrawingLayer& layer : drawing.shapeLayers)
        check(layer.colour >= 0 && layer.colour <= 255, "a colour beyond the index");
    return 0;
}
