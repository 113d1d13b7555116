#pragma once

#include <cstdint>
#include <string>

namespace korvala {

class WindowModel;

// What a command did, for a front end to report. A command that fails throws
// instead (the error the window's error dialog shows).
struct CommandResult {
    enum class Outcome {
        Done,     // the command did its work
        Stopped,  // it showed a message (an empty file name, a missing working list) and ended
    };
    Outcome outcome = Outcome::Done;
    // Points of the working list made or drawn; -1 when the command made none.
    std::int64_t pointCount = -1;
    // The drawing written; empty when none was.
    std::string drawing;

    bool done() const { return outcome == Outcome::Done; }
    static CommandResult stopped() { return {Outcome::Stopped, -1, {}}; }
};

// One file per command, all written once against the window model.

// The point file's name changed: reading and normalising become possible.
CommandResult sourceNameChanged(WindowModel& window);
// Shows the point file and leaves its backup copy beside it.
CommandResult readSource(WindowModel& window);
// The working point list from the point file, saved over it.
CommandResult normalise(WindowModel& window);
// The drawing beside the point file.
CommandResult exportDrawing(WindowModel& window);
// Writes the sample point file.
CommandResult writeSample(WindowModel& window);
// Removes the working files, then ends the process.
CommandResult exitProgram(WindowModel& window);

}  // namespace korvala
