#pragma once

// Helpers the window tests share: files by Qt names, the sample, a scratch
// folder that is the current directory.
#include "tests/support/files.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace korvala::testing {

// What the error dialog adds below every message.
inline const QString Tail =
    QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");

inline const QByteArray SampleBytes = QByteArray::fromStdString(SampleSource);
inline const QByteArray SampleWorkingBytes = QByteArray::fromStdString(SampleWorking);

// The lines of a text whose lines end in CR LF, as the log area shows them.
inline QStringList qLinesOf(const QByteArray& bytes)
{
    QStringList lines;
    for (const std::string& line : linesOf(bytes.toStdString()))
        lines.append(QString::fromStdString(line));
    return lines;
}

inline QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name);
}

// A scratch folder that is the current directory while it lives.
class ScratchCurrentDirectory {
public:
    QString path() const { return QString::fromStdString(textOf(folder_.path())); }
    QString file(const QString& name) const { return QDir(path()).filePath(name); }

private:
    ScratchFolder folder_{ScratchFolder::Current};
};

}  // namespace korvala::testing
