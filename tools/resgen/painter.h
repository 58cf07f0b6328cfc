// Placeholder pictures: every style of the manifest's "style" column.
#pragma once

#include <string>

#include "tools/resgen/canvas.h"
#include "tools/resgen/manifest.h"

namespace resgen {

// Draws cell `index` of `entry` (0 for whole pictures) into `cell`, an
// image of the cell's size.
void paintCell(const Entry& entry, int index, Image& cell, TextPainter& text);
// Draws the whole picture of `entry` (every cell) at its manifest size.
Image paintPicture(const Entry& entry, TextPainter& text);
// Whether the painter knows the style.
bool knownStyle(const std::string& style);

}  // namespace resgen
