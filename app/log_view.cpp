/*
 * Shows a list of text lines that belongs to someone else, drawing only the rows and characters in
 * sight. The owner reports changes through linesAppended or linesReset, which only mark the view
 * stale; a queued refresh, or a paint or selection that comes first, then brings the selection and
 * scroll bars up to date. Selection is by whole rows, between an anchor and a current row, and
 * mouse and keys both change it through moveCurrent. The vertical scroll bar counts rows and the
 * horizontal one pixels.
 */
#include "app/log_view.h"

#include "app/dialogs.h"
#include "textio/line_list.h"
#include "textio/windows1251.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace korvala {

namespace {

constexpr int Margin = 2;

// The log's font at 11 pixels: the first whose matched font is fixed-pitch,
// as a family may resolve to another and "monospace" may be a font, like
// Noto Sans Mono, that is not. Where none is, the system's fixed font, drawn
// character by character.
QFont logFont()
{
    const auto sized = [](QFont font) {
        font.setPixelSize(11);
        font.setStyleHint(QFont::Monospace);
        return font;
    };
    const auto fixed = [](const QFont& font) { return QFontInfo(font).fixedPitch(); };
    const QStringList installed = QFontDatabase::families();
    const auto firstFixed = [&](const QStringList& families) -> std::optional<QFont> {
        for (const QString& family : families) {
            if (!installed.contains(family))
                continue;
            const QFont font = sized(QFont(family));
            if (fixed(font))
                return font;
        }
        return std::nullopt;
    };

    // The order is preference: this font, then the system's fixed font, then well-known families,
    // then any installed family reported as fixed. The system font is also the last resort when
    // none of them passes the check.
    if (auto font = firstFixed({QStringLiteral("Lucida Console")}))
        return *font;
    const QFont system = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (fixed(system))
        return system;
    if (auto font = firstFixed({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                                QStringLiteral("Noto Mono"), QStringLiteral("Ubuntu Mono"), QStringLiteral("Consolas"),
                                QStringLiteral("Courier New")}))
        return *font;
    QStringList others = installed;
    others.removeIf([](const QString& family) { return !QFontDatabase::isFixedPitch(family); });
    return firstFixed(others).value_or(system);
}

int clampToInt(std::size_t value)
{
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

// The characters of a line to draw for a view from `left` to `right` pixels
// along it, and where the first of them starts.
struct Slice {
    qsizetype start = 0;
    qsizetype length = 0;
    qreal x = 0;
};

// Every character as wide as the next: found by arithmetic alone, which keeps
// very long lines cheap. The width is the font's own, not rounded to pixels;
// one more character in case its glyph reaches back into sight.
Slice monospacedSlice(qsizetype size, qreal charWidth, qreal left, qreal right)
{
    // With characters 6.5 wide and a view from 100 to 400, start is 15, end is 62 + 1 = 63, and
    // the slice is 48 characters beginning at x = 97.5. At scroll position 0 left is negative
    // because of the margin, and the max keeps start at 0.
    const auto start = static_cast<qsizetype>(std::max(0.0, std::floor(left / charWidth)));
    // The view is scrolled past the end of this line; the empty slice makes the painter skip it.
    if (start >= size)
        return {};
    const auto end = std::min(size, static_cast<qsizetype>(std::ceil(right / charWidth)) + 1);
    return {start, end - start, start * charWidth};
}

// Characters of their own widths, added up one by one, with a character to
// spare at each end: kerning and shaping move glyphs a little from the sum of
// their advances.
Slice measuredSlice(const QString& line, const QFontMetricsF& metrics, qreal left, qreal right)
{
    const qsizetype size = line.size();
    // A surrogate pair is one character in two units; measuring or cutting between them would give
    // a wrong width and a broken glyph.
    const auto unitsAt = [&](qsizetype i) -> qsizetype {
        return line[i].isHighSurrogate() && i + 1 < size && line[i + 1].isLowSurrogate() ? 2 : 1;
    };
    const auto advanceAt = [&](qsizetype i, qsizetype units) {
        return units == 1 ? metrics.horizontalAdvance(line[i]) : metrics.horizontalAdvance(line.mid(i, units));
    };
    Slice slice;
    qsizetype i = 0;
    qreal x = 0;
    // Skips characters that end at or before the left edge. The slice start trails one character
    // behind, which is the spare one on the left. With advances of 10 and a view from 25 to 45,
    // characters 2 to 4 are in sight and the slice covers 1 to 5.
    while (i < size) {
        const qsizetype units = unitsAt(i);
        const qreal advance = advanceAt(i, units);
        if (x + advance > left)
            break;
        slice.start = i;
        slice.x = x;
        i += units;
        x += advance;
    }
    while (i < size && x < right) {
        const qsizetype units = unitsAt(i);
        x += advanceAt(i, units);
        i += units;
    }
    if (i < size)
        i += unitsAt(i);
    slice.length = i - slice.start;
    return slice;
}

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(logFont());
    monospaced_ = QFontInfo(font()).fixedPitch();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
}

void LogView::setLines(const LineList* lines)
{
    // Only the pointer is kept, so the list must stay alive while it is set. Null is allowed and
    // shows as an empty log.
    lines_ = lines;
    linesReset();
}

std::size_t LogView::lineCount() const
{
    return lines_ ? lines_->size() : 0;
}

void LogView::linesAppended()
{
    // A burst of appended lines costs one refresh: while the flag is set, one is already queued
    // and will read the line count as it is by then.
    if (stale_)
        return;
    stale_ = true;
    QMetaObject::invokeMethod(this, &LogView::refresh, Qt::QueuedConnection);
    viewport()->update();
}

void LogView::linesReset()
{
    hasSelection_ = false;
    anchor_ = current_ = 0;
    // Back to the top left before the new range is known; the range itself follows with the
    // pending change.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    linesAppended();
}

void LogView::refresh()
{
    if (applyPendingChange())
        viewport()->update();
}

bool LogView::applyPendingChange()
{
    if (!stale_)
        return false;
    // Cleared here, whoever comes first. If a paint applies the change, the queued refresh finds
    // nothing to do and returns without another repaint.
    stale_ = false;
    const std::size_t count = lineCount();
    if (count == 0) {
        hasSelection_ = false;
        anchor_ = current_ = 0;
    } else {
        // The list may have become shorter since the selection was made, so both ends are pulled
        // back to the last row.
        anchor_ = std::min(anchor_, count - 1);
        current_ = std::min(current_, count - 1);
    }
    updateScrollBars();
    return true;
}

void LogView::updateScrollBars()
{
    const int rows = visibleRows();
    QScrollBar* vertical = verticalScrollBar();
    // The value is the first row shown, so the maximum leaves the last page full: 20 lines with 7
    // visible rows give 0 to 13, and 13 shows rows 13 to 19.
    vertical->setRange(0, std::max(0, clampToInt(lineCount()) - rows));
    vertical->setPageStep(std::max(1, rows));
    vertical->setSingleStep(1);

    // Bytes of the longest line times the character width: never too narrow,
    // a little wide for lines with multi-byte characters.
    const std::size_t longest = lines_ ? lines_->longestLine() : 0;
    // The length is capped before multiplying, which keeps the product within int for characters
    // up to 64 pixels wide. A longest line of 100 bytes at 7 pixels needs 704 pixels; in a
    // viewport of 500 the bar runs from 0 to 204.
    const std::size_t contentWidth =
        std::min<std::size_t>(longest, INT_MAX / 64) * static_cast<std::size_t>(characterWidth()) + 2 * Margin;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, clampToInt(contentWidth) - viewport()->width()));
    horizontal->setPageStep(std::max(1, viewport()->width()));
    horizontal->setSingleStep(characterWidth());
}

