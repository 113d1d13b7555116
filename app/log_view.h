#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstddef>

namespace korvala {

class LineList;

// The log area: a read-only view over a line list that paints only the rows
// in sight, so a list of tens of millions of lines shows at once and costs
// no memory per row. Whole lines are selected and copied.
class LogView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    // The list to show; not owned, it must outlive the view.
    void setLines(const LineList* lines);

    // After lines were appended: marks the view stale; the scroll ranges are
    // brought up to date once, on the next turn of the event loop or before
    // painting, however many lines came.
    void linesAppended();
    // After the list was cleared or replaced: also drops the selection and
    // scrolls back to the first line.
    void linesReset();

    // Line `index` as shown: UTF-8 as it is, any other bytes as Windows-1251.
    QString displayLine(std::size_t index) const;

    bool hasSelection() const { return hasSelection_; }
    std::size_t selectionFirst() const;
    std::size_t selectionLast() const;
    void selectRows(std::size_t anchor, std::size_t current);
    void selectAll();
    void clearSelection();
    // The selected lines as shown, joined by line breaks.
    QString selectedText() const;
    void copy() const;

    std::size_t firstVisibleRow() const;
    // Scrolls so that `row` is in sight.
    void ensureRowVisible(std::size_t row);
    int rowHeight() const;
    int characterWidth() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::size_t lineCount() const;
    // Applies a pending change: scroll ranges and selection bounds. False
    // when nothing was pending.
    bool applyPendingChange();
    void refresh();
    void updateScrollBars();
    int visibleRows() const;
    std::size_t rowAt(int y) const;
    void moveCurrent(std::size_t row, bool extend);

    const LineList* lines_ = nullptr;
    // Whether the font's characters are all as wide as its M, judged once
    // per font change.
    bool monospaced_ = false;
    bool stale_ = false;
    bool hasSelection_ = false;
    std::size_t anchor_ = 0;
    std::size_t current_ = 0;
};

}  // namespace korvala
