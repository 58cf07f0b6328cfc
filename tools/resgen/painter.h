// The generated pictures: every style of the manifest's "style" column.
#pragma once

#include <string>

#include "tools/resgen/canvas.h"
#include "tools/resgen/manifest.h"

namespace resgen {

struct PaintOptions {
  // Writes each picture's file name and cell captions across it, so a
  // screenshot tells which file every picture came from. Off: only the
  // words that belong to a picture (button texts, titles, digits) are drawn.
  bool captions = false;
};

// Draws cell `index` of `entry` (0 for whole pictures) into `cell`, an
// image of the cell's size.
void paintCell(const Entry& entry, int index, Image& cell, TextPainter& text, const PaintOptions& options = {});
// Draws the whole picture of `entry` (every cell) at its manifest size.
Image paintPicture(const Entry& entry, TextPainter& text, const PaintOptions& options = {});
// Whether the painter knows the style.
bool knownStyle(const std::string& style);
// Whether pictures of the style carry their cells' captions as their own
// words (buttons, titles, digits) in the default look.
bool styleShowsCaptions(const std::string& style);

}  // namespace resgen