int LogView::rowHeight() const
{
    return std::max(1, fontMetrics().height());
}

int LogView::characterWidth() const
{
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int LogView::visibleRows() const
{
    // Counts whole rows only, and at least one, so that paging and the scroll range work even in a
    // tiny viewport.
    return std::max(1, viewport()->height() / rowHeight());
}

std::size_t LogView::firstVisibleRow() const
{
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

std::size_t LogView::rowAt(int y) const
{
    // Integer division would turn y = -3 into row 0 of the view, so a position above the top is
    // mapped to -1 explicitly. That yields the row before the first visible one, which is what
    // lets dragging scroll upwards. The result is clamped to existing rows; an empty log gives 0,
    // so callers check for that first.
    const long long row = static_cast<long long>(firstVisibleRow()) + (y < 0 ? -1 : y / rowHeight());
    const long long last = static_cast<long long>(lineCount()) - 1;
    return static_cast<std::size_t>(std::clamp(row, 0LL, std::max(0LL, last)));
}

QString LogView::displayLine(std::size_t index) const
{
    if (!lines_ || index >= lines_->size())
        return {};
    const std::string_view line = lines_->line(index);
    // An ASCII line reads the same either way, and asks no judgement of the
    // whole text (which a large list would pay for on its first paint).
    if (isAscii(line) || lines_->isOwnLine(index) || lines_->textCode().utf8())
        return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    const std::string utf8 = textToUtf8(line, lines_->textCode());
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::size_t LogView::selectionFirst() const
{
    return std::min(anchor_, current_);
}

std::size_t LogView::selectionLast() const
{
    return std::max(anchor_, current_);
}

void LogView::selectRows(std::size_t anchor, std::size_t current)
{
    // Applies a pending change first, so the rows are clamped against the current count and a
    // later refresh does not alter the choice.
    refresh();
    const std::size_t count = lineCount();
    if (count == 0) {
        clearSelection();
        return;
    }
    anchor_ = std::min(anchor, count - 1);
    current_ = std::min(current, count - 1);
    hasSelection_ = true;
    viewport()->update();
}

void LogView::selectAll()
{
    refresh();
    if (lineCount() > 0)
        selectRows(0, lineCount() - 1);
}

void LogView::clearSelection()
{
    hasSelection_ = false;
    viewport()->update();
}

QString LogView::selectedText() const
{
    if (!hasSelection_ || lineCount() == 0)
        return {};
    QStringList rows;
    // A pending change may not have been applied yet, so the end is limited again here and rows
    // that are gone are not copied.
    const std::size_t last = std::min(selectionLast(), lineCount() - 1);
    for (std::size_t i = selectionFirst(); i <= last; ++i)
        rows.append(displayLine(i));
    return rows.join(QLatin1Char('\n'));
}

void LogView::copy() const
{
    if (hasSelection_)
        QGuiApplication::clipboard()->setText(selectedText());
}

void LogView::ensureRowVisible(std::size_t row)
{
    // Without this the scroll bar would still have its old range and cut the value for a newly
    // added row.
    refresh();
    const std::size_t first = firstVisibleRow();
    const auto rows = static_cast<std::size_t>(visibleRows());
    if (row < first)
        verticalScrollBar()->setValue(clampToInt(row));
    else if (row >= first + rows)
        verticalScrollBar()->setValue(clampToInt(row - rows + 1));
}

void LogView::moveCurrent(std::size_t row, bool extend)
{
    // Extending keeps the anchor and moves the other end; with no selection yet there is no anchor
    // to keep, so the row itself becomes both ends.
    if (extend && hasSelection_)
        selectRows(anchor_, row);
    else
        selectRows(row, row);
    ensureRowVisible(current_);
}

bool LogView::event(QEvent* event)
{
    // Copy and select-all belong to the view even when a window shortcut
    // uses the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            // Accepting the override makes Qt deliver the keys as an ordinary key press, which
            // keyPressEvent then handles.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LogView::paintEvent(QPaintEvent*)
{
    // Must come before the scroll positions and the line count are read, as it may change the
    // range they depend on.
    applyPendingChange();
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const int height = rowHeight();
    const int ascent = fontMetrics().ascent();
    const int scrollX = horizontalScrollBar()->value();
    const int width = viewport()->width();
    // Only the characters in sight are drawn. A proportional font, the
    // fallback where no fixed one is installed, is measured glyph by glyph.
    const QFontMetricsF metrics(font());
    // At least 1, as the slice arithmetic divides by it.
    const qreal charWidth = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
    const qreal left = scrollX - Margin;
    const qreal right = left + width;

    const std::size_t first = firstVisibleRow();
    // One row more than fits, for the row cut off at the bottom edge: a height of 100 with rows of
    // 13 holds 7 whole rows and part of an eighth.
    const std::size_t end = std::min(lineCount(), first + static_cast<std::size_t>(viewport()->height() / height + 1));
    // The selection stays visible without focus.
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = pal.color(QPalette::Active, QPalette::HighlightedText);
    const QColor text = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    for (std::size_t row = first; row < end; ++row) {
        const int y = static_cast<int>(row - first) * height;
        const bool selected = hasSelection_ && row >= selectionFirst() && row <= selectionLast();
        if (selected)
            painter.fillRect(0, y, width, height, highlight);
        painter.setPen(selected ? highlightedText : text);
        const QString line = displayLine(row);
        // Positions in a slice are measured along the line; subtracting left turns them into
        // viewport pixels. Unscrolled, left is -2 and the text begins at x = 2, the margin.
        const Slice slice = monospaced_ ? monospacedSlice(line.size(), charWidth, left, right)
                                        : measuredSlice(line, metrics, left, right);
        if (slice.length > 0)
            painter.drawText(QPointF(slice.x - left, y + ascent), line.mid(slice.start, slice.length));
    }
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Both the number of visible rows and the page steps depend on the viewport size.
    updateScrollBars();
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (lineCount() == 0)
        return;
    if (event->button() == Qt::LeftButton) {
        moveCurrent(rowAt(event->position().toPoint().y()), event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::RightButton) {
        const std::size_t row = rowAt(event->position().toPoint().y());
        // A right click inside the selection keeps it, so the menu's copy takes all selected rows;
        // outside it, the clicked row is selected first.
        if (!hasSelection_ || row < selectionFirst() || row > selectionLast())
            moveCurrent(row, false);
    }
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || lineCount() == 0)
        return;
    // Dragging past the top or bottom edge scrolls by one row per move.
    moveCurrent(rowAt(event->position().toPoint().y()), true);
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const std::size_t count = lineCount();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // One row less than a page, so that a row of the old page stays in sight.
    const std::size_t page = static_cast<std::size_t>(std::max(1, visibleRows() - 1));
    // Without a selection the keys start from the first visible row. Down then selects that row
    // itself, not the one after it.
    const std::size_t at = hasSelection_ ? current_ : firstVisibleRow();
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(at > 0 ? at - 1 : 0, extend); break;
    case Qt::Key_Down: moveCurrent(hasSelection_ ? std::min(at + 1, count - 1) : at, extend); break;
    // Compared before subtracting, because the row numbers are unsigned: from row 5 with a page of
    // 6 the result is 0, not a huge number.
    case Qt::Key_PageUp: moveCurrent(at > page ? at - page : 0, extend); break;
    case Qt::Key_PageDown: moveCurrent(std::min(at + page, count - 1), extend); break;
    case Qt::Key_Home: moveCurrent(0, extend); break;
    case Qt::Key_End: moveCurrent(count - 1, extend); break;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Копировать"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection_);
    connect(copyAction, &QAction::triggered, this, &LogView::copy);
    menu.exec(event->globalPos());
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font may need the other way of slicing lines, and it changes the row height and
        // character width that the scroll ranges are built on.
        monospaced_ = QFontInfo(font()).fixedPitch();
        updateScrollBars();
    }
}

}  // namespace korvala
