// Memo1's view over the line list: refresh, painting, selection and copy.
#include "app/log_view.h"

#include "textio/line_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <string>

using korvala::LineList;
using korvala::LogView;

namespace {

// A view of 404 x 408 over its own list, as in the window.
struct View {
    // Declared before the view, so it is built first and destroyed last: the view is given its
    // address and must not outlive it.
    LineList lines;
    LogView view;

    explicit View(int count = 0)
    {
        view.resize(404, 408);
        view.setLines(&lines);
        append(count);
    }
    // Numbering starts again at 0 on each call. The view is told once, after all lines are in, and
    // is told even when count is 0.
    void append(int count)
    {
        for (int i = 0; i < count; ++i)
            lines.append("line " + std::to_string(i));
        view.linesAppended();
    }
    // The middle of a row, counted from the top of the viewport and not from the start of the
    // list. With rows 14 pixels high, row 2 gives y = 28 + 7 = 35.
    QPoint rowPoint(int visibleRow) const { return {10, visibleRow * view.rowHeight() + view.rowHeight() / 2}; }
    // Whole rows only: the division drops a row cut off at the bottom edge.
    int visibleRows() const { return view.viewport()->height() / view.rowHeight(); }
};

// Pixels of `colour` in the strip of one visible row.
int pixelsOfColour(LogView& view, int visibleRow, const QColor& colour)
{
    // grab() paints the viewport into a pixmap, so this works without the window being on the
    // screen.
    const QImage image = view.viewport()->grab().toImage();
    int count = 0;
    for (int y = visibleRow * view.rowHeight(); y < (visibleRow + 1) * view.rowHeight(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio()) == colour;
    return count;
}

// Counts pixels darker than half of the 0 to 255 lightness scale. On a light background that means
// text, so 0 stands for a blank row.
int darkPixels(LogView& view, int visibleRow)
{
    const QImage image = view.viewport()->grab().toImage();
    int count = 0;
    for (int y = visibleRow * view.rowHeight(); y < (visibleRow + 1) * view.rowHeight(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).lightness() < 128;
    return count;
}

}  // namespace

class LogViewTest : public QObject {
    Q_OBJECT

    // What a drawing case needs of its font's pitch.
    enum Pitch { Proportional, Fixed, Either };

private slots:
    void appended_lines_refresh_the_ranges_once_on_the_next_turn()
    {
        View v;
        // Watches the scroll bar only after the view is set up, so that range changes made during
        // construction are not counted.
        QSignalSpy rangeChanges(v.view.verticalScrollBar(), &QScrollBar::rangeChanged);
        v.append(0);
        for (int i = 0; i < 100000; ++i) {
            v.lines.append("x");
            v.view.linesAppended();
        }
        // Nothing recomputed per line...
        QCOMPARE(rangeChanges.count(), 0);
        // The 100000 notices must have been merged into one pending refresh, which runs here.
        QCoreApplication::processEvents();
        // ...and once on the next turn of the event loop.
        QCOMPARE(rangeChanges.count(), 1);
        // The bar counts rows, and its maximum is the top row when the last line is at the bottom:
        // with 29 rows in sight, 100000 - 29 = 99971.
        QCOMPARE(v.view.verticalScrollBar()->maximum(), 100000 - v.visibleRows());
        QCOMPARE(v.view.verticalScrollBar()->pageStep(), v.visibleRows());
    }

    void painting_brings_a_pending_change_up_to_date()
    {
        View v(50);
        // No events are processed between the append and this grab, so painting itself has to
        // apply the pending refresh.
        v.view.viewport()->grab();
        QCOMPARE(v.view.verticalScrollBar()->maximum(), 50 - v.visibleRows());
    }

    void paints_the_rows_in_sight_only()
    {
        View v(3);
        v.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.view));
        QVERIFY(darkPixels(v.view, 0) > 0);
        QVERIFY(darkPixels(v.view, 2) > 0);
        // Row 3 lies just past the last of the three lines and must stay blank.
        QCOMPARE(darkPixels(v.view, 3), 0);
    }

    void horizontal_extent_follows_the_longest_line()
    {
        View v;
        v.lines.append(std::string(1000, 'x'));
        // A shorter line comes last, so the extent has to follow the longest line and not the
        // latest.
        v.lines.append("short");
        v.view.linesAppended();
        QCoreApplication::processEvents();
        // The content is 1000 characters plus 4 pixels wide, and the bar covers what the viewport
        // cannot show. At 7 pixels a character that is 7004 less the viewport width.
        QCOMPARE(v.view.horizontalScrollBar()->maximum(),
                 1000 * v.view.characterWidth() + 4 - v.view.viewport()->width());
        QCOMPARE(v.view.horizontalScrollBar()->singleStep(), v.view.characterWidth());
    }

