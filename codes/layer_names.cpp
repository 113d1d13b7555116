/*
 * Builds the name in one pass from left to right, decoding a character at a time and either
 * copying its bytes or folding it into the current run's "_", until the text or the character
 * limit is reached.
 */
#include "codes/layer_names.h"

#include "points/point_fields.h"
#include "textio/utf8.h"

namespace korvala {
namespace {

bool keptInLayerName(char32_t c)
{
    // In Unicode, "Ё" and "ё" lie outside the range from "А" to "я", so they need tests of their
    // own.
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_' || c == U'-'
           || c == U'$' || (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё';
}

}  // namespace

std::string legalLayerName(std::string_view utf8)
{
    const std::string_view name = trimmedBlanks(utf8);
    std::string legal;
    std::size_t characters = 0;
    bool inRun = false;
    // The limit counts characters, not bytes: 31 Cyrillic letters take 62 bytes.
    for (std::size_t at = 0; at < name.size() && characters < LayerNameCharacters;) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(name.substr(at), c);
        // A byte of no character is one of the run to replace.
        const bool kept = length != 0 && keptInLayerName(c);
        // Without this step of one byte, an undecodable byte would hold the loop in place forever.
        if (length == 0)
            length = 1;
        if (kept) {
            legal.append(name.substr(at, length));
            ++characters;
            inRun = false;
        } else if (!inRun) {
            legal += '_';
            ++characters;
            inRun = true;
        }
        at += length;
    }
    return legal;
}

}  // namespace korvala
