#include "points/commands.h"

#include "points/window_model.h"

namespace korvala {

void Button2Click(WindowModel&)
{
}

}  // namespace korvala
