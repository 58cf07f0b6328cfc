#include "host/host_options.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

TEST(HostOptions, DefaultsAndEveryOption) {
  std::string error;
  auto o = parseHostOptions({}, &error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->headless);
  EXPECT_EQ(o->frames, -1);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 480);

  o = parseHostOptions({"--headless", "--frames", "12", "--screenshot", "/tmp/a@b.png@3", "--screenshot=x.png@10",
                        "--data-dir", "/tmp/d", "--res-dir=/tmp/r", "--size", "640x360", "--no-vsync"},
                       &error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 12);
  ASSERT_EQ(o->screenshots.size(), 2u);
  EXPECT_EQ(o->screenshots[0].path, "/tmp/a@b.png");  // the last '@' splits
  EXPECT_EQ(o->screenshots[0].frame, 3);
  EXPECT_EQ(o->screenshots[1].path, "x.png");
  EXPECT_EQ(o->screenshots[1].frame, 10);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->resDir, "/tmp/r");
  EXPECT_EQ(o->width, 640);
  EXPECT_EQ(o->height, 360);
  EXPECT_FALSE(o->vsync);

  // A screenshot without a frame is of the last frame; --resources names the tree.
  o = parseHostOptions({"--screenshot", "shot.png", "--resources", "/tmp/res", "--demo", "--state-out", "s.json",
                        "--frame-times", "f.tsv"},
                       &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->stateOut, "s.json");
  EXPECT_EQ(o->frameTimes, "f.tsv");
  EXPECT_EQ(o->screenshots[0].path, "shot.png");
  EXPECT_EQ(o->screenshots[0].frame, 0);
  EXPECT_EQ(o->resDir, "/tmp/res");
  EXPECT_TRUE(o->demo);
}

TEST(HostOptions, BadCommandLinesAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},
      {"--frames", "ten"},
      {"--frames", "-1"},
      {"--screenshot"},
      {"--screenshot", "shot.png@0"},
      {"--screenshot", "@5"},
      {"--data-dir"},
      {"--size", "800"},
      {"--size", "0x480"},
      {"--fullscreen"},
      {"--state-out"},
      {"--frame-times"},
      {"--frames", "1.5"},
      {"--level", "1", "--endless"},
      {"--endless", "--level=1"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parseHostOptions(args, &error)) << args[0] << (args.size() > 1 ? " " + args[1] : "");
    // The message names the option it refuses.
    EXPECT_NE(error.find(args[0].substr(0, args[0].find('='))), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(parseHostOptions({"--level", "3", "--endless"}, &error));
  EXPECT_EQ(error, "--level and --endless exclude each other: give one of them");
}

// A developer opens a battle straight away: a story level 1..32 or endless.
TEST(HostOptions, StraightIntoABattle) {
  std::string error;
  auto o = parseHostOptions({}, &error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->level, 0);
  EXPECT_FALSE(o->endless);
  o = parseHostOptions({"--level", "32"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->level, 32);
  o = parseHostOptions({"--endless"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->level, 0);
  EXPECT_TRUE(o->endless);
  for (const char* bad : {"0", "33", "x", ""}) {
    EXPECT_FALSE(parseHostOptions({"--level", bad}, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(parseHostOptions({"--level"}, &error));
}

}  // namespace
}  // namespace desktop
