#include "dxf/export_command.h"

#include "points/window_model.h"

namespace korvala {

void Button3Click(WindowModel&)
{
}

}  // namespace korvala
