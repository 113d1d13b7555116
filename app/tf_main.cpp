/*
 * Implements the main window, which hands itself to the commands; they take the settings, the log
 * and the file names from it through its methods. Button clicks run their commands through
 * runGuarded, which turns what a command throws into an error dialog. The log's text lives in
 * lines_, and Memo1 is told after each change to it. File names pass between the fields and the
 * commands through fileNameBytes and fileNameText. The helpers before the class put the warnings
 * into words and fit the form's font to its captions.
 */
#include "app/tf_main.h"

#include "app/code_texts.h"
#include "app/dialogs.h"
#include "app/file_name_edit.h"
#include "app/log_view.h"
#include "app/mask_edit.h"
#include "app/point_format_dialog.h"
#include "app/preview_window.h"
#include "commands/commands.h"
#include "commands/front_end_texts.h"
#include "commands/settings.h"
#include "korvala_version.h"
#include "points/normalisation.h"
#include "textio/errors.h"
#include "textio/file_ops.h"
#include "ui_tf_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

// Resources of a static library are registered by hand, outside any namespace.
static void initialiseResources()
{
    Q_INIT_RESOURCE(korvala);
}

namespace korvala {

namespace {

// The commands take file names as UTF-8, which the Windows side turns into
// UTF-16. On POSIX a name is the file system's bytes, which Qt's own
// conversion gives back even where they are no UTF-8.
std::string fileNameBytes(const QString& name)
{
#ifdef Q_OS_WIN
    return name.toUtf8().toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

// The inverse of fileNameBytes. The two must change together: showDrawingFileName writes a name
// with this one, and the preview reads it back from the field with the other.
QString fileNameText(const std::string& name)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(name);
#else
    return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

// Room a push button needs around its caption.
constexpr int ButtonPadding = 8;
// fitFormFont stops here even if a caption is still too wide.
constexpr int SmallestPixelSize = 9;

}  // namespace

// Both widths come from the box's own style, so the sum follows the style in use.
int checkBoxIndicatorRoom(const QCheckBox& box)
{
    return box.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box)
           + box.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box);
}

