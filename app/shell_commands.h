#pragma once

namespace korvala {

class WindowModel;

// The commands of the window itself; Qt-free, like the others.
void FileNameEdit1Change(WindowModel& window);
// "TEST": writes the sample point file.
void Button4Click(WindowModel& window);
// "ВЫХОД": removes the working files, then ends the process.
void Button5Click(WindowModel& window);

}  // namespace korvala
