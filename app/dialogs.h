#pragma once

#include "textio/message_text.h"

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace korvala {

// Text for the screen: valid UTF-8 as it is, anything else as Windows-1251.
QString displayText(std::string_view bytes);

// A point file's text (UTF-8) as a message quotes it: about 80 characters,
// then "…"; control characters and bytes of no character as escapes.
QString quotedFileText(std::string_view utf8, std::size_t characters = QuotedCharacters);
// The same, whole, for a box's details.
QString wholeFileText(std::string_view utf8);

// "строка 7", "строки 2, 3, 5": up to ListedLines, then how many more of
// `count`.
QString linesText(const std::vector<std::size_t>& lines, std::size_t count = 0);

// The busy cursor of a running command, shown until the guard ends.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Takes every override cursor down while a dialog is open and puts the busy
// cursor back afterwards.
class DialogCursor {
public:
    DialogCursor();
    ~DialogCursor();
    DialogCursor(const DialogCursor&) = delete;
    DialogCursor& operator=(const DialogCursor&) = delete;

private:
    int taken_ = 0;
};

// A seam for tests: while set, message boxes and error dialogs are not shown
// but handed, fully set up, to `answer`, which returns the button the user
// would have taken (null: the escape button). Unset with an empty function.
using MessageBoxAnswer = std::function<QAbstractButton*(QMessageBox& box)>;
void setMessageBoxAnswer(MessageBoxAnswer answer);

// The modal message box: application title, no icon, one button "&OK";
// `details`, where given, behind its details button.
void showMessageBox(QWidget* parent, const QString& text, const QString& details = {});

// A modal question: application title, "Да" (the default) and "Нет" (also
// Esc); true for "Да".
bool askYesNo(QWidget* parent, const QString& text);

// The modal error dialog for an error's message, with the error's details
// (UTF-8, one item a line) behind its details button where there are any;
// true when the user chose "Abort".
bool showErrorDialog(QWidget* parent, std::string_view message, std::string_view details = {});

}  // namespace korvala
