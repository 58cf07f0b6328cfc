// The gallery's own checks: a blank frame is no screen, and the contact
// sheet holds every shot in its rows.
#include "tools/gallery/Gallery.h"

#include <gtest/gtest.h>

namespace {

engine::formats::Image frame(int width, int height, bool busy) {
  engine::formats::Image img;
  img.width = width;
  img.height = height;
  img.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
  if (busy)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        img.fillRect(x, y, 1, 1, engine::Rgba(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, 255));
  return img;
}

TEST(Gallery, APlainOrWronglySizedFrameIsNoScreen) {
  EXPECT_EQ(gallery::looksWrong(frame(800, 480, true)), "");
  EXPECT_NE(gallery::looksWrong(frame(800, 480, false)).find("almost one colour"), std::string::npos);
  EXPECT_NE(gallery::looksWrong(frame(640, 480, true)), "");
  EXPECT_NE(gallery::looksWrong(engine::formats::Image{}), "");
}

TEST(Gallery, TheContactSheetHoldsEveryShotInRows) {
  std::vector<gallery::Shot> shots;
  for (int i = 0; i < 7; ++i) shots.push_back({"shot" + std::to_string(i), "", frame(800, 480, i % 2 == 0)});
  engine::formats::Image sheet = gallery::contactSheet(shots, 3);
  // Three columns of 320 + 6 and three rows of 192 + 22 + 6, a 6-point margin.
  EXPECT_EQ(sheet.width, 3 * 326 + 6);
  EXPECT_EQ(sheet.height, 3 * 220 + 6);
  // The first thumbnail is the busy frame scaled down, the second the white one.
  EXPECT_NE(sheet.pixel(6 + 160, 6 + 96), engine::Rgba(255, 255, 255, 255));
  EXPECT_EQ(sheet.pixel(6 + 326 + 160, 6 + 96), engine::Rgba(255, 255, 255, 255));
  // The last row has one shot; the place of the next is background.
  EXPECT_EQ(sheet.pixel(6 + 326 + 160, 6 + 2 * 220 + 96), sheet.pixel(2, 2));
}

}  // namespace
