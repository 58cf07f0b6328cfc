// Cutting pictures out of sheets: cells of a plain image grid or of a grid laid
// over a named sprite frame, as sprites, two-image buttons and frame
// animations. Rectangles are in the image's pixels with the origin at the top
// left; cell k of a cols x rows grid is column k % cols, row k / cols.
//
// A cols or rows value below 1, a null texture or an unknown frame name gives
// null and a log line; an index beyond the grid is logged and clamped to the
// last cell.
#pragma once

#include <string>

#include "engine/assets/animation.h"
#include "engine/menu/menu_item.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"

namespace quvora {

// The pressed image of a button without its own pressed cell.
inline constexpr engine::Rgb kPressedTint{160, 160, 160};

// The rectangle of a cell; false for an unusable grid.
bool gridCellRect(engine::Texture* texture, int cols, int rows, int index, engine::Rect& out);

engine::Sprite* createGridCellSprite(engine::Texture* texture, int cols, int rows, int index);
engine::TwoImageMenuItem* createSheetMenuItem(engine::Ref* target, engine::MenuCallbackFn selector, int tag,
                                              engine::Texture* texture, int cols, int rows, int normalIndex,
                                              int selectedIndex);
engine::Animation* createGridAnimation(engine::Texture* texture, int cols, int rows, int first, int last, float delay);
engine::Sprite* createFrameCellSprite(const std::string& frameName, int cols, int rows, int index);
engine::Animation* createFrameGridAnimation(const std::string& frameName, int cols, int count, float delay);

// For callers that cannot take null: a 1 x 1 placeholder sprite in its place.
engine::Sprite* spriteOrPlaceholder(engine::Sprite* sprite);

// Fixed-argument forms used by the screens.
inline engine::Sprite* createDropCellSprite(engine::Texture* t, int index) {
  return createGridCellSprite(t, 3, 3, index);
}
inline engine::Sprite* createStripFirstCellSprite(engine::Texture* t, int cols) {
  return createGridCellSprite(t, cols, 1, 0);
}
inline engine::Sprite* createFirstCellSprite(engine::Texture* t, int cols, int rows) {
  return createGridCellSprite(t, cols, rows, 0);
}
inline engine::Sprite* createWholeSprite(engine::Texture* t) { return createGridCellSprite(t, 1, 1, 0); }
// The whole picture `name` of the view-size folder, or the placeholder when
// it cannot be loaded.
engine::Sprite* createViewImageSprite(const char* name);
// The node's touch on or off when it is a layer (menus included).
void switchTouch(engine::Node* node, bool on);

// No selected index: the pressed image is the normal cell tinted.
inline engine::TwoImageMenuItem* createSheetMenuItem(engine::Ref* target, engine::MenuCallbackFn selector, int tag,
                                                     engine::Texture* t, int cols, int rows, int normalIndex) {
  return createSheetMenuItem(target, selector, tag, t, cols, rows, normalIndex, -1);
}
// One column, always tinted (the message boxes).
inline engine::TwoImageMenuItem* createColumnMenuItem(engine::Ref* target, engine::MenuCallbackFn selector, int tag,
                                                      engine::Texture* t, int rows, int row) {
  return createSheetMenuItem(target, selector, tag, t, 1, rows, row, -1);
}
// One row (the mall).
inline engine::TwoImageMenuItem* createRowMenuItem(engine::Ref* target, engine::MenuCallbackFn selector, int tag,
                                                   engine::Texture* t, int cols, int normalIndex, int selectedIndex) {
  return createSheetMenuItem(target, selector, tag, t, cols, 1, normalIndex, selectedIndex);
}
template <class T>
engine::TwoImageMenuItem* createSheetMenuItem(T* target, void (T::*selector)(engine::Ref*), int tag, engine::Texture* t,
                                              int cols, int rows, int normalIndex, int selectedIndex = -1) {
  return createSheetMenuItem(static_cast<engine::Ref*>(target), engine::menuSelector(selector), tag, t, cols, rows,
                             normalIndex, selectedIndex);
}
template <class T>
engine::TwoImageMenuItem* createColumnMenuItem(T* target, void (T::*selector)(engine::Ref*), int tag,
                                               engine::Texture* t, int rows, int row) {
  return createColumnMenuItem(static_cast<engine::Ref*>(target), engine::menuSelector(selector), tag, t, rows, row);
}

// Monster hits: 6 columns, 0.2 s a frame.
inline engine::Animation* createHitAnimation(engine::Texture* t, int rows, int first, int last) {
  return createGridAnimation(t, 6, rows, first, last, 0.2f);
}
// The result screen: 2 columns.
inline engine::Animation* createTwoColumnAnimation(engine::Texture* t, int rows, int first, int last, float delay) {
  return createGridAnimation(t, 2, rows, first, last, delay);
}
// The mall: 2 columns, 8 rows, 0.2 s a frame.
inline engine::Animation* createMallAnimation(engine::Texture* t, int first, int last) {
  return createGridAnimation(t, 2, 8, first, last, 0.2f);
}
// Two rows (prop selection and use in battle).
inline engine::Sprite* createFrameRowCellSprite(const std::string& frameName, int cols, int index) {
  return createFrameCellSprite(frameName, cols, 2, index);
}
// The result screen's buttons: "game_btn.png", 1 column, 3 rows.
inline engine::Sprite* createGameButtonSprite(int index) { return createFrameCellSprite("game_btn.png", 1, 3, index); }

}  // namespace quvora
