// What the commands report to a front end: their result, their stages and
// their progress, the same behind every window model.
#include "commands/commands.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

using korvala::testing::RecordingWindow;
using korvala::testing::SampleSource;
using korvala::testing::ScratchFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// `count` points, each line of its own.
std::string pointFile(int count)
{
    // The header line counts as no point: a file made for 150000 points normalises to that same
    // number. For i = 501 the loop adds "p501 1501.5 1 10": the second number starts over at 500
    // while the first keeps growing, so no two points coincide.
    std::string text = "header\r\n";
    for (int i = 0; i < count; ++i)
        text += "p" + std::to_string(i) + " " + std::to_string(1000 + i) + ".5 " + std::to_string(i % 500) + " 10\r\n";
    return text;
}

TEST(command_results_test, each_command_says_what_it_did)
{
    // The file names in this test are relative, so the folder has to be the current one before the
    // first command loads pts.txt.
    ScratchFolder dir{ScratchFolder::Current};
    testing::writeBytes(dir / "pts.txt", SampleSource);
    RecordingWindow window;
    window.sourceName = "pts.txt";

    const CommandResult changed = sourceNameChanged(window);
    EXPECT_TRUE(changed.done());
    const CommandResult read = readSource(window);
    EXPECT_TRUE(read.done());
    // Reading leaves the points uncounted, and -1 tells that apart from a list with zero points.
    EXPECT_EQ(read.pointCount, -1);
    const CommandResult normalised = normalise(window);
    EXPECT_TRUE(normalised.done());
    EXPECT_EQ(normalised.pointCount, 4);
    EXPECT_EQ(normalised.drawing, "");
    const CommandResult exported = exportDrawing(window);
    EXPECT_TRUE(exported.done());
    EXPECT_EQ(exported.pointCount, 4);
    EXPECT_EQ(exported.drawing, "pts.txt.dxf");
    // Four commands tell four stages. Giving the source name already reads the file, so Reading
    // comes twice.
    EXPECT_THAT(window.stages, ElementsAre(Stage::Reading, Stage::Reading, Stage::Normalising, Stage::WritingDrawing));

    // Each stage is told before its work starts, not after it.
    std::vector<std::string> stagesAndFiles;
    // rfind with position 0 can match at the start alone, which makes it a prefix test. Other
    // entries of the timeline drop out, leaving the order of stages against file work.
    for (const std::string& e : window.timeline)
        if (e.rfind("stage: ", 0) == 0 || e.rfind("load: ", 0) == 0 || e.rfind("save: ", 0) == 0)
            stagesAndFiles.push_back(e);
    EXPECT_THAT(stagesAndFiles, ElementsAre("stage: reading", "load: pts.txt", "save: pts.txt.bak",                   //
                                            "stage: reading", "load: pts.txt", "save: pts.txt.bak",                   //
                                            "stage: normalising", "save: pts.txt",                                    //
                                            "stage: writing the drawing", "load: Plinta_vsp_In.txt",                  //
                                            "load: Plinta_vsp_In.txt"));
}

TEST(command_results_test, a_command_that_only_shows_a_message_says_it_stopped)
{
    // Neither a source file nor a source name is set up here, so both commands stop before they
    // tell a stage.
    ScratchFolder dir{ScratchFolder::Current};
    RecordingWindow window;
    EXPECT_FALSE(readSource(window).done());
    EXPECT_FALSE(normalise(window).done());
    EXPECT_THAT(window.stages, IsEmpty());
    // Two commands give three messages between them, so one of them shows more than one.
    EXPECT_EQ(window.eventsStartingWith("message").size(), 3u);
}

TEST(command_results_test, long_runs_report_their_progress)
{
    constexpr int Points = 150000;
    ScratchFolder dir{ScratchFolder::Current};
    testing::writeBytes(dir / "pts.txt", pointFile(Points));
    RecordingWindow window;
    window.sourceName = "pts.txt";

    // An assertion, since the progress checks below mean nothing unless the whole file was
    // normalised.
    ASSERT_EQ(normalise(window).pointCount, Points);
    // Progress belongs to its stage: none before the stage is told.
    const auto firstProgress = std::find_if(window.timeline.begin(), window.timeline.end(),
                                            [](const std::string& e) { return e.rfind("progress: ", 0) == 0; });
    // The search stops short of the first progress entry and returns that position when the stage
    // is not found before it.
    EXPECT_NE(std::find(window.timeline.begin(), firstProgress, "stage: normalising"), firstProgress);
    // Every so many points of the third pass, of all the points.
    ASSERT_FALSE(window.progress.empty());
    // The counts rise strictly from above 0 and may reach the total, so a repeated or backward
    // report fails.
    for (std::size_t k = 0; k < window.progress.size(); ++k) {
        EXPECT_EQ(window.progress[k].second, Points);
        EXPECT_GT(window.progress[k].first, k == 0 ? 0 : window.progress[k - 1].first);
        EXPECT_LE(window.progress[k].first, Points);
    }

    // Both records still hold the entries of normalising, which would upset the fixed position and
    // the totals checked next.
    window.progress.clear();
    window.timeline.clear();
    ASSERT_EQ(exportDrawing(window).pointCount, Points);
    EXPECT_EQ(window.timeline.at(1), "stage: writing the drawing");
    // Three entities a point, over the three passes.
    ASSERT_GE(window.progress.size(), 3u);
    for (std::size_t k = 0; k < window.progress.size(); ++k) {
        // For 150000 points the total is 450000, one step for each entity and not for each point.
        EXPECT_EQ(window.progress[k].second, 3 * Points);
        EXPECT_GT(window.progress[k].first, k == 0 ? 0 : window.progress[k - 1].first);
    }
    // Two passes end at 300000, so a last report above that shows that the third pass reports too.
    EXPECT_GT(window.progress.back().first, 2 * Points);
}

}  // namespace
}  // namespace korvala
