// The help screen's pages, drawn from the game's own tables and texts: the
// weapons' damage, price and unlock level, the props' names, the monster
// kinds and the levels they first come in, the lessons' words.
#pragma once

#include <string>

#include "tools/resgen/painter_parts.h"

namespace resgen::paint {

// Whether `name` (a picture's short name) is one of the help pages.
bool isHelpPageName(const std::string& name);
// Draws the help page of the context's picture; false when it is none.
bool helpPage(Ctx& x);

}  // namespace resgen::paint