    void a_long_line_is_drawn_whole_across_the_view_data()
    {
        const auto sized = [](QFont font) {
            font.setPixelSize(11);
            return font;
        };
        const QFont proportional = sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        const QFont fixed = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // A temporary view is asked for the font it picks by itself. Its pitch depends on the
        // system, hence Either in the rows that use it.
        const QFont own = LogView().font();
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("scrolled");
        QTest::addRow("proportional font, at the start") << proportional << int(Proportional) << 0;
        QTest::addRow("proportional font, scrolled") << proportional << int(Proportional) << 523;
        QTest::addRow("monospaced font, at the start") << fixed << int(Fixed) << 0;
        QTest::addRow("monospaced font, scrolled") << fixed << int(Fixed) << 523;
        QTest::addRow("the log's own font, at the start") << own << int(Either) << 0;
        QTest::addRow("the log's own font, scrolled") << own << int(Either) << 523;
    }

    // Where the system has no fixed font the log falls back to a proportional
    // one, whose digits are narrower than its M; and a fixed font's advance
    // need not be a whole number of pixels.
    void a_long_line_is_drawn_whole_across_the_view()
    {
        QFETCH(QFont, font);
        QFETCH(int, pitch);
        QFETCH(int, scrolled);
        // A system may answer the request for a fixed or proportional font with the other kind.
        // Such a row would not test what its name says, so it is skipped; Either accepts both.
        if (pitch != Either && QFontInfo(font).fixedPitch() != (pitch == Fixed))
            QSKIP("no such font here");
        View v;
        QString digits;
        // Gives 40 numbers from 117954.3081 to 117993.3081, each 12 characters with its space. The
        // 480 characters are wider than the view.
        for (int i = 0; i < 40; ++i)
            digits += QStringLiteral("%1.3081 ").arg(117954 + i);
        v.lines.append(digits.toStdString());
        v.view.linesAppended();
        // The font changes after the line was added, so the view has to measure its lines again
        // before the scroll range is right.
        v.view.setFont(font);
        QCoreApplication::processEvents();
        v.view.horizontalScrollBar()->setValue(scrolled);
        // A scroll bar clamps its value to its range. This check makes sure the line is wide
        // enough to scroll that far before any pixels are compared.
        QCOMPARE(v.view.horizontalScrollBar()->value(), scrolled);

        // The same line drawn whole by the painter, from the margin of 2.
        const QImage shown = v.view.viewport()->grab().toImage();
        // Size and format are taken from the grabbed image, so the comparison below is between
        // like images.
        QImage whole(shown.size(), shown.format());
        whole.fill(v.view.viewport()->palette().color(v.view.viewport()->backgroundRole()));
        QPainter painter(&whole);
        painter.setFont(font);
        painter.setPen(v.view.palette().color(QPalette::Active, QPalette::Text));
        // drawText() takes the baseline, so the font's ascent puts the text at the top of row 0.
        // Scrolled by 523, the line starts at x = 2 - 523 = -521, left of the image.
        painter.drawText(QPointF(2 - scrolled, QFontMetrics(font).ascent()), digits);
        // The painter must let go of the image before it is compared.
        painter.end();
        QCOMPARE(shown, whole);
    }

    void scrolls_to_the_last_line_of_a_long_list()
    {
        View v(20000);
        v.view.ensureRowVisible(19999);
        // The last line lands at the bottom edge and no further: with 29 rows in sight, the first
        // one is 20000 - 29 = 19971.
        QCOMPARE(v.view.firstVisibleRow(), std::size_t(20000 - v.visibleRows()));
        QVERIFY(darkPixels(v.view, v.visibleRows() - 1) > 0);
    }

