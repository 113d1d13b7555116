/*
 * Joins a line edit and a browse button into one field that behaves like a single input. The line
 * edit holds the text, and its change signal is passed on, so typed, set and browsed names reach
 * listeners by the same path. Browsing opens the dialog at the place the current text points to
 * and writes back only an accepted, different name.
 */
#include "app/file_name_edit.h"

#include "app/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <limits>

namespace korvala {

FileNameEdit::FileNameEdit(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this))
{
    edit_->setObjectName(QStringLiteral("edit"));
    // No limit on the length of a file name.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    // The field's full height, whatever the style's preferred one.
    edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    button_->setObjectName(QStringLiteral("browseButton"));
    button_->setFixedWidth(ButtonWidth);
    button_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button_->setToolTip(QStringLiteral("Выбрать файл"));
    // Tab goes from field to field; the button is reached with the mouse.
    button_->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);

    // Focus given to the whole field lands in the line edit, and the matching policy keeps
    // clicking and tabbing as they are for a plain edit.
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());

    connect(edit_, &QLineEdit::textChanged, this, &FileNameEdit::textChanged);
    connect(button_, &QToolButton::clicked, this, &FileNameEdit::browse);
}

QString FileNameEdit::text() const
{
    return edit_->text();
}

void FileNameEdit::setText(const QString& text)
{
    edit_->setText(text);
}

QStringList FileNameEdit::nameFilters()
{
    return {QStringLiteral("TXT file (PointName X Y Z) (*.txt)"), QStringLiteral("All File Types (*)")};
}

void FileNameEdit::browse()
{
    const QString previousDirectory = QDir::currentPath();

    // Qt's own dialog: the same everywhere, and tests can answer it.
    QFileDialog dialog(window());
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Neither the file nor its folder has to exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters_);
    // Needs at least one filter, so setNameFilters must not be given an empty list.
    dialog.selectNameFilter(filters_.constFirst());

    const QString current = QDir::fromNativeSeparators(text());
    const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
    // With "data/points.txt" and an existing "data/", the dialog opens in that folder with the
    // file named. If the folder is missing, or the text has no slash, only the name part is
    // offered. The slash is kept in the folder part so that "/points.txt" tests "/" and not an
    // empty string.
    if (slash >= 0 && QFileInfo(current.left(slash + 1)).isDir())
        dialog.selectFile(QFileInfo(current).absoluteFilePath());
    else if (!current.isEmpty())
        dialog.selectFile(current.mid(slash + 1));
    else if (!startFolder_.isEmpty())
        dialog.setDirectory(startFolder_);

    bool accepted;
    {
        // The inner block ends the guard as soon as the dialog closes, before the result is
        // handled.
        DialogCursor cursor;
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // Stands before the early return, so a cancelled dialog restores the directory too.
    QDir::setCurrent(previousDirectory);
    if (!accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return;
    const QString name = QDir::toNativeSeparators(chosen.constFirst());
    // Setting the same text again would still move the cursor and drop the edit's undo history.
    if (name != text())
        setText(name);
}

}  // namespace korvala
