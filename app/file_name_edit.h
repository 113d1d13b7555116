#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace korvala {

// A file name field: a line edit with a browse button at its right end that
// opens a file-open dialog.
class FileNameEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr int ButtonWidth = 23;

    explicit FileNameEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* browseButton() const { return button_; }

    // The dialog's filter entries of a point file, the first selected when
    // it opens.
    static QStringList nameFilters();
    // Those of this field's dialog; a point file's unless set.
    void setNameFilters(const QStringList& filters) { filters_ = filters; }
    // Where the dialog opens while the field is empty; the current
    // directory unless set.
    void setStartFolder(const QString& folder) { startFolder_ = folder; }

public slots:
    // Modal; OK with a name that differs from the text sets it as the text.
    // The current directory is the same afterwards.
    void browse();

signals:
    // Every change of the text, typed or set.
    void textChanged(const QString& text);

private:
    QLineEdit* edit_;
    QToolButton* button_;
    QStringList filters_ = nameFilters();
    QString startFolder_;
};

}  // namespace korvala
