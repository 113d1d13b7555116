#pragma once

#include "commands/settings.h"
#include "reading/reading_plan.h"

namespace korvala {

class WindowModel;

// Decides, then asks the window what only the user can say: the format of a
// file of another shape, whether a reading as ever that may not mean what
// the file does is to be read otherwise, whether a first line that reads as
// a point is one. The format dialog reads the codes by the settings' table.
ReadingPlan planReading(WindowModel& window, const Settings& settings);

}  // namespace korvala
