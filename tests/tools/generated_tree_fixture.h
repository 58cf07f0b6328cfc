// The generator's manifest and text table, and the resource tree the build
// made from them, as the tools tests read them: both tables loaded once for
// a suite (a row they cannot read fails it), and the tree set as the
// engine's resource root for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/file_utils.h"
#include "engine/text/bitmap_font.h"
#include "tools/resgen/manifest.h"

namespace qvtest {

// "<build>/res/" with a slash at the end.
inline std::string generatedTreeRoot() { return std::string(QV_RES_DIR) + "/"; }

// Whether the "resources" target has written the whole tree.
inline bool generatedTreeBuilt() { return std::filesystem::exists(generatedTreeRoot() + ".generated"); }

// The manifest and the text table, without the tree.
class ManifestFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Every suite of the binary shares the tables: each starts them afresh.
    manifest_ = {};
    texts_ = {};
    std::vector<std::string> errors;
    resgen::loadManifest(QV_RES_MANIFEST, manifest_, errors);
    resgen::loadTexts(QV_RES_TEXTS, texts_, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
  }

  static inline resgen::Manifest manifest_;
  static inline resgen::TextTable texts_;
};

// The tables, and the generated tree as the resource root with no font
// cached from another test.
class GeneratedTreeFixture : public ManifestFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(generatedTreeBuilt()) << "the resource tree is missing: build the \"resources\" target";
    engine::FileUtils::reset();
    engine::FileUtils::instance().setResourceRoot(QV_RES_DIR);
    engine::BitmapFont::clearCache();
  }
  void TearDown() override { engine::BitmapFont::clearCache(); }
};

}  // namespace qvtest
