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

// FileNameEdit1's text changed: "Читать из файла" and "Упорядочить" on.
CommandResult FileNameEdit1Change(WindowModel& window);
// "Читать из файла": show the source file and leave its backup copy beside it.
CommandResult Button1Click(WindowModel& window);
// "Упорядочить": the working point list from the source file, saved over it.
CommandResult Button2Click(WindowModel& window);
// "Сохранить в *.dxf": the drawing beside the source file.
CommandResult Button3Click(WindowModel& window);
// "TEST": writes the sample point file.
CommandResult Button4Click(WindowModel& window);
// "ВЫХОД": removes the working files, then ends the process.
CommandResult Button5Click(WindowModel& window);

}  // namespace korvala
