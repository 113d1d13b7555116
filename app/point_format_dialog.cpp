/*
 * Asks the user how a file of points is to be read, and words in Russian what the reader reports:
 * why no format was found, what is wrong with a bad line, what to check afterwards. All settings
 * meet in settingsChanged(), which builds a format from the controls and shows the file read by
 * it: a short file is read at once, a long one shows its head first while a worker thread reads
 * the whole and reports back through the event loop. format_ is what the controls ask for now and
 * readFormat_ what the reading in sight was made by, so a late result can be told from a current
 * one. askPointFormat() runs the dialog, or hands it to an answer function set beforehand, and
 * gives back a choice only if it was accepted.
 */
#include "app/point_format_dialog.h"

#include "app/code_texts.h"
#include "app/dialogs.h"
#include "points/gsi_words.h"
#include "points/point_fields.h"
#include "reading/reading_plan.h"
#include "textio/separators.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

namespace korvala {

namespace {

// Fills the separator combo and names separators in messages. The combo keeps the enum value
// beside the text, so the order here is free, but a separator missing from the table could not be
// selected: applyFormat() would get -1 from findData() and leave the combo without a current item.
constexpr std::array<std::pair<FieldSeparator, const char*>, 5> SeparatorTexts = {{
    {FieldSeparator::Whitespace, "пробелы"},
    {FieldSeparator::Tab, "табуляция"},
    {FieldSeparator::Semicolon, "точка с запятой"},
    {FieldSeparator::Comma, "запятая"},
    {FieldSeparator::Pipe, "вертикальная черта"},
}};

// Point has to stay first and Comma second, since markText() picks the text by its place and not
// by its enum value.
constexpr std::array<std::pair<DecimalMark, const char*>, 2> MarkTexts = {{
    {DecimalMark::Point, "точка"},
    {DecimalMark::Comma, "запятая"},
}};

// By ColumnRole's order, so a combo's index is the role.
constexpr std::array<const char*, 6> RoleTexts = {"Имя", "X (север)", "Y (восток)", "Отметка", "Код", "Не читать"};
// Three things share this order: ColumnRole's values, RoleTexts and the letters in roleLetters().
// rebuildRoleCombos() turns a role into a combo index by a plain cast, and columnRoleChanged()
// turns the index back through this array: index 2 shows "Y (восток)" and gives Easting. A new
// role has to be put at the same place in each.
constexpr ColumnRole AllRoles[] = {ColumnRole::Name,      ColumnRole::Northing, ColumnRole::Easting,
                                   ColumnRole::Elevation, ColumnRole::Code,     ColumnRole::Ignored};

// A separator that is not in the table comes out as an empty text, not as an error.
QString separatorText(FieldSeparator separator)
{
    for (const auto& [value, text] : SeparatorTexts)
        if (value == separator)
            return QString::fromUtf8(text);
    return {};
}

QString markText(DecimalMark mark)
{
    return QString::fromUtf8(mark == DecimalMark::Point ? MarkTexts[0].second : MarkTexts[1].second);
}

// The order field's letters, in the reader's own words.
const std::string& roleLetters()
{
    // Built once from AllRoles, so the letter at place i stands for AllRoles[i]. rolesOfLetters()
    // rests on this, and on columnOrderText() writing one character for each role.
    static const std::string letters = columnOrderText({std::begin(AllRoles), std::end(AllRoles)});
    return letters;
}

// The order text without the blanks a user may type between letters.
std::string orderLetters(const QString& text)
{
    std::string letters;
    // Lower case is taken too: "p n e z" becomes "PNEZ". A character outside Latin-1, such as a
    // Cyrillic letter typed by mistake, becomes '\0' here and stays in the result, so the order is
    // refused instead of being read with a column fewer.
    for (const QChar c : text)
        if (!c.isSpace())
            letters += c.toUpper().toLatin1();
    return letters;
}

// Roles of the letters one by one, for the column combos, also where the
// order as a whole is refused; nothing for a letter that names no role.
std::optional<std::vector<ColumnRole>> rolesOfLetters(const std::string& letters)
{
    std::vector<ColumnRole> roles;
    for (const char letter : letters) {
        // The place of the letter is the index of its role. If the letters run PNEZD-, as the
        // field's label has them, 'Z' is found at 3 and gives AllRoles[3], Elevation.
        const std::size_t at = letter == '\0' ? std::string::npos : roleLetters().find(letter);
        if (at == std::string::npos)
            return std::nullopt;
        roles.push_back(AllRoles[at]);
    }
    return roles;
}

// Lines after the preamble read at once for the table while the whole file
// is read in the background: room for its first points among bad lines.
constexpr std::size_t HeadLines = 500;
// Rows of the table of the lines before the points; the counts say how
// many there are.
constexpr std::size_t ShownLinesBefore = 200;

// Boils a reading down to what the dialog shows: the counts cover the whole reading, the points
// and bad lines are cut to the first few. The reading is taken by value so that its vectors can be
// moved out instead of copied. Without a code table the summary carries no code check.
ReadingSummary summarise(PointFileReading reading, const CodeTable* codes = nullptr)
{
    ReadingSummary summary;
    // Before the points are cut to those shown: lines join any of them.
    if (codes)
        summary.codes = checkCodes(*codes, reading.points);
    // The count has to be taken before the cut below, since the dialog states the number of points
    // and refuses a file without points by it. The min() in the cut keeps resize() from growing a
    // short list with empty points.
    summary.pointCount = reading.points.size();
    reading.points.resize(std::min(reading.points.size(), PointFormatDialog::ShownPoints));
    summary.points = std::move(reading.points);
    summary.badLineCount = reading.badLines.size();
    reading.badLines.resize(std::min(reading.badLines.size(), PointFormatDialog::ShownBadLines));
    summary.badLines = std::move(reading.badLines);
    summary.header = reading.header;
    for (const InnerHeader& header : reading.innerHeaders)
        summary.innerHeaders.push_back(header.line);
    summary.preamble = std::move(reading.preamble);
    // Assigns the LineCounts base part alone, which brings over the line counts that are not
    // copied by name above. The moves before this emptied some vectors of the reading, but left
    // those counts as they were.
    static_cast<LineCounts&>(summary) = reading;
    return summary;
}

// The lines before the points and the first lines after them by `format`:
// the lines before them are only told apart, which is quick.
ReadingSummary readHead(const std::vector<std::string_view>& lines, const std::vector<BadLine>& unreadable,
                        const PointFileFormat& format)
{
    // The head ends HeadLines after the first data line, or at the end of the file: with
    // firstDataLine 3, a file of 10000 lines gives 503 and one of 300 lines gives 300. The inner
    // min() bounds a first line set past the end before anything is added to it, and the outer one
    // keeps first(to) within the lines, which std::span requires.
    const std::size_t to = std::min(lines.size(), std::min(format.firstDataLine, lines.size()) + HeadLines);
    // No code table is passed, so the summary of a head has no code check; that is made on the
    // whole file only.
    return summarise(readPointFile(std::span(lines).first(to), format, unreadable));
}

// A text of the file quoted in a sentence, cut where it would swamp it.
QString inGuillemets(std::string_view text)
{
    return QStringLiteral("«") + quotedFileText(text) + QStringLiteral("»");
}

// Fixed notation with three decimals, so a large coordinate is not turned into exponent form:
// 6543210.5 shows as "6543210.500". QString::number() writes a point whatever the system's locale.
QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// The table is made without a parent; the caller has to put it into a layout, which gives it a
// parent and so an owner. Editing is off, since the tables show a reading and changes in them
// would go nowhere.
QTableWidget* makeTable(const QStringList& headers, const char* name)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// The table takes over the new item and deletes the one it replaces, so refilling a table needs no
// clean-up of single cells. The cell has to exist already: callers set the row count first.
void setCell(QTableWidget* table, int row, int column, const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

// What the file's text was read as, and why.
QString encodingText(const PointFormatQuestion& question)
{
    // The three encodings known by a byte order mark return at once. Utf8 leaves the switch, and
    // question.text then says which code the text was read in, with the reason added only where
    // byLetters() holds.
    switch (question.encoding) {
    case TextEncoding::Utf8WithMark: return QStringLiteral("UTF-8 (по метке порядка байтов)");
    case TextEncoding::Utf16LE: return QStringLiteral("UTF-16 LE (по метке порядка байтов)");
    case TextEncoding::Utf16BE: return QStringLiteral("UTF-16 BE (по метке порядка байтов)");
    case TextEncoding::Utf8: break;
    }
    const QString name = QString::fromStdString(std::string(textCodeName(question.text.code)));
    if (question.text.byLetters())
        return name + QStringLiteral(" (определена по буквам)");
    return name;
}

// A file without lines still gets a dialog.
const std::vector<std::string_view>& linesOf(const PointFormatQuestion& question)
{
    // Static because a reference is returned: a local vector would be gone before the caller could
    // use it. A null question.lines thus reads as a file of no lines.
    static const std::vector<std::string_view> none;
    return question.lines ? *question.lines : none;
}

const std::vector<BadLine>& unreadableOf(const PointFormatQuestion& question)
{
    // Static for the same reason as in linesOf(); a null pointer means that no line was found
    // unreadable.
    static const std::vector<BadLine> none;
    return question.unreadable ? *question.unreadable : none;
}

PointFormatDialogAnswer& dialogAnswer()
{
    // One answer for the whole program, made on first use and empty until
    // setPointFormatDialogAnswer() fills it. While it is empty, askPointFormat() shows the dialog
    // to the user.
    static PointFormatDialogAnswer answer;
    return answer;
}

}  // namespace

// A file of backgroundLines lines or more is read on the worker thread, a shorter one within
// settingsChanged(). The order of steps matters: gsi_ and readings_ are set first because the
// widgets and the format depend on them, then the widgets are built, then the start format is
// written into them.
PointFormatDialog::PointFormatDialog(const PointFormatQuestion& question, QWidget* parent, std::size_t backgroundLines)
    : QDialog(parent),
      lines_(linesOf(question)),
      unreadable_(unreadableOf(question)),
      backgroundLines_(backgroundLines),
      nameWidth_(question.nameWidth),
      codes_(question.codes),
      detection_(question.detection)
{
    setObjectName(QStringLiteral("PointFormatDialog"));
    setWindowTitle(QStringLiteral("Формат файла точек"));
    setModal(true);

    PointFileFormat start;
    if (question.detection.format) {
        start = *question.detection.format;
        gsi_ = start.kind == PointFileKind::LeicaGsi;
        // The proposed format goes first and the alternatives after it, so the format the dialog
        // starts with is entry 0, and settingsChanged() finds it there when it sets the combo of
        // readings.
        readings_.push_back(start);
        readings_.insert(readings_.end(), question.detection.alternatives.begin(),
                         question.detection.alternatives.end());
    } else {
        // The shape this program has always read: a header, then P X Y Z.
        start.columns = {ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation};
    }
    // Has to come before applyFormat(), which writes into the widgets made here, and after
    // readings_ is filled, since the combo of readings is made only for more than one of them.
    buildWidgets(question);
    applyFormat(start);
    // In a GSI file the words themselves say what they hold, so the settings have no say:
    // settingsChanged() ignores them when gsi_ is set, and they are greyed out to show it.
    if (gsi_) {
        for (QWidget* setting :
             std::initializer_list<QWidget*>{separatorCombo_, markCombo_, firstLineSpin_, orderEdit_})
            setting->setEnabled(false);
        // The role combos come into being when the order field's text changes, that is within
        // applyFormat(), so they cannot be disabled any earlier than this.
        for (QComboBox* combo : roleCombos_)
            combo->setEnabled(false);
        // The format is still the one applyFormat() has just set, so the file is not read again: a
        // short file's reading is shown once more, and for a long one the reader at work keeps a
        // second from being started.
        settingsChanged();
    }
    resize(760, 680);
}

// Closing the dialog while a long file is being read waits here until the worker is through. A
// std::thread still joinable when it is destroyed would end the program. The readingDone() call
// the worker may have queued is dropped by Qt together with its receiver.
PointFormatDialog::~PointFormatDialog()
{
    // The reader reads the question's lines, which end with the question.
    if (reader_.joinable())
        reader_.join();
}

// Makes the widgets once, empty of any reading; applyFormat() fills them afterwards. Widgets
// without a parent here get one from the layouts they are added to. readingCombo_ and codesLabel_
// are made only where there is something to show in them, so other methods have to test them for
// null.
void PointFormatDialog::buildWidgets(const PointFormatQuestion& question)
{
    auto* layout = new QVBoxLayout(this);

    if (!question.fileName.empty()) {
        auto* file = new QLabel(QStringLiteral("Файл: ") + displayText(question.fileName));
        file->setObjectName(QStringLiteral("fileName"));
        // Without this QLabel guesses the format, and a name holding something like "<b>" would be
        // shown as markup. The other labels that can carry text of the file are set to plain text
        // for the same reason.
        file->setTextFormat(Qt::PlainText);
        layout->addWidget(file);
    }
    if (!question.text.ascii || question.encoding != TextEncoding::Utf8) {
        auto* encoding = new QLabel(QStringLiteral("Кодировка: ") + encodingText(question));
        encoding->setObjectName(QStringLiteral("encoding"));
        layout->addWidget(encoding);
    }

    // At most one note is shown, the first that applies: no format was found, the file is GSI, or
    // the file is read as before and the dialog only proposes another reading. Otherwise the label
    // is not made at all.
    QString note;
    if (!question.detection.format) {
        note = QStringLiteral("Формат файла не определён: ") + detectionProblemText(question.detection.why)
               + QStringLiteral(".\nЗадайте его сами; ниже видно, как читаются точки.");
    } else if (question.detection.format->kind == PointFileKind::LeicaGsi) {
        note = QStringLiteral("Leica GSI: номер точки из слова %1, Y из %2, X из %3, отметка из %4, код из %5.")
                   .arg(gsiWordOf(ColumnRole::Name))
                   .arg(gsiWordOf(ColumnRole::Easting))
                   .arg(gsiWordOf(ColumnRole::Northing))
                   .arg(gsiWordOf(ColumnRole::Elevation))
                   .arg(gsiWordOf(ColumnRole::Code));
    } else if (question.reason == FormatQuestionReason::DoubtfulAsEver) {
        note =
            QStringLiteral("Файл читается как прежде: %1. Ниже показано предложенное прочтение: «ОК» читает "
                           "файл по нему, «Отмена» — как прежде.")
                .arg(columnsText({ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation}));
    }
    if (!note.isEmpty()) {
        auto* problem = new QLabel(note);
        problem->setObjectName(QStringLiteral("problem"));
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        layout->addWidget(problem);
    }

    if (readings_.size() > 1) {
        // The rules found more than one reading with other points: the user
        // must see that this is a choice, not a finding.
        auto* caption = new QLabel(QStringLiteral("Файл читается по-разному. Выберите прочтение:"));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        layout->addWidget(caption);
        readingCombo_ = new QComboBox;
        readingCombo_->setObjectName(QStringLiteral("reading"));
        // Item i has to stand for readings_[i], as readingChosen() and settingsChanged() go by the
        // index. Each description reads the head of the file by its format, so its cost is bounded
        // by HeadLines beyond the preamble and not by the file's length.
        for (std::size_t i = 0; i < readings_.size(); ++i)
            readingCombo_->addItem(QString::number(i + 1) + QStringLiteral(". ") + readingDescription(readings_[i]));
        // Connected after the items are in: the first item added to an empty combo becomes the
        // current one and sends currentIndexChanged, which would call applyFormat() while the
        // widgets it writes to are not yet made.
        connect(readingCombo_, &QComboBox::currentIndexChanged, this, &PointFormatDialog::readingChosen);
        layout->addWidget(readingCombo_);
    }

    auto* form = new QFormLayout;
    separatorCombo_ = new QComboBox;
    separatorCombo_->setObjectName(QStringLiteral("separator"));
    for (const auto& [separator, text] : SeparatorTexts)
        separatorCombo_->addItem(QString::fromUtf8(text), static_cast<int>(separator));
    form->addRow(QStringLiteral("Разделитель полей:"), separatorCombo_);

    markCombo_ = new QComboBox;
    markCombo_->setObjectName(QStringLiteral("decimalMark"));
    for (const auto& [mark, text] : MarkTexts)
        markCombo_->addItem(QString::fromUtf8(text), static_cast<int>(mark));
    form->addRow(QStringLiteral("Десятичный знак:"), markCombo_);

    firstLineSpin_ = new QSpinBox;
    firstLineSpin_->setObjectName(QStringLiteral("firstDataLine"));
    // Lines are counted from 1 here and from 0 in the format. The clamp gives a file of 250 lines
    // the range 1 to 250, an empty file 1 to 1 instead of a range that ends before it starts, and
    // keeps a huge count within int.
    firstLineSpin_->setRange(1, static_cast<int>(std::clamp<std::size_t>(lines_.size(), 1, INT_MAX)));
    // A number typed digit by digit is read once, not at each digit.
    firstLineSpin_->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Первая строка точек:"), firstLineSpin_);

    orderEdit_ = new QLineEdit;
    orderEdit_->setObjectName(QStringLiteral("columnOrder"));
    orderEdit_->setToolTip(QStringLiteral("По букве на столбец: P имя, N X (север), E Y (восток), Z отметка, D код, "
                                          "- не читать"));
    form->addRow(QStringLiteral("Порядок столбцов (P N E Z D -):"), orderEdit_);

    auto* roles = new QWidget;
    rolesLayout_ = new QHBoxLayout(roles);
    rolesLayout_->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the row: rebuildRoleCombos() inserts the combos before
    // it, which keeps them together on the left.
    rolesLayout_->addStretch();
    form->addRow(QStringLiteral("Столбцы:"), roles);

    orderNote_ = new QLabel;
    orderNote_->setObjectName(QStringLiteral("orderNote"));
    orderNote_->setTextFormat(Qt::PlainText);
    form->addRow(QString(), orderNote_);
    layout->addLayout(form);

    readingNote_ = new QLabel;
    readingNote_->setObjectName(QStringLiteral("readingNote"));
    readingNote_->setTextFormat(Qt::PlainText);
    readingNote_->setWordWrap(true);
    QFont bold = readingNote_->font();
    bold.setBold(true);
    readingNote_->setFont(bold);
    readingNote_->hide();
    layout->addWidget(readingNote_);

    beforePointsCaption_ = new QLabel(QStringLiteral("Строки до точек:"));
    layout->addWidget(beforePointsCaption_);
    beforePointsTable_ = makeTable({QStringLiteral("Строка"), QStringLiteral("Текст"), QStringLiteral("Чем считается")},
                                   "linesBeforePoints");
    beforePointsTable_->verticalHeader()->hide();
    beforePointsTable_->setWordWrap(false);
    // makeTable() lets the last column take the spare width. Here the text column is to have it,
    // while the line number and the kind are as wide as their contents.
    beforePointsTable_->horizontalHeader()->setStretchLastSection(false);
    beforePointsTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    beforePointsTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    beforePointsTable_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // A usual preamble, a few lines and the header, seen without scrolling.
    beforePointsTable_->setMinimumHeight(beforePointsTable_->horizontalHeader()->sizeHint().height()
                                         + 4 * beforePointsTable_->verticalHeader()->defaultSectionSize()
                                         + 2 * beforePointsTable_->frameWidth());
    // The three tables share the spare height as 1 : 3 : 2: lines before the points, points, bad
    // lines. When the first is hidden, the other two take its share.
    layout->addWidget(beforePointsTable_, 1);

    layout->addWidget(new QLabel(QStringLiteral("Первые точки, как они будут прочитаны:")));
    pointsTable_ = makeTable(
        {QStringLiteral("Имя"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Код")},
        "points");
    layout->addWidget(pointsTable_, 3);

    countsLabel_ = new QLabel;
    countsLabel_->setObjectName(QStringLiteral("counts"));
    countsLabel_->setTextFormat(Qt::PlainText);
    countsLabel_->setWordWrap(true);
    layout->addWidget(countsLabel_);
    if (codes_) {
        codesLabel_ = new QLabel;
        codesLabel_->setObjectName(QStringLiteral("codes"));
        codesLabel_->setTextFormat(Qt::PlainText);
        codesLabel_->setWordWrap(true);
        layout->addWidget(codesLabel_);
    }
    layout->addWidget(new QLabel(QStringLiteral("Ошибочные строки:")));

    badLinesTable_ =
        makeTable({QStringLiteral("Строка"), QStringLiteral("Текст"), QStringLiteral("Причина")}, "badLines");
    badLinesTable_->verticalHeader()->hide();
    badLinesTable_->setWordWrap(false);
    badLinesTable_->horizontalHeader()->setStretchLastSection(false);
    badLinesTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    badLinesTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A fixed start width: fitted to its contents, one long reason could take the room of the
    // line's text.
    badLinesTable_->setColumnWidth(2, 240);
    layout->addWidget(badLinesTable_, 2);

    skipBadLines_ = new QCheckBox(QStringLiteral("Пропустить ошибочные строки"));
    skipBadLines_->setObjectName(QStringLiteral("skipBadLines"));
    layout->addWidget(skipBadLines_);

    statusLabel_ = new QLabel;
    statusLabel_->setObjectName(QStringLiteral("status"));
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setWordWrap(true);
    layout->addWidget(statusLabel_);

    auto* buttons = new QDialogButtonBox;
    okButton_ = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    okButton_->setObjectName(QStringLiteral("ok"));
    // Enter presses this button. Whether it is enabled is decided in updateAcceptance() alone.
    okButton_->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PointFormatDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PointFormatDialog::reject);
    layout->addWidget(buttons);

    // Connected at the end, when all widgets exist. Filling the combos above changes their current
    // index, and settingsChanged() reads the separator, mark, first line and order together.
    connect(separatorCombo_, &QComboBox::currentIndexChanged, this, &PointFormatDialog::settingsChanged);
    connect(markCombo_, &QComboBox::currentIndexChanged, this, &PointFormatDialog::settingsChanged);
    connect(firstLineSpin_, &QSpinBox::valueChanged, this, &PointFormatDialog::settingsChanged);
    connect(orderEdit_, &QLineEdit::textChanged, this, &PointFormatDialog::orderTextChanged);
    // Skipping bad lines changes nothing in how the file is read, only whether the reading may be
    // accepted, so the box does not go through settingsChanged() and starts no new reading.
    connect(skipBadLines_, &QCheckBox::toggled, this, &PointFormatDialog::updateAcceptance);
}

// A refused call leaves result() as it was, so askPointFormat(), which sets it to Rejected before
// an answer function runs, then reports that there is no choice.
void PointFormatDialog::accept()
{
    // Enter or a direct call must not take a format the button refuses.
    if (okButton_->isEnabled())
        QDialog::accept();
}

PointFormatChoice PointFormatDialog::choice() const
{
    // Without a valid column order format_ is empty and a default format stands in for it.
    // askPointFormat() tests format() first and does not pass such a choice on.
    return {format_.value_or(PointFileFormat{}), skipBadLines_->isChecked(), true};
}

void PointFormatDialog::applyFormat(const PointFileFormat& format)
{
    // Each setter below sends its change signal, and settingsChanged() would read the file by a
    // mixture of old and new settings, up to four times over. The flag makes it return at once
    // until all are set. orderTextChanged() does not test the flag, so the role combos are still
    // rebuilt to match the new order.
    applying_ = true;
    separatorCombo_->setCurrentIndex(separatorCombo_->findData(static_cast<int>(format.separator)));
    markCombo_->setCurrentIndex(markCombo_->findData(static_cast<int>(format.decimalMark)));
    // From 0-based to 1-based: line index 2 shows as 3. Bounding by INT_MAX - 1 before the cast
    // leaves room for adding 1 without overflow; the spin box then keeps the value within its own
    // range.
    firstLineSpin_->setValue(static_cast<int>(std::min<std::size_t>(format.firstDataLine, INT_MAX - 1)) + 1);
    orderEdit_->setText(QString::fromStdString(columnOrderText(format.columns)));
    applying_ = false;
    // Called outright, since the signals were ignored above and a format equal to the present
    // settings would not have sent any.
    settingsChanged();
}

void PointFormatDialog::readingChosen(int index)
{
    // A combo without a choice has index -1, which selects no reading; the test comes before the
    // cast, which would turn it into a huge index.
    if (index >= 0 && static_cast<std::size_t>(index) < readings_.size())
        applyFormat(readings_[static_cast<std::size_t>(index)]);
}

void PointFormatDialog::orderTextChanged()
{
    // The combos follow the letters even where the order as a whole is refused: "PNE" lacks the
    // elevation, yet shows three combos in which this can be put right. With a letter that names
    // no role they stay as they were.
    if (const std::optional<std::vector<ColumnRole>> roles = rolesOfLetters(orderLetters(orderEdit_->text())))
        rebuildRoleCombos(*roles);
    settingsChanged();
}

void PointFormatDialog::rebuildRoleCombos(const std::vector<ColumnRole>& roles)
{
    // Combos are made anew only when their number changes. This matters beyond speed: a choice in
    // a combo comes back here through columnRoleChanged() and the order field while that combo is
    // still sending its signal, and deleting it then would crash. That path gives one role for
    // each combo, so the numbers are equal and the combos live on.
    if (roleCombos_.size() != roles.size()) {
        for (QComboBox* combo : roleCombos_)
            delete combo;
        roleCombos_.clear();
        for (std::size_t i = 0; i < roles.size(); ++i) {
            auto* combo = new QComboBox;
            combo->setObjectName(QStringLiteral("column%1").arg(i + 1));
            combo->setToolTip(QStringLiteral("Столбец %1").arg(i + 1));
            for (const char* text : RoleTexts)
                combo->addItem(QString::fromUtf8(text));
            // Index i puts the combo after the earlier ones and before the stretch. The signal is
            // connected only once the items are in, so adding them reports no change.
            rolesLayout_->insertWidget(static_cast<int>(i), combo);
            connect(combo, &QComboBox::currentIndexChanged, this, &PointFormatDialog::columnRoleChanged);
            roleCombos_.push_back(combo);
        }
    }
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // Unblocked, the first index set would run columnRoleChanged() with the other combos still
        // on their old roles, and it would overwrite the order the user is typing.
        const QSignalBlocker blocker(roleCombos_[i]);
        roleCombos_[i]->setCurrentIndex(static_cast<int>(roles[i]));
    }
}

void PointFormatDialog::columnRoleChanged()
{
    // Takes the roles from all combos, not just the changed one, and writes them as letters. With
    // P N E Z in sight, setting the fourth to "Не читать" gives "PNE-", which settingsChanged()
    // then refuses for want of an elevation.
    std::vector<ColumnRole> roles;
    for (const QComboBox* combo : roleCombos_)
        roles.push_back(AllRoles[combo->currentIndex()]);
    // The order field is the one home of the roles; it reads the file again.
    orderEdit_->setText(QString::fromStdString(columnOrderText(roles)));
}

// The one place where the controls become a format. It leaves format_, the tables, the notes and
// the OK button in step with each other, whichever control changed.
void PointFormatDialog::settingsChanged()
{
    if (applying_)
        return;
    std::optional<std::vector<ColumnRole>> columns = parseColumnOrder(orderLetters(orderEdit_->text()));
    // GSI has no column order, so an empty one is put in place of whatever was parsed; otherwise
    // the test below could refuse the file for the text of a disabled field.
    if (gsi_)
        columns.emplace();
    // A worker still reading is left to finish: readingDone() finds format_ empty, drops the
    // result and starts nothing, and the next valid order starts a reading again.
    if (!columns) {
        // No reading for a refused order: the last reading stays in sight
        // while the user types on.
        format_.reset();
        orderNote_->setText(QStringLiteral("Порядок не читается: по букве на столбец, N, E и Z обязательны, "
                                           "каждая буква, кроме «-», не более одного раза."));
        updateAcceptance();
        return;
    }
    PointFileFormat format;
    format.separator = static_cast<FieldSeparator>(separatorCombo_->currentData().toInt());
    format.decimalMark = static_cast<DecimalMark>(markCombo_->currentData().toInt());
    format.firstDataLine = static_cast<std::size_t>(firstLineSpin_->value() - 1);
    format.columns = std::move(*columns);
    // Begins again from a default format, so nothing from the disabled controls gets in and the
    // comparison with readFormat_ holds for the same file each time.
    if (gsi_) {
        format = PointFileFormat{};
        format.kind = PointFileKind::LeicaGsi;
        format.firstDataLine = 0;
    }
    format_ = format;
    // Three ways on. The reading at hand was made by this very format, as when a letter is typed
    // and deleted again: it is only shown. The file is short: it is read here. The file is long:
    // its head is shown and the rest left to the worker.
    if (readFormat_ == format) {
        showReading();
    } else if (lines_.size() < backgroundLines_) {
        // reading_ and readFormat_ are set as a pair, since showReading() takes the points from
        // one and the format from the other.
        reading_ = summarise(readPointFile(lines_, format, unreadable_), codes_.get());
        readFormat_ = format;
        showReading();
        emit readingShown();
    } else {
        showHead(format, readHead(lines_, unreadable_, format));
        // The bad lines and counts in sight belong to an earlier format, and the head's own counts
        // say nothing of the whole file, so both are cleared until readingDone() fills them.
        badLinesTable_->setRowCount(0);
        countsLabel_->setText(QStringLiteral("Файл читается…"));
        if (codesLabel_)
            codesLabel_->clear();
        // One worker at a time: if one is running, readingDone() will see that format_ has moved
        // on and start the latest. Five changes during one reading thus cost one more reading, not
        // five.
        if (!reader_.joinable())
            startReading(format);
    }

    // The first point line's fields against the order's columns, the usual
    // reason for a file full of bad lines.
    QString note = QStringLiteral("Столбцов в порядке: %1").arg(format.columns.size());
    for (std::size_t i = format.firstDataLine; i < lines_.size(); ++i) {
        if (kindOfLine(lines_[i], format.separator) != LineKind::Content)
            continue;
        note +=
            QStringLiteral("; полей в строке %1: %2").arg(i + 1).arg(splitFields(lines_[i], format.separator).size());
        break;
    }
    orderNote_->setText(note);

    // Settings that happen to equal one of the readings select it, any others leave the combo
    // without a choice, so it does not claim a reading that is no longer in use. The blocker keeps
    // the change from coming back through readingChosen() and applyFormat().
    if (readingCombo_) {
        const auto found = std::find(readings_.begin(), readings_.end(), format);
        const QSignalBlocker blocker(readingCombo_);
        readingCombo_->setCurrentIndex(found == readings_.end() ? -1 : static_cast<int>(found - readings_.begin()));
    }
    updateAcceptance();
}

void PointFormatDialog::startReading(const PointFileFormat& format)
{
    // reader_ must not be joinable here, as assigning to a running std::thread ends the program:
    // settingsChanged() tests for it and readingDone() joins first. The format is captured by
    // value because the controls may change meanwhile. The worker also reads lines_, unreadable_
    // and codes_, so these must not be altered while it runs.
    reader_ = std::thread([this, format] {
        std::shared_ptr<ReadingSummary> summary;
        // An exception leaving a thread's function would end the program. Caught, it leaves
        // summary null, which is how readingDone() learns of the failure.
        try {
            summary =
                std::make_shared<ReadingSummary>(summarise(readPointFile(lines_, format, unreadable_), codes_.get()));
        } catch (const std::exception&) {
            // Out of memory: no reading, and so no OK.
        }
        // Widgets may be touched only in the thread they live in, so the result is queued to the
        // dialog's event loop. It is sent after a failure too, since the thread has to be joined
        // in either case.
        QMetaObject::invokeMethod(
            this, [this, format, summary] { readingDone(format, summary); }, Qt::QueuedConnection);
    });
}

void PointFormatDialog::readingDone(const PointFileFormat& format, const std::shared_ptr<ReadingSummary>& summary)
{
    // Queuing this call was the worker's last step, so the wait is short. The join must come
    // before startReading(), which assigns a new thread to reader_.
    reader_.join();
    if (format_ != format) {
        // Settings changed while it read: the latest are read next.
        if (format_)
            startReading(*format_);
        return;
    }
    // Neither reading_ nor readFormat_ is touched, so this format does not count as read, and
    // choosing it again tries once more.
    if (!summary) {
        countsLabel_->setText(QStringLiteral("Файл не удалось прочитать: не хватило памяти."));
        return;
    }
    // Replaced in the dialog's own thread together with readFormat_, so no method sees the points
    // of one format beside the settings of another.
    reading_ = *summary;
    readFormat_ = format;
    showReading();
    updateAcceptance();
    emit readingShown();
}

void PointFormatDialog::showHead(const PointFileFormat& format, const ReadingSummary& head)
{
    // The field is judged on the first points only; for each name shown it
    // cuts as the whole reading's will.
    const NameField field = nameFieldFor(format, lines_, head.points, nameWidth_, true);
    // The points go first because filling their table finds the lines whose names are cut, which
    // the note at the end lists. Both the quick head and the whole reading are shown by this
    // method.
    const std::vector<std::size_t> cutLines = showPoints(head.points, field);
    showLinesBeforePoints(head);
    showReadingNote(format, head, field, cutLines);
}

void PointFormatDialog::showLinesBeforePoints(const ReadingSummary& head)
{
    std::vector<std::size_t> before = head.preamble;
    if (head.header)
        before.insert(std::upper_bound(before.begin(), before.end(), *head.header), *head.header);
    const int shown = static_cast<int>(std::min(before.size(), ShownLinesBefore));
    beforePointsTable_->clearContents();
    beforePointsTable_->setRowCount(shown);
    for (int row = 0; row < shown; ++row) {
        const std::size_t line = before[static_cast<std::size_t>(row)];
        setCell(beforePointsTable_, row, 0, QString::number(line + 1), true);
        setCell(beforePointsTable_, row, 1, line < lines_.size() ? quotedFileText(lines_[line]) : QString());
        // header is optional, and the comparison is true only if there is one and it is this line.
        // Every other line in the table comes from the preamble.
        setCell(beforePointsTable_, row, 2,
                line == head.header ? QStringLiteral("заголовок") : QStringLiteral("не читается"));
    }
    beforePointsCaption_->setVisible(shown > 0);
    beforePointsTable_->setVisible(shown > 0);
}

// What the core would warn of afterwards, said here while it can be changed:
// columns nobody named, a column of text no role takes.
void PointFormatDialog::showReadingNote(const PointFileFormat& format, const ReadingSummary& head,
                                        const NameField& field, const std::vector<std::size_t>& cutLines)
{
    // warningsOfReading() takes a whole reading, so the head's points and header are put into one
    // and its other parts left empty. Of the warnings that come back only the two kinds below are
    // used, those the user can still act on by changing the columns.
    PointFileReading first;
    first.points = head.points;
    first.header = head.header;
    QStringList notes;
    for (const ReadingWarning& warning : warningsOfReading(lines_, format, first, detection_, false)) {
        if (warning.kind == ReadingWarning::Kind::ColumnsAssumed)
            notes.append(QStringLiteral("Заголовка с именами столбцов нет: порядок принят по первой строке точек "
                                        "(строка %1) — проверьте его.")
                             .arg(warning.lines.front() + 1));
        else if (warning.kind == ReadingWarning::Kind::TextColumnUnread)
            notes.append(QStringLiteral("Столбец %1 (%2) — текст, который не читается, а точки будут названы по "
                                        "порядку 1, 2, 3, … Если это имена точек, выберите для столбца «Имя».")
                             .arg(warning.column + 1)
                             .arg(inGuillemets(warning.text)));
    }
    if (!cutLines.empty())
        notes.append(QStringLiteral("Имена длиннее %1 знаков будут обрезаны (в таблице выделены): %2. "
                                    "Больше знаков сохранит «Ширина имени» главного окна.")
                         .arg(field.width)
                         .arg(linesText(cutLines)));
    readingNote_->setText(notes.join(QLatin1Char('\n')));
    readingNote_->setVisible(!notes.isEmpty());
}

// Fills the table with the names as they will be drawn, and returns the lines whose names lost
// characters to the field's width. It covers just the points passed in, so cut names further down
// the file are not reported.
std::vector<std::size_t> PointFormatDialog::showPoints(const std::vector<PointRow>& points, const NameField& field)
{
    std::vector<std::size_t> cutLines;
    const int shown = static_cast<int>(points.size());
    pointsTable_->clearContents();
    pointsTable_->setRowCount(shown);
    QStringList lineNumbers;
    for (int row = 0; row < shown; ++row) {
        const PointRow& point = points[static_cast<std::size_t>(row)];
        lineNumbers.append(QString::number(point.line + 1));
        const std::string drawn = cutToField(point.name, field);
        setCell(pointsTable_, row, 0, quotedFileText(drawn));
        // Compares with the name after its separators are stripped, not with the raw name, so a
        // name that is shorter only for want of separators is not marked as cut.
        if (drawn.size() != stripSeparators(point.name).size()) {
            cutLines.push_back(point.line);
            QTableWidgetItem* cell = pointsTable_->item(row, 0);
            cell->setBackground(QColor(0xFF, 0xF0, 0xB0));
            cell->setToolTip(QStringLiteral("В файле: «%1»; в списке и на чертеже — первые %2 знаков")
                                 .arg(quotedFileText(point.name))
                                 .arg(field.width));
        }
        setCell(pointsTable_, row, 1, number(point.x), true);
        setCell(pointsTable_, row, 2, number(point.y), true);
        setCell(pointsTable_, row, 3, number(point.z), true);
        setCell(pointsTable_, row, 4, quotedFileText(point.code));
    }
    // The file's line numbers, to match the table with the file.
    pointsTable_->setVerticalHeaderLabels(lineNumbers);
    return cutLines;
}

void PointFormatDialog::showReading()
{
    // Needs readFormat_ set and reading_ made by it; callers set the two, or find readFormat_
    // equal to the present format, before they come here.
    showHead(*readFormat_, reading_);
    const int badShown = static_cast<int>(reading_.badLines.size());
    badLinesTable_->clearContents();
    badLinesTable_->setRowCount(badShown);
    for (int row = 0; row < badShown; ++row) {
        const BadLine& line = reading_.badLines[static_cast<std::size_t>(row)];
        setCell(badLinesTable_, row, 0, QString::number(line.line + 1), true);
        // A column of its own: room for an instrument's longest lines.
        setCell(badLinesTable_, row, 1, quotedFileText(line.text, 2 * QuotedCharacters));
        setCell(badLinesTable_, row, 2, badLineReason(line));
    }

    QString counts = QStringLiteral("Точек: %1. ").arg(reading_.pointCount);
    // Header and preamble are spoken of only for files in columns; a GSI file is read from its
    // first line.
    if (!gsi_)
        counts += (reading_.header ? QStringLiteral("Заголовок: строка %1. ").arg(*reading_.header + 1)
                                   : QStringLiteral("Заголовка нет. "))
                  + QStringLiteral("Строк до точек, которые не читаются: %1. ").arg(reading_.preamble.size());
    if (!reading_.innerHeaders.empty())
        counts += QStringLiteral("Заголовки внутри файла: %1. ").arg(linesText(reading_.innerHeaders));
    counts += QStringLiteral("Комментариев: %1, пустых строк: %2. Ошибочных строк: %3")
                  .arg(reading_.commentLines)
                  .arg(reading_.blankLines)
                  .arg(reading_.badLineCount);
    if (reading_.otherLines > 0)
        counts += QStringLiteral(". Строк без координат: %1").arg(reading_.otherLines);
    if (reading_.continuedLines > 0)
        counts += QStringLiteral(". Строк внутри полей в кавычках: %1").arg(reading_.continuedLines);
    // badLineCount was taken before summarise() cut the list, so the two differ exactly when some
    // bad lines are not in the table.
    if (reading_.badLines.size() < reading_.badLineCount)
        counts += QStringLiteral(" (показаны первые %1)").arg(badShown);
    countsLabel_->setText(counts + QLatin1Char('.'));
    // Both tests are needed: the label exists only with a code table, and a summary made without a
    // table has no code check.
    if (codesLabel_ && reading_.codes) {
        QString codes = codeSummaryText(*reading_.codes);
        if (!reading_.codes->empty())
            codes += QStringLiteral("\n") + codeWarningsText(*reading_.codes, ShownCodeWarnings);
        codesLabel_->setText(codes);
    }
}

// Run after each change of the settings, the reading or the check box. An empty reason is what
// enables OK, so the button cannot be disabled without the status line saying why.
void PointFormatDialog::updateAcceptance()
{
    // The first reason that holds is shown, and the order matters: reading_ may still be that of
    // an earlier format, so its counts mean something only once the order is valid and no reading
    // is awaited. With 120 points and 3 bad lines, OK waits for the box to be ticked.
    QString why;
    if (!format_)
        why = QStringLiteral("Исправьте порядок столбцов.");
    else if (isReading())
        why = QStringLiteral("Файл читается…");
    else if (reading_.pointCount == 0)
        why = QStringLiteral("С этими настройками в файле нет ни одной точки.");
    else if (reading_.badLineCount != 0 && !skipBadLines_->isChecked())
        why = QStringLiteral("Есть ошибочные строки: измените настройки или отметьте «Пропустить ошибочные строки».");
    okButton_->setEnabled(why.isEmpty());
    statusLabel_->setText(why);
}

QString PointFormatDialog::readingDescription(const PointFileFormat& format) const
{
    QString text = QStringLiteral("разделитель: %1, десятичный знак: %2, столбцы %3")
                       .arg(separatorText(format.separator), markText(format.decimalMark),
                            QString::fromStdString(columnOrderText(format.columns)));
    // The first point of the reading tells the readings apart at a glance.
    const ReadingSummary head = readHead(lines_, unreadable_, format);
    if (!head.points.empty()) {
        // The four texts go into one arg() call, which fills all places in a single pass. Chained
        // calls would take a "%2" inside a point's name for a place still to be filled.
        const PointRow& point = head.points.front();
        text += QStringLiteral(" — первая точка %1: X %2, Y %3, Z %4")
                    .arg(quotedFileText(point.name), number(point.x), number(point.y), number(point.z));
    }
    return text;
}

void setPointFormatDialogAnswer(PointFormatDialogAnswer answer)
{
    // Replaces any answer set before; an empty function brings back the dialog shown to the user.
    dialogAnswer() = std::move(answer);
}

std::optional<PointFormatChoice> askPointFormat(QWidget* parent, const PointFormatQuestion& question)
{
    DialogCursor cursor;
    PointFormatDialog dialog(question, parent);
    // The answer function is given the built dialog, which is not shown, and works it through its
    // widgets and accept(). exec() is what runs the event loop here, so for a file read in the
    // background the function has to run one itself, or readingDone() is not called before it
    // returns.
    if (const PointFormatDialogAnswer& answer = dialogAnswer()) {
        dialog.setResult(QDialog::Rejected);
        answer(dialog);
    } else {
        dialog.exec();
    }
    // Cancelled, closed and without a valid format all come out alike, as no choice.
    if (dialog.result() != QDialog::Accepted || !dialog.format())
        return std::nullopt;
    return dialog.choice();
}

namespace {

QString columnName(ColumnRole role)
{
    // Only the coordinates have a letter here: northing is X and easting is Y. Other roles give an
    // empty text, so callers that can meet them word those themselves, as columnsText() does.
    switch (role) {
    case ColumnRole::Northing: return QStringLiteral("X");
    case ColumnRole::Easting: return QStringLiteral("Y");
    case ColumnRole::Elevation: return QStringLiteral("Z");
    default: return {};
    }
}

// "1 число", "2 числа", "5 чисел".
QString numbersText(std::size_t count)
{
    // tens holds the last two digits, since 11 to 14 break the rule of the last one: 21 gives
    // "число" and 11 "чисел", 22 gives "числа" and 112 "чисел".
    const std::size_t tens = count % 100;
    const std::size_t ones = count % 10;
    const char* word = ones == 1 && tens != 11                              ? "число"
                       : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "числа"
                                                                            : "чисел";
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// "Строки 2, 3: " + `what`, where `one` and `many` say it of a line and of
// several.
QString aboutLines(const std::vector<std::size_t>& lines, const QString& one, const QString& many,
                   std::size_t count = 0)
{
    // count is for a list that holds only some of the lines concerned; 0 means the list is
    // complete. The text must not come back empty, since its first letter is put in upper case
    // next.
    QString text = linesText(lines, count);
    text[0] = text[0].toUpper();
    // The larger number decides between singular and plural: one line listed out of a count of 30
    // still takes the wording for many.
    return text + QStringLiteral(": ") + (std::max(count, lines.size()) == 1 ? one : many);
}

}  // namespace

QString detectionProblemText(const DetectionProblem& problem)
{
    using Kind = DetectionProblem::Kind;
    // The texts are parts of a sentence, in lower case and without a full stop, because the dialog
    // puts them after "Формат файла не определён: " and adds the stop itself. Lines and columns
    // are kept from 0 and shown from 1.
    switch (problem.kind) {
    case Kind::None: break;
    case Kind::SeparatorLine:
        return QStringLiteral("строка 1 задаёт разделитель, которого программа не знает: «%1»")
            .arg(quotedFileText(problem.text));
    case Kind::MixedMarks:
        return QStringLiteral("в файле и десятичные точки, и запятые: строка %1 — «%2», строка %3 — «%4»")
            .arg(QString::number(problem.line + 1), quotedFileText(problem.text),
                 QString::number(problem.otherLine + 1), quotedFileText(problem.otherText));
    case Kind::NoElevation:
        return QStringLiteral("в файле нет столбца отметок: у точек по две координаты (строка %1)")
            .arg(problem.line + 1);
    case Kind::HeaderOverText:
        return QStringLiteral("заголовок называет столбец %1 %2, но в строке %3 там не число")
            .arg(problem.column + 1)
            .arg(columnName(problem.role))
            .arg(problem.line + 1);
    case Kind::ColumnsUnknown:
        return QStringLiteral("по строке %1 не понять, что в каком столбце: задайте порядок").arg(problem.line + 1);
    case Kind::NothingFits: {
        // Built up in steps: that nothing fits, then the separator and mark that came nearest,
        // with the line and how many numbers it gave, then the field that stood in the way. If no
        // line has even one number there is no nearest try to name, and the text ends early.
        QString text = QStringLiteral("ни в одной строке нет трёх чисел ни при каком разделителе и десятичном знаке");
        if (problem.number == 0)
            return text + QStringLiteral("; ни в одной строке нет ни одного числа");
        text += QStringLiteral("; ближе всего разделитель «%1» и десятичный знак «%2»: в строке %3 — %4")
                    .arg(separatorText(problem.separator), markText(problem.mark))
                    .arg(problem.line + 1)
                    .arg(numbersText(problem.number));
        // A text means a field that is not a number and is quoted; without one, a column other
        // than 0 means an empty field, named by its place alone.
        if (!problem.text.empty())
            text += QStringLiteral(", а «%1» (поле %2) — не число")
                        .arg(quotedFileText(problem.text), QString::number(problem.column + 1));
        else if (problem.column != 0)
            text += QStringLiteral(", а поле %1 пустое").arg(problem.column + 1);
        return text;
    }
    case Kind::GsiMixed:
        return QStringLiteral("строка %1 — слова GSI, строка %2 — нет: файл GSI должен быть им целиком")
            .arg(problem.line + 1)
            .arg(problem.otherLine + 1);
    case Kind::GsiUnit:
        return QStringLiteral("в строке %1 координата в %2, такие единицы программа не читает: «%3»")
            .arg(QString::number(problem.line + 1),
                 gsiUnitOf(problem.text).kind == GsiUnit::Kind::Feet
                     ? QStringLiteral("футах")
                     : QStringLiteral("единицах «%1»").arg(quotedFileText(problem.text)),
                 quotedFileText(problem.otherText));
    case Kind::NoGsi: return QStringLiteral("в файле нет строк GSI");
    }
    return {};
}

QString badLineReason(const BadLine& line)
{
    // Each case returns its own reason, save NotAsEver for an ignored role, which leaves the
    // switch for the general sentence at the end. The text goes into the last column of the bad
    // lines table, beside the line itself.
    switch (line.fault) {
    case BadLine::Fault::Fields: return QStringLiteral("полей %1, ожидалось %2").arg(line.fields).arg(line.expected);
    case BadLine::Fault::NoNumber:
        if (line.field.empty())
            return QStringLiteral("поле %1 пустое").arg(columnName(line.role));
        return QStringLiteral("«%1» — не число (%2)").arg(quotedFileText(line.field), columnName(line.role));
    case BadLine::Fault::GsiWord: return QStringLiteral("«%1» — не слово GSI").arg(quotedFileText(line.field));
    case BadLine::Fault::GsiMissing: {
        QStringList words;
        for (const ColumnRole role : line.missing)
            words.append(QString::number(gsiWordOf(role)));
        return (line.missing.size() == 1 ? QStringLiteral("нет слова ") : QStringLiteral("нет слов "))
               + words.join(QStringLiteral(", "));
    }
    case BadLine::Fault::GsiNotMeasured:
        return QStringLiteral("%1 («%2»)")
            .arg(line.role == ColumnRole::Elevation
                     ? QStringLiteral("отметка не измерена")
                     : QStringLiteral("координата %1 не измерена").arg(columnName(line.role)),
                 quotedFileText(line.field));
    // field holds the name of an encoding here, not text of the line. For UTF-8 and UTF-16 the
    // bytes are not valid in it; for any other name the case is the reverse, a line of UTF-8 in a
    // file of that encoding.
    case BadLine::Fault::NotInEncoding:
        if (line.field == "UTF-8" || line.field == "UTF-16")
            return QStringLiteral("не текст в кодировке %1").arg(QString::fromStdString(line.field));
        return QStringLiteral("текст UTF-8 в файле %1").arg(QString::fromStdString(line.field));
    case BadLine::Fault::Damaged:
        // The most telling sign is looked for first, so a line with both a zero byte and a Ctrl-Z
        // is reported for its zero bytes. find() is given a single character, so '\0' is searched
        // for and does not end the search text.
        if (line.text.find('\0') != std::string::npos)
            return QStringLiteral("нулевые байты — файл здесь повреждён");
        if (line.text.find('\x1a') != std::string::npos)
            return QStringLiteral("знак конца файла (Ctrl-Z) до его конца — файл здесь повреждён");
        return QStringLiteral("одни управляющие символы — файл здесь повреждён");
    case BadLine::Fault::NotAsEver:
        if (line.role == ColumnRole::Ignored)
            break;
        if (line.field.empty())
            return QStringLiteral("нет %1").arg(columnName(line.role));
        return QStringLiteral("«%1» — не число (%2)").arg(quotedFileText(line.field), columnName(line.role));
    }
    return QStringLiteral("строка не оканчивается тремя числами");
}

QString columnsText(const std::vector<ColumnRole>& columns)
{
    QStringList letters;
    // Shows the order twice, as the letters of the order field and in words: name, northing,
    // easting and elevation give "P N E Z (имя, X, Y, Z)".
    for (const char letter : columnOrderText(columns))
        letters.append(QString(QLatin1Char(letter)));
    QStringList words;
    for (const ColumnRole role : columns)
        words.append(role == ColumnRole::Name   ? QStringLiteral("имя")
                     : role == ColumnRole::Code ? QStringLiteral("код")
                     : isCoordinateRole(role)   ? columnName(role)
                                                : QStringLiteral("не читается"));
    return letters.join(QLatin1Char(' ')) + QStringLiteral(" (") + words.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString readingWarningText(const ReadingWarning& warning)
{
    using Kind = ReadingWarning::Kind;
    const std::vector<std::size_t>& lines = warning.lines;
    // The sentences follow the line numbers that aboutLines() puts in front, so they start in
    // lower case and end with a full stop. Where the wording fits one line as well as several, the
    // same text is passed for both.
    switch (warning.kind) {
    case Kind::Preamble:
        return aboutLines(lines, QStringLiteral("стоит перед точками и не заголовок — не прочитана."),
                          QStringLiteral("стоят перед точками и не заголовок — не прочитаны."));
    case Kind::HeaderNamesColumns: {
        const QString text =
            QStringLiteral("заголовок %1 называет столбцы в порядке %2, а файл читается как %3.")
                .arg(inGuillemets(warning.text), columnsText(warning.columns),
                     columnsText({ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation}));
        return aboutLines(lines, text, text);
    }
    case Kind::MoreWordsThanHeader: {
        const QString text =
            QStringLiteral("слов больше, чем называет заголовок %1: последние три прочитаны как X Y Z, "
                           "остальные — как имя.")
                .arg(inGuillemets(warning.text));
        return aboutLines(lines, text, text);
    }
    case Kind::NumberEndsName: {
        const QString text = QStringLiteral(" числом (%1) — возможно, это ещё один столбец, а не часть имени.")
                                 .arg(inGuillemets(warning.text));
        return aboutLines(lines, QStringLiteral("имя оканчивается") + text,
                          QStringLiteral("имена оканчиваются") + text);
    }
    case Kind::NoName: {
        const QString text = QStringLiteral("только три числа — прочитаны как X Y Z точки без имени, хотя у других "
                                            "точек имена есть.");
        return aboutLines(lines, text, text);
    }
    case Kind::ControlBytes: {
        const QString text = QStringLiteral("управляющие символы (коды меньше 32, кроме табуляции) — прочитаны как "
                                            "пробелы или оставлены в поле.");
        return aboutLines(lines, text, text);
    }
    case Kind::ColumnsAssumed: {
        const QString text = QStringLiteral("заголовка с именами столбцов нет — порядок %1 принят по ")
                                 .arg(columnsText(warning.columns));
        return aboutLines(lines, text + QStringLiteral("этой строке."), text + QStringLiteral("этим строкам."));
    }
    case Kind::TextColumnUnread: {
        const QString text = QStringLiteral("столбец %1 (%2) — текст, который не читается, а точки названы по "
                                            "порядку 1, 2, 3, … — возможно, это их имена.")
                                 .arg(warning.column + 1)
                                 .arg(inGuillemets(warning.text));
        return aboutLines(lines, text, text);
    }
    // The column's heading is added in brackets only if there is one; otherwise its place is
    // filled with an empty text and the column is known by its number alone.
    case Kind::NameAssumed: {
        const QString text =
            QStringLiteral("заголовок не называет столбец имён точек — именами взяты значения столбца %1%2: они "
                           "разные в каждой строке.")
                .arg(warning.column + 1)
                .arg(warning.text.empty() ? QString() : QStringLiteral(" (%1)").arg(inGuillemets(warning.text)));
        return aboutLines(lines, text, text);
    }
    case Kind::PointsNumbered: {
        const QString text = QStringLiteral("ни один столбец не даёт имён точек — точки названы по порядку 1, 2, 3, …");
        return aboutLines(lines, text, text);
    }
    case Kind::InnerHeader: {
        const QString text = QStringLiteral("заголовок внутри файла %1 — точки после него прочитаны по его "
                                            "столбцам: %2.")
                                 .arg(inGuillemets(warning.text), columnsText(warning.columns));
        return aboutLines(lines, text, text);
    }
    case Kind::PartedTwoWays: {
        const QString text = QStringLiteral("слова делятся между именем и последним столбцом не одним способом — "
                                            "прочитаны так, как другие строки файла.");
        return aboutLines(lines, text, text);
    }
    case Kind::Untraced: {
        const QString text = QStringLiteral("точки не найдены в тексте своих строк — проверьте их и сообщите "
                                            "об этом файле разработчикам.");
        return aboutLines(lines, text, text);
    }
    case Kind::OrderAgainstHeader: {
        const QString text = QStringLiteral("заголовок %1 называет столбцы в порядке %2, а файл прочитан иначе.")
                                 .arg(inGuillemets(warning.text), columnsText(warning.columns));
        return aboutLines(lines, text, text);
    }
    case Kind::StrayQuotes: {
        const QString text = QStringLiteral("в поле кавычка, а поле не начинается с кавычки: знак дюйма или "
                                            "попавшие в строку чужие байты?");
        return aboutLines(lines, text, text);
    }
    case Kind::ShortRows:
        return aboutLines(lines,
                          QStringLiteral("последних столбцов нет — прочитаны как пустые; если пропущена координата, "
                                         "на её месте оказался код."),
                          QStringLiteral("последних столбцов нет — прочитаны как пустые; если пропущена координата, "
                                         "на её месте оказался код."));
    // Concerns the names as a whole and not single lines, so it does not go through aboutLines(),
    // which needs at least one line to begin its sentence with.
    case Kind::CodePageUncertain:
        return QStringLiteral("Имена почти так же хорошо читаются в кодировке %1, как в Windows-1251, в которой они "
                              "прочитаны: проверьте их.")
            .arg(QString::fromStdString(warning.text));
    // The one warning that passes its own line count, so the wording goes by the number of lines
    // concerned even where fewer are listed.
    case Kind::UnreadableText:
        return aboutLines(lines,
                          QStringLiteral("не читается как текст ни в %1, ни в другой кодировке.")
                              .arg(QString::fromStdString(warning.text)),
                          QStringLiteral("не читаются как текст ни в %1, ни в другой кодировке.")
                              .arg(QString::fromStdString(warning.text)),
                          warning.lineCount);
    }
    return {};
}

}  // namespace korvala
