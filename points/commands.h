#pragma once

namespace korvala {

class WindowModel;

// "Читать из файла": show the source file and leave its backup copy beside it.
void Button1Click(WindowModel& window);
// "Упорядочить": the working point file from the source file.
void Button2Click(WindowModel& window);

}  // namespace korvala
