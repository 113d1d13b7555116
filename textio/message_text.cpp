/*
 * Makes arbitrary bytes printable for messages. One loop takes the text a character at a time,
 * picks either its own bytes or an escape, and charges the width shown against a limit.
 * escapedText sets that limit out of reach, while quotedText passes the caller's and marks a cut.
 */
#include "textio/message_text.h"

#include "textio/utf8.h"

namespace korvala {

namespace {

void appendEscape(std::string& out, const char* prefix, unsigned value, int digits)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += prefix;
    // Highest digit first, zeros included: 0x85 with four digits gives 0085.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += Hex[(value >> shift) & 0xF];
}

// Appends what `text` shows up to `characters` characters; returns whether
// all of it fitted.
bool appendShown(std::string& out, std::string_view text, std::size_t characters)
{
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::string piece;
        if (byte >= 0x80) {
            char32_t cp = 0;
            length = decodeUtf8(text.substr(i), cp);
            if (length == 0) {
                // Only this byte is consumed, so decoding resumes at the very next one.
                length = 1;
                appendEscape(piece, "\\x", byte, 2);
            } else if (cp >= 0x80 && cp < 0xA0) {
                appendEscape(piece, "\\u", static_cast<unsigned>(cp), 4);
            } else {
                piece.assign(text.substr(i, length));
            }
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            appendEscape(piece, "\\x", byte, 2);
        } else {
            piece.assign(1, static_cast<char>(byte));
        }
        // An escape is as many characters as it shows.
        const std::size_t width = piece.size() > 1 && piece[0] == '\\' ? piece.size() : 1;
        // A piece goes in whole or not at all: with 78 of 80 shown, a four-character escape ends
        // the text at 78.
        if (shown + width > characters)
            return false;
        out += piece;
        shown += width;
        i += length;
    }
    return true;
}

}  // namespace

std::string escapedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendShown(out, text, std::string::npos);
    return out;
}

std::string quotedText(std::string_view text, std::size_t characters)
{
    std::string out;
    // The ellipsis comes on top of the limit, not out of it.
    if (!appendShown(out, text, characters))
        out += "…";
    return out;
}

}  // namespace korvala
