#pragma once

#include "codes/code_warnings.h"
#include "points/format_detection.h"
#include "points/point_reading.h"
#include "reading/point_format_choice.h"

#include <QDialog>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace korvala {

// What the dialog keeps of a reading: a whole reading of a big file would
// hold every point.
struct ReadingSummary : LineCounts {
    std::vector<PointRow> points;  // the first ones
    std::size_t pointCount = 0;
    std::vector<BadLine> badLines;  // the first ones
    std::size_t badLineCount = 0;
    std::optional<std::size_t> header;
    // Headers inside the file, after the first point.
    std::vector<std::size_t> innerHeaders;
    // Lines before the points that are no header, blank or comment.
    std::vector<std::size_t> preamble;
    // What the code table makes of every point's code, where there is one.
    std::optional<CodeWarnings> codes;
};

// "Формат файла точек": the format detection found (or a default), shown
// with the points it gives; the user changes any of it and sees the
// points, counts and bad lines follow before anything is written.
class PointFormatDialog : public QDialog {
    Q_OBJECT

public:
    // Rows of the points table: enough to see the columns are right.
    static constexpr std::size_t ShownPoints = 20;
    // Rows of the bad lines table; the count says how many there are.
    static constexpr std::size_t ShownBadLines = 200;
    // From this many lines on, the whole file is read in the background
    // (a million lines take seconds) while the table shows the first points.
    static constexpr std::size_t BackgroundLines = 100'000;
    // Items of each kind of code warning listed; the warnings box after the
    // normalisation lists them all.
    static constexpr std::size_t ShownCodeWarnings = 10;

    explicit PointFormatDialog(const PointFormatQuestion& question, QWidget* parent = nullptr,
                               std::size_t backgroundLines = BackgroundLines);
    ~PointFormatDialog() override;

    // The settings as a format; nothing while the column order is refused.
    const std::optional<PointFileFormat>& format() const { return format_; }
    // The whole reading of the last valid settings; with a reading in the
    // background, the last one done.
    const ReadingSummary& reading() const { return reading_; }
    // The whole file is being read for the current settings.
    bool isReading() const { return format_ && readFormat_ != format_; }
    PointFormatChoice choice() const;
    // The readings offered where the file reads two ways; one otherwise.
    const std::vector<PointFileFormat>& readings() const { return readings_; }

public slots:
    // Only while "ОК" is enabled.
    void accept() override;

signals:
    // The whole file was read for the current settings and is shown.
    void readingShown();

private:
    void buildWidgets(const PointFormatQuestion& question);
    // Puts a whole format into the controls, then reads once.
    void applyFormat(const PointFileFormat& format);
    void orderTextChanged();
    void columnRoleChanged();
    void readingChosen(int index);
    // The controls as a format, the file read by it, everything shown again.
    void settingsChanged();
    void startReading(const PointFileFormat& format);
    void readingDone(const PointFileFormat& format, const std::shared_ptr<ReadingSummary>& summary);
    // What a reading shows before its counts are known: its first points,
    // the lines before them, what it assumed.
    void showHead(const PointFileFormat& format, const ReadingSummary& head);
    // The names as the list will hold them in `field`, cut ones marked;
    // returns the lines of those.
    std::vector<std::size_t> showPoints(const std::vector<PointRow>& points, const NameField& field);
    void showLinesBeforePoints(const ReadingSummary& head);
    // `cutLines`: of the names `field` cuts.
    void showReadingNote(const PointFileFormat& format, const ReadingSummary& head, const NameField& field,
                         const std::vector<std::size_t>& cutLines);
    void showReading();
    void updateAcceptance();
    void rebuildRoleCombos(const std::vector<ColumnRole>& roles);
    QString readingDescription(const PointFileFormat& format) const;

    const std::vector<std::string_view>& lines_;
    // Lines that are no text of the file: bad lines of every reading.
    const std::vector<BadLine>& unreadable_;
    const std::size_t backgroundLines_;
    // The characters of a name the user set the list to keep.
    const int nameWidth_;
    const std::shared_ptr<const CodeTable> codes_;
    // What the rules found: whether the columns were assumed.
    const FormatDetection detection_;
    std::vector<PointFileFormat> readings_;
    std::optional<PointFileFormat> format_;
    // The format `reading_` was read by.
    std::optional<PointFileFormat> readFormat_;
    ReadingSummary reading_;
    bool applying_ = false;
    // An instrument's GSI file: its words say everything, nothing to set.
    bool gsi_ = false;
    // One reading in the background at a time; settings changed meanwhile
    // are read when it is done.
    std::thread reader_;

    QComboBox* readingCombo_ = nullptr;
    QComboBox* separatorCombo_ = nullptr;
    QComboBox* markCombo_ = nullptr;
    QSpinBox* firstLineSpin_ = nullptr;
    QLineEdit* orderEdit_ = nullptr;
    QHBoxLayout* rolesLayout_ = nullptr;
    std::vector<QComboBox*> roleCombos_;
    QLabel* orderNote_ = nullptr;
    QTableWidget* pointsTable_ = nullptr;
    QLabel* readingNote_ = nullptr;
    QLabel* beforePointsCaption_ = nullptr;
    QTableWidget* beforePointsTable_ = nullptr;
    QLabel* countsLabel_ = nullptr;
    // What the code table makes of the codes; only with a table.
    QLabel* codesLabel_ = nullptr;
    QTableWidget* badLinesTable_ = nullptr;
    QCheckBox* skipBadLines_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

// A seam for tests: while set, the dialog is not shown but handed, fully set
// up, to `answer`, which works its controls as the user would (a click on
// "ОК" while it is disabled does nothing); the dialog's result afterwards is
// the answer, rejected when nothing accepted it. Unset with an empty function.
using PointFormatDialogAnswer = std::function<void(PointFormatDialog& dialog)>;
void setPointFormatDialogAnswer(PointFormatDialogAnswer answer);

// The dialog, modal; nothing when the user cancelled.
std::optional<PointFormatChoice> askPointFormat(QWidget* parent, const PointFormatQuestion& question);

// Why a line is no point, why no format was found, and what a reading may
// not mean as the file does, in the window's words.
QString badLineReason(const BadLine& line);
QString detectionProblemText(const DetectionProblem& problem);
QString readingWarningText(const ReadingWarning& warning);
// "P E N Z (имя, Y, X, Z)".
QString columnsText(const std::vector<ColumnRole>& columns);

}  // namespace korvala