namespace {

// Labels are measured bare, buttons with ButtonPadding and check boxes with their indicator. A
// button caption 70 pixels wide needs 78: it fits a button of 78 and fails on one of 77.
bool captionsFit(const QWidget& form, const QFont& font)
{
    const QFontMetrics metrics(font);
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (metrics.horizontalAdvance(label->text()) > label->width())
            return false;
    for (const QPushButton* button : form.findChildren<QPushButton*>())
        if (metrics.horizontalAdvance(button->text()) + ButtonPadding > button->width())
            return false;
    for (const QCheckBox* box : form.findChildren<QCheckBox*>())
        if (metrics.horizontalAdvance(box->text()) + checkBoxIndicatorRoom(*box) > box->width())
            return false;
    return true;
}

// The layout's sizes were drawn for a 96-dpi system font; where the default
// font is wider, the form takes the largest size of it at which every
// caption fits its control.
void fitFormFont(QWidget& form)
{
    QFont font = form.font();
    // A font set in points has no pixel size and reports -1, so its size is worked out from the
    // form's resolution: 9 points at 96 dpi give 9 * 96 / 72 = 12 pixels.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * form.logicalDpiY() / 72.0);
    font.setPixelSize(pixels);
    // Goes down a pixel at a time. From 12 it tries 12, 11 and 10, and takes 9 without measuring.
    while (pixels > SmallestPixelSize && !captionsFit(form, font))
        font.setPixelSize(--pixels);
    form.setFont(font);
}

// Items of a warnings box listed in full; the rest are counted, and the box's
// details hold every one. A name's lines are listed to the measure of any
// other warning's, in the details too.
constexpr std::size_t ListedWarnings = 50;

QString quotedLine(std::string_view line, bool full)
{
    return QStringLiteral("«") + (full ? wholeFileText(line) : quotedFileText(line)) + QStringLiteral("»");
}

// Every line of a refused file, for the error's details.
QString badLinesText(const std::vector<BadLine>& badLines)
{
    QStringList lines;
    for (const BadLine& line : badLines)
        lines.append(QStringLiteral("строка %1: %2 — %3")
                         .arg(line.line + 1)
                         .arg(quotedLine(line.text, true), badLineReason(line)));
    return lines.join(QLatin1Char('\n'));
}

QString duplicateNameText(const DuplicateName& duplicate)
{
    return quotedFileText(duplicate.name) + QStringLiteral(" (") + linesText(duplicate.lines) + QLatin1Char(')');
}

QString readingWarningsText(const std::vector<ReadingWarning>& warnings)
{
    QStringList texts;
    for (const ReadingWarning& warning : warnings)
        texts.append(readingWarningText(warning));
    return texts.join(QLatin1Char('\n'));
}

// What the normalisation found, every item when `full`.
QString warningsText(const PointFileWarnings& warnings, bool full)
{
    // Each kind of warning that occurred makes one part, and a blank line separates the parts.
    QStringList parts;
    if (!warnings.reading.empty())
        parts.append(readingWarningsText(warnings.reading));
    if (const std::size_t count = warnings.duplicateNames.size()) {
        // Of 60 names the short text lists 50 and ends with "и ещё 10"; the full text lists all
        // 60. The cut names and skipped lines below follow the same rule.
        const std::size_t listed = full ? count : std::min(count, ListedWarnings);
        QStringList names;
        for (std::size_t i = 0; i < listed; ++i)
            names.append(duplicateNameText(warnings.duplicateNames[i]));
        if (listed < count)
            names.append(QStringLiteral("и ещё %1").arg(count - listed));
        parts.append(QStringLiteral("Повторяющиеся имена точек: ") + names.join(QStringLiteral("; ")));
    }
    if (const std::size_t count = warnings.cuts.names.size()) {
        const NameCuts& cuts = warnings.cuts;
        const std::size_t listed = full ? count : std::min(count, ListedWarnings);
        QStringList lines{QStringLiteral("Имена точек, обрезанные до %1 знаков: %2").arg(cuts.width).arg(count)};
        for (std::size_t i = 0; i < listed; ++i) {
            const CutName& cut = cuts.names[i];
            lines.append(QStringLiteral("строка %1: «%2» → «%3»")
                             .arg(cut.line + 1)
                             .arg(quotedFileText(cut.name), quotedFileText(cut.cut())));
        }
        if (listed < count)
            lines.append(QStringLiteral("и ещё %1").arg(count - listed));
        // The width suggested is that of the longest name, but no more than WidestName, the most
        // the field accepts. Where the longest name exceeds that, the text promises to keep only
        // most of the names whole.
        const auto whole = static_cast<int>(std::min<std::size_t>(cuts.longest, working_file::WidestName));
        lines.append(QStringLiteral("«Ширина имени» %1 сохранит %2.")
                         .arg(whole)
                         .arg(cuts.longest > working_file::WidestName ? QStringLiteral("большую часть из них")
                                                                      : QStringLiteral("их целиком")));
        parts.append(lines.join(QLatin1Char('\n')));
    }
    if (const std::size_t count = warnings.skippedLines.size()) {
        const std::size_t listed = full ? count : std::min(count, ListedWarnings);
        QStringList lines{QStringLiteral("Пропущено ошибочных строк: %1").arg(count)};
        for (std::size_t i = 0; i < listed; ++i) {
            const BadLine& line = warnings.skippedLines[i];
            lines.append(QStringLiteral("строка %1: %2 — %3")
                             .arg(line.line + 1)
                             .arg(quotedLine(line.text, full), badLineReason(line)));
        }
        if (listed < count)
            lines.append(QStringLiteral("и ещё %1").arg(count - listed));
        parts.append(lines.join(QLatin1Char('\n')));
    }
    // codeWarningsText does its own limiting, so the largest size_t stands for no limit.
    if (!warnings.codes.empty())
        parts.append(codeWarningsText(warnings.codes, full ? std::numeric_limits<std::size_t>::max() : ListedWarnings));
    return parts.join(QStringLiteral("\n\n"));
}

std::string parameterText(const MaskEdit* edit)
{
    return edit->parameterText().toStdString();
}

}  // namespace

// The first folder that exists wins, and the result is empty when neither does. cleanPath takes
// out the "..": for a program in /usr/bin the second candidate comes back as
// /usr/share/korvala/codes.
QString starterCodeTableFolder(const QString& programFolder)
{
    // Beside the program in its zip; under share/ where it is installed.
    for (const QString& folder :
         {programFolder + QStringLiteral("/codes"), programFolder + QStringLiteral("/../share/korvala/codes")})
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    return {};
}

QString guideName()
{
    return QStringLiteral("Руководство.html");
}

// The order matters: a guide beside the program is preferred to an installed or a built one. An
// empty result makes openGuide say that the guide was not found.
QString guideFile(const QString& programFolder)
{
    // Beside the program in its zip; under share/doc/korvala where it is
    // installed; in a build, where the build renders it.
    for (const QString& file : {programFolder + QLatin1Char('/') + guideName(),
                                programFolder + QStringLiteral("/../share/doc/korvala/") + guideName(),
                                programFolder + QStringLiteral("/../guide/") + guideName()})
        if (QFileInfo(file).isFile())
            return QDir::cleanPath(file);
    return {};
}

