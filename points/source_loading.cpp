#include "points/commands.h"

#include "points/window_model.h"

namespace korvala {

void Button1Click(WindowModel&)
{
}

}  // namespace korvala
