/*
 * Prepares the texts a front end shows around an error: the dialog text is built on the message
 * with its final point, and the title is cut from the program path by string operations alone,
 * without touching the disk.
 */
#include "commands/front_end_texts.h"

namespace korvala {

std::string messageWithFinalPoint(std::string_view message)
{
    std::string text(message);
    // An empty message stays empty, and "Failed." gets no second point.
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

std::string errorDialogText(std::string_view message)
{
    std::string text = messageWithFinalPoint(message);
    text += "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";
    return text;
}

std::string applicationTitle(std::string_view argv0)
{
#ifdef _WIN32
    // The colon covers a path relative to a drive: "C:tool.exe" gives "tool".
    constexpr std::string_view separators = "/\\:";
#else
    constexpr std::string_view separators = "/";
#endif
    const auto slash = argv0.find_last_of(separators);
    std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    // A leading dot starts a hidden name, not an extension.
    const auto dot = name.rfind('.');
    // Only the last extension goes: "tool.v2.exe" becomes "tool.v2", while ".tool" stays whole.
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace korvala