// A null argv0 counts as an empty name.
void setUpApplication(const char* argv0)
{
    initialiseResources();
    QApplication::setApplicationName(QString::fromLocal8Bit(applicationTitle(argv0 ? argv0 : "")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvala/korvala.ico")));
}

// The process ender and the guide opener are held as functions so that setProcessEnder and
// setGuideOpener can replace them. The default ender is std::_Exit, which runs no destructors or
// exit handlers, so whatever must reach the disk has to be written before it is called.
TfMain::TfMain(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TfMain>()),
      processEnder_([] { std::_Exit(0); }),
      guideOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      guideFolder_(QCoreApplication::applicationDirPath())
{
    // Done here as well as in setUpApplication, so that a window created without that call still
    // finds its icon.
    initialiseResources();
    ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(version::Caption));
    const std::pair<MaskEdit*, DrawingParameter> parameterFields[] = {
        {ui->MaskEdit1, DrawingParameter::NameHeight},
        {ui->MaskEdit2, DrawingParameter::ElevationHeight},
        {ui->MaskEdit3, DrawingParameter::MarkerRadius},
    };
    for (const auto& [edit, parameter] : parameterFields) {
        // A string_view need not end in a null, so the length is passed along with the data.
        const std::string_view text = defaultParameterText(parameter);
        edit->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    // The widths the list can hold, from the list's own limits.
    ui->SpinEdit1->setRange(working_file::NameWidth, working_file::WidestName);
    // Follows setRange, because a spin box forces its value into the range in force at the time.
    ui->SpinEdit1->setValue(working_file::NameWidth);
    ui->SpinEdit1->setToolTip(QStringLiteral("Сколько знаков имени точки сохраняют список и чертёж (%1–%2)")
                                  .arg(working_file::NameWidth)
                                  .arg(working_file::WidestName));
    // Has to follow setupUi, since it measures the captions against the sizes the form gives its
    // controls.
    fitFormFont(*this);
    // A fixed tool window with only a close box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt takes a tool window for a secondary one; closing this one must
    // still end the program.
    setAttribute(Qt::WA_QuitOnClose);
    // macOS would hide a tool window whenever the application is inactive.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setWindowIcon(QIcon(QStringLiteral(":/korvala/korvala.ico")));
    ui->Memo1->setLines(&lines_);
    ui->FileNameEdit3->setNameFilters(
        {QStringLiteral("Таблица кодов (*.csv *.txt)"), QStringLiteral("All File Types (*)")});
    ui->FileNameEdit3->setStartFolder(starterCodeTableFolder(QCoreApplication::applicationDirPath()));

    // Connected after the fields have received their first values, so that filling them runs no
    // command.
    connect(ui->Button1, &QPushButton::clicked, this, &TfMain::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfMain::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TfMain::Button3Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TfMain::Button6Click);
    connect(ui->FileNameEdit2, &FileNameEdit::textChanged, this, &TfMain::updatePreviewButton);
    connect(ui->Button4, &QPushButton::clicked, this, &TfMain::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TfMain::Button5Click);
    connect(ui->FileNameEdit1, &FileNameEdit::textChanged, this, &TfMain::FileNameEdit1Change);
    // F1 wherever the focus is in the window.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &TfMain::openGuide);
    // Queued: the error dialog opens once the focus has settled elsewhere.
    for (MaskEdit* field : {ui->MaskEdit1, ui->MaskEdit2, ui->MaskEdit3})
        connect(field, &MaskEdit::maskMismatch, this, &TfMain::maskMismatch, Qt::QueuedConnection);
}

// Defined here, where ui_tf_main.h makes Ui::TfMain a complete type; unique_ptr needs that to
// delete it.
TfMain::~TfMain() = default;

void TfMain::openWithFile(const QString& fileName)
{
    ui->FileNameEdit1->lineEdit()->setText(fileName);
}

std::string TfMain::sourceFileName() const
{
    return fileNameBytes(ui->FileNameEdit1->text());
}

Settings TfMain::settings() const
{
    // With no table named, settings.codes keeps its default. A named table that cannot be loaded
    // makes this method throw, so a command does not go on without the codes the user asked for.
    Settings settings;
    settings.fields = {parameterText(ui->MaskEdit1), parameterText(ui->MaskEdit2), parameterText(ui->MaskEdit3)};
    settings.nameWidth = ui->SpinEdit1->value();
    settings.drawing = {.elevationAsZ = ui->CheckBox1->isChecked(), .attributes = ui->CheckBox2->isChecked()};
    // Read anew for every command: a table mended meanwhile is the one used.
    if (const QString table = ui->FileNameEdit3->text(); !table.isEmpty()) {
        try {
            settings.codes = std::make_shared<const CodeTable>(loadCodeTable(fileNameBytes(table)));
        } catch (EInOutError& error) {
            // Which file it was, beside the file's own error.
            error.setDetails((QStringLiteral("Таблица кодов: ") + table).toStdString());
            // A bare throw passes on the same object, with its own type and the details just set;
            // throwing a copy by name could lose the derived type.
            throw;
        }
    }
    return settings;
}

void TfMain::showDrawingFileName(const std::string& fileName)
{
    ui->FileNameEdit2->setText(fileNameText(fileName));
}

void TfMain::clearLog()
{
    // A cleared or reloaded log is announced with linesReset, an added line with linesAppended.
    // Either call comes after lines_ has changed, so that Memo1 finds the new state.
    lines_.clear();
    ui->Memo1->linesReset();
}

void TfMain::appendLog(std::string_view line)
{
    lines_.append(line);
    ui->Memo1->linesAppended();
}

void TfMain::appendLogMessage(std::string_view line)
{
    lines_.appendOwnText(line);
    ui->Memo1->linesAppended();
}

void TfMain::loadLog(const std::string& fileName)
{
    lines_.loadFromFile(fileName);
    ui->Memo1->linesReset();
}

void TfMain::saveLog(const std::string& fileName)
{
    lines_.saveToFile(fileName);
}

const LineList& TfMain::logLines() const
{
    return lines_;
}

void TfMain::setCommandEnabled(Command command, bool enabled)
{
    // Indexed by the value of Command, so this order must match the enumerators. Button6 is not
    // among them: updatePreviewButton alone decides its state here.
    QPushButton* const buttons[] = {ui->Button1, ui->Button2, ui->Button3, ui->Button4, ui->Button5};
    buttons[static_cast<int>(command)]->setEnabled(enabled);
}

void TfMain::showMessage(const std::string& text)
{
    showMessageBox(this, displayText(text));
}

void TfMain::focusSourceFileName()
{
    ui->FileNameEdit1->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void TfMain::runReadSource()
{
    // Runs outside runGuarded, so an exception goes on to the caller and opens no dialog here.
    korvala::readSource(*this);
}

void TfMain::endProcess()
{
    // Comes back if the ender does, as with the empty one korvala-screenshot sets, so a caller
    // must not count on the process being gone.
    processEnder_();
}

void TfMain::setProcessEnder(std::function<void()> ender)
{
    processEnder_ = std::move(ender);
}

std::optional<PointFormatChoice> TfMain::choosePointFormat(const PointFormatQuestion& question)
{
    // Only this reason is settled by a yes or no first; for the others the format dialog opens
    // straight away. In this branch nullopt means that the file is read as before, whether because
    // no other format was found or because the user declined it.
    if (question.reason == FormatQuestionReason::DoubtfulAsEver) {
        // The file reads as ever; the other reading is only offered.
        if (!question.detection.format)
            return std::nullopt;
        const PointFileFormat& offered = *question.detection.format;
        QString text =
            QStringLiteral("Файл читается как прежде: %1, но, возможно, значит другое")
                .arg(columnsText({ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation}));
        text += question.warnings.empty() ? QStringLiteral(".")
                                          : QStringLiteral(":\n") + readingWarningsText(question.warnings);
        // firstDataLine counts from zero: 2 is shown as "строки 3".
        text += QStringLiteral("\n\nОткрыть «Формат файла точек» с прочтением %1, точки со строки %2? "
                               "«Нет» — читать как прежде.")
                    .arg(columnsText(offered.columns), QString::number(offered.firstDataLine + 1));
        if (!askYesNo(this, text))
            return std::nullopt;
    }
    return askPointFormat(this, question);
}

bool TfMain::firstLineIsPoint(std::string_view firstLine)
{
    // "Нет" gives false, which keeps the line a heading.
    return askYesNo(this, QStringLiteral("Первая строка файла читается как точка: %1. Считать её точкой? "
                                         "«Нет» — она заголовок, как прежде.")
                              .arg(quotedLine(firstLine, false)));
}

void TfMain::showWarnings(const PointFileWarnings& warnings)
{
    if (warnings.empty())
        return;
    // The details are given only when they hold more than the box itself. With 50 duplicate names
    // and nothing else the two texts are equal and there are no details; with 51 the details list
    // the one that the box only counts.
    const QString text = warningsText(warnings, false);
    const QString full = warningsText(warnings, true);
    showMessageBox(this, text, full == text ? QString() : full);
}

void TfMain::runGuarded(const std::function<void()>& command)
{
    // The outcome is kept in these variables because the dialog opens after the handlers have
    // finished.
    bool failed = false;
    std::string message;
    std::string details;
    {
        // The inner block ends the busy cursor before the error dialog opens, so the user does not
        // answer it under a waiting cursor.
        BusyCursor busy;
        // Handlers are tried in order, so the two errors that carry lists of lines or problems
        // stand before the general Exception; placed after it, they could lose those lists. The
        // last two handlers leave the details empty.
        try {
            command();
        } catch (const EPointInputError& error) {
            failed = true;
            message = error.message();
            details = badLinesText(error.badLines()).toStdString();
        } catch (const ECodeTableError& error) {
            failed = true;
            message = error.message();
            details = codeTableProblemsText(error.problems()).toStdString();
        } catch (const Exception& error) {
            failed = true;
            message = error.message();
            details = error.details();
        } catch (const std::exception& error) {
            failed = true;
            message = error.what();
        } catch (...) {
            failed = true;
            message = "Unknown error";
        }
    }
    // The dialog returns true when the user chooses to abort, and only then is the process ended;
    // otherwise the window stays open and can be used further.
    if (failed && showErrorDialog(this, message, details))
        processEnder_();
}

void TfMain::Button1Click()
{
    runGuarded([this] { korvala::readSource(*this); });
}

void TfMain::Button2Click()
{
    runGuarded([this] { korvala::normalise(*this); });
}

void TfMain::Button3Click()
{
    runGuarded([this] { korvala::exportDrawing(*this); });
    // An export can create the file while its name in the field stays the same, and then no
    // textChanged would enable the button. It runs after a failed export too, since runGuarded
    // returns normally from that.
    updatePreviewButton();
}

void TfMain::Button6Click()
{
    // The name is read at the moment of the click. A drawing that cannot be read throws here and
    // ends in the error dialog; one that can gets a window owned by this one, which is deleted
    // with it at the latest.
    runGuarded([this] {
        const QString name = ui->FileNameEdit2->text();
        openPreview(name, fileNameBytes(name), this);
    });
}

void TfMain::openGuide()
{
    const QString guide = guideFile(guideFolder_);
    // Two failures are told apart: no guide in any of the known places, and a guide that the
    // opener could not open.
    if (guide.isEmpty()) {
        showMessageBox(this,
                       QStringLiteral("Руководство пользователя (%1) не найдено рядом с программой.").arg(guideName()));
        return;
    }
    if (!guideOpener_(QUrl::fromLocalFile(guide)))
        showMessageBox(
            this,
            QStringLiteral("Не удалось открыть руководство пользователя: %1").arg(QDir::toNativeSeparators(guide)));
}

void TfMain::setGuideOpener(std::function<bool(const QUrl&)> opener, const QString& programFolder)
{
    // Both are replaced together: the opener and the folder in which guideFile starts its search.
    guideOpener_ = std::move(opener);
    guideFolder_ = programFolder;
}

void TfMain::updatePreviewButton()
{
    const QString name = ui->FileNameEdit2->text();
    // The disk is looked at only when the name changes or an export ends, so a file deleted in
    // between leaves the button enabled; the click then reports the failure.
    ui->Button6->setEnabled(!name.isEmpty() && isExistingFile(fileNameBytes(name)));
}

void TfMain::Button4Click()
{
    runGuarded([this] { korvala::writeSample(*this); });
}

void TfMain::Button5Click()
{
    runGuarded([this] { korvala::exitProgram(*this); });
}

void TfMain::FileNameEdit1Change()
{
    runGuarded([this] { korvala::sourceNameChanged(*this); });
}

void TfMain::maskMismatch()
{
    // Thrown inside runGuarded so that a bad field is reported by the same dialog as a failed
    // command, with the same choice to abort.
    runGuarded([] { throw Exception(MaskMismatchMessage); });
}

void TfMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance when the window is restored,
    // and must not pull it away from where the user has moved it.
    if (event->spontaneous())
        return;
    // Centred on the screen whenever shown; no stored position.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen there is nothing to centre on, and the window keeps its position.
    if (!screen)
        return;
    // The frame includes the title bar, and move() places the frame's corner, so the whole window
    // is centred. A frame of 600 by 400 on a free area of 1920 by 1040 starting at 0, 0 goes to
    // 660, 320.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

}  // namespace korvala
