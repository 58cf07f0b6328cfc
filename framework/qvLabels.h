// Two text nodes: a label drawn from a grid of equal glyph cells looked up
// in a UTF-8 character map, and a TrueType label turned into one image with
// a coloured outline.
#pragma once
#include <string>

#include "engine/base/color.h"
#include "engine/scene/sprite.h"
#include "framework/qvUtf8String.h"

namespace quvora {

class qvLabelAtlas : public engine::SpriteBatch {
 public:
  // The image is loaded by its plain name; an empty rect means the whole
  // image. Null for an empty grid.
  static qvLabelAtlas* Create(const char* text, const char* imageFile, int columns, int rows, const char* charMap);
  static qvLabelAtlas* Create(const char* text, const char* imageFile, const engine::Rect& rect, int columns, int rows,
                              const char* charMap);
  bool initWithLabel(const char* text, const char* imageFile, const engine::Rect& rect, int columns, int rows,
                     const char* charMap);
  engine::Rect rectAt(int i) const;
  // One sprite per character from the first cell holding it; a character
  // missing from the map leaves a gap.
  void setText(const char* text);
  std::string getText() const { return text_.getSrcString(); }
  int getCellWidth() const { return cellWidth_; }
  int getCellHeight() const { return cellHeight_; }

 private:
  qvUtf8String charMap_;
  engine::Rect atlasRect_;
  int cellWidth_ = 0, cellHeight_ = 0;
  int columns_ = 0, rows_ = 0;
  qvUtf8String text_;
};

class qvLabelTTFStroke : public engine::Node {
 public:
  static qvLabelTTFStroke* create(engine::Sprite* label, engine::Rgb strokeColor, engine::Rgb textColor,
                                  float strokeSize);
  using engine::Node::init;  // the plain init stays callable too
  bool init(engine::Sprite* label, engine::Rgb strokeColor, engine::Rgb textColor, float strokeSize);
  float getStrokeSize() const { return strokeSize_; }
  void setStrokeSize(float s) { strokeSize_ = s; }
  engine::Sprite* getImage() const { return image_; }

  void visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) override;

 private:
  engine::Sprite* image_ = nullptr;
  // Held only until the outline has been drawn.
  engine::RefPtr<engine::Sprite> label_;
  engine::RefPtr<engine::Texture> pending_;
  engine::Rgb strokeColor_, textColor_;
  float strokeSize_ = 0;
};

}  // namespace quvora