    void click_and_shift_click_select_whole_lines()
    {
        View v(10);
        v.view.show();
        QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, v.rowPoint(2));
        // The plain click on row 2 sets the anchor and the shift click extends from it. The later
        // plain click on row 7 drops that range and starts a new one.
        QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::ShiftModifier, v.rowPoint(4));
        QCOMPARE(v.view.selectedText(), QStringLiteral("line 2\nline 3\nline 4"));
        QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, v.rowPoint(7));
        QCOMPARE(v.view.selectedText(), QStringLiteral("line 7"));
    }

    void drag_selects_from_press_to_release()
    {
        View v(10);
        v.view.show();
        QTest::mousePress(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, v.rowPoint(5));
        // A move event reports no button of its own; the held left button goes into the set of
        // pressed buttons, which is what marks the move as a drag.
        QMouseEvent move(QEvent::MouseMove, v.rowPoint(3), v.view.viewport()->mapToGlobal(v.rowPoint(3)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.view.viewport(), &move);
        QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, v.rowPoint(3));
        // The drag went upwards from row 5 to row 3, but the text comes out in list order.
        QCOMPARE(v.view.selectedText(), QStringLiteral("line 3\nline 4\nline 5"));
    }

    void select_all_and_copy_go_to_the_clipboard()
    {
        View v(3);
        // The keys are sent straight to the widget, so the view needs neither to be shown nor to
        // have the focus.
        QTest::keyClick(&v.view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&v.view, Qt::Key_C, Qt::ControlModifier);
        // Lines are joined by a newline, with none after the last.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 0\nline 1\nline 2"));
    }

    void copy_shows_windows_1251_lines_as_text()
    {
        View v;
        v.lines.append("\xCF\xF3\xED\xEA\xF2");  // "Пункт" in Windows-1251
        v.view.linesAppended();
        v.view.selectAll();
        v.view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Пункт"));
    }

    void context_menu_copies()
    {
        View v(5);
        v.view.show();
        v.view.selectRows(1, 2);
        // Emptied first, so that text left by an earlier test cannot pass for the result of this
        // copy.
        QGuiApplication::clipboard()->clear();
        QString seen;
        // Opening the menu blocks until it closes, so the timer is set beforehand and fires inside
        // the menu's own event loop.
        QTimer::singleShot(0, [&seen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open, seen stays empty and the comparison below fails.
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                // Captions are strung together, so the comparison with a single one also shows
                // that the menu offers no other captioned entry.
                seen.append(action->text());
                if (action->isEnabled())
                    action->trigger();
            }
            // Ends the menu's event loop, so that sendEvent() below can return.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, v.rowPoint(1), v.view.viewport()->mapToGlobal(v.rowPoint(1)));
        QApplication::sendEvent(v.view.viewport(), &event);
        QCOMPARE(seen, QStringLiteral("Копировать"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 1\nline 2"));
    }

    void keys_move_and_extend_the_selection()
    {
        View v(100);
        v.view.selectRows(10, 10);
        // Row 10 stays the anchor while shift moves the other end: two steps down give 10 to 12.
        QTest::keyClick(&v.view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&v.view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(v.view.selectionFirst(), std::size_t(10));
        QCOMPARE(v.view.selectionLast(), std::size_t(12));
        // Without shift, End drops the range and selects the last line alone, which becomes the
        // new anchor. Shift and Home then reach from 99 back to 0.
        QTest::keyClick(&v.view, Qt::Key_End);
        QCOMPARE(v.view.selectedText(), QStringLiteral("line 99"));
        QCOMPARE(v.view.firstVisibleRow(), std::size_t(100 - v.visibleRows()));
        QTest::keyClick(&v.view, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(v.view.selectionFirst(), std::size_t(0));
        QCOMPARE(v.view.selectionLast(), std::size_t(99));
    }

    void selection_stays_visible_without_focus()
    {
        View v(5);
        v.view.show();
        v.view.selectRows(1, 1);
        QVERIFY(!v.view.hasFocus());
        // The view has no focus, yet the colour looked for is that of the active palette group,
        // not the paler one many styles use for inactive windows.
        const QColor highlight = v.view.palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY(pixelsOfColour(v.view, 1, highlight) > 0);
        QCOMPARE(pixelsOfColour(v.view, 0, highlight), 0);
    }

    void clearing_the_list_drops_the_selection_and_scrolls_home()
    {
        View v(1000);
        v.view.ensureRowVisible(900);
        v.view.selectRows(900, 910);
        // The list is emptied first and the view told afterwards. linesReset() must drop the
        // selection and the scroll position at once, since rows 900 to 910 no longer exist.
        v.lines.clear();
        v.view.linesReset();
        QVERIFY(!v.view.hasSelection());
        QCOMPARE(v.view.firstVisibleRow(), std::size_t(0));
        // The scroll range, unlike the selection and the first row, is checked only after a turn
        // of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(v.view.verticalScrollBar()->maximum(), 0);
        QCOMPARE(v.view.selectedText(), QString());
    }
};

QTEST_MAIN(LogViewTest)
#include "log_view_test.moc"
