/*
 * Holds the application's message boxes, the cursor guards around them and the helpers that make
 * file bytes fit to show. Each box is set up in the same way and then goes through one function,
 * which either shows it or hands it to the installed answer function. A dialog guard lifts the
 * busy cursor for as long as its box lives.
 */
#include "app/dialogs.h"

#include "commands/front_end_texts.h"
#include "reading/reading_warnings.h"
#include "textio/message_text.h"
#include "textio/windows1251.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

namespace korvala {

QString displayText(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string utf8 = windows1251ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString quotedFileText(std::string_view utf8, std::size_t characters)
{
    return QString::fromStdString(quotedText(utf8, characters));
}

QString wholeFileText(std::string_view utf8)
{
    return QString::fromStdString(escapedText(utf8));
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

DialogCursor::DialogCursor()
{
    // Override cursors form a stack, so one restore may only uncover another busy cursor. The
    // count lets the destructor push back as many as were taken, and each BusyCursor still alive
    // then finds one to remove.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++taken_;
    }
}

DialogCursor::~DialogCursor()
{
    for (int i = 0; i < taken_; ++i)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

namespace {

MessageBoxAnswer& messageBoxAnswer()
{
    // One function object for the whole process; the reference lets the setter replace it and
    // run() read it.
    static MessageBoxAnswer answer;
    return answer;
}

// The button the box was answered with.
QAbstractButton* run(QMessageBox& box)
{
    // An empty function tests false, which leads to the real dialog.
    if (const MessageBoxAnswer& answer = messageBoxAnswer()) {
        QAbstractButton* button = answer(box);
        return button ? button : box.escapeButton();
    }
    box.exec();
    return box.clickedButton();
}

// The application's title, plain text, and the icon of the kind of box.
void setUpBox(QMessageBox& box, QMessageBox::Icon icon, const QString& text)
{
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(icon);
    // Texts can quote file contents; without this, Qt might take something that looks like markup
    // for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

}  // namespace

void setMessageBoxAnswer(MessageBoxAnswer answer)
{
    messageBoxAnswer() = std::move(answer);
}

void showMessageBox(QWidget* parent, const QString& text, const QString& details)
{
    // Declared before the box, so it is destroyed after it: the busy cursor returns only once the
    // box is gone.
    DialogCursor cursor;
    QMessageBox box(parent);
    setUpBox(box, QMessageBox::NoIcon, text);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    if (!details.isEmpty())
        box.setDetailedText(details);
    run(box);
}

bool askYesNo(QWidget* parent, const QString& text)
{
    DialogCursor cursor;
    QMessageBox box(parent);
    setUpBox(box, QMessageBox::Question, text);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    // Compares the button itself, because the return value of exec() is not a standard button code
    // for buttons added by hand. Esc counts as "Нет".
    return run(box) == yes;
}

bool showErrorDialog(QWidget* parent, std::string_view message, std::string_view details)
{
    DialogCursor cursor;
    QString text = displayText(errorDialogText(message));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox box(parent);
    setUpBox(box, QMessageBox::Critical, text);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    QPushButton* abort = box.addButton(QStringLiteral("Abort"), QMessageBox::DestructiveRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    if (!details.empty()) {
        QString detailText = displayText(details);
        detailText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        box.setDetailedText(detailText);
    }
    return run(box) == abort;
}

QString linesText(const std::vector<std::size_t>& lines, std::size_t count)
{
    // The default count of 0, or one that is too small, is raised to the number of lines given.
    // Lines {1, 2, 4} without a count therefore read "строки 2, 3, 5", as long as ListedLines
    // allows three.
    count = std::max(count, lines.size());
    const std::size_t listed = std::min(lines.size(), ListedLines);
    QStringList numbers;
    for (std::size_t i = 0; i < listed; ++i)
        numbers.append(QString::number(lines[i] + 1));
    QString text =
        (count == 1 ? QStringLiteral("строка ") : QStringLiteral("строки ")) + numbers.join(QStringLiteral(", "));
    // Covers both a list cut at ListedLines and a caller that kept fewer line numbers than it
    // counted: one stored line, 6, with a count of 5 gives "строки 7 и ещё 4".
    if (count > listed)
        text += QStringLiteral(" и ещё %1").arg(count - listed);
    return text;
}

}  // namespace korvala
