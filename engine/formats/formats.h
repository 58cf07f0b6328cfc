// Writers of the resource formats the engine reads: PNG/JPEG images,
// sprite-frame lists, bitmap fonts, TMX maps and particle definitions.
// Used by test fixtures and by the resource generator.
#pragma once

#include "engine/formats/base64.h"
#include "engine/formats/bmfont.h"
#include "engine/formats/checked_cast.h"
#include "engine/formats/compress.h"
#include "engine/formats/image.h"
#include "engine/formats/particle.h"
#include "engine/formats/plist.h"
#include "engine/formats/sprite_sheet.h"
#include "engine/formats/tmx.h"
