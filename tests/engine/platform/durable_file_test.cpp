// Replacing a file durably: the rename, then the folder's sync.
#include "engine/platform/durable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DurableFile, ReplaceRenamesAndSyncsTheFolder) {
  testing::HeadlessFixture fx;
  const std::string path = fx.writablePath() + "save.bin";
  std::ofstream(path) << "old";
  std::ofstream(path + ".tmp") << "new";
  EXPECT_TRUE(replaceFile(path + ".tmp", path));
  EXPECT_EQ(slurp(path), "new");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_FALSE(fx.log().contains("sync"));
  EXPECT_TRUE(syncParentFolder(path));
}

TEST(DurableFile, FailuresAreReported) {
  testing::HeadlessFixture fx;
  const std::string path = fx.writablePath() + "save.bin";
  // Nothing to rename: false, and the caller reads errno.
  EXPECT_FALSE(replaceFile(path + ".tmp", path));
  EXPECT_EQ(errno, ENOENT);
  // A folder that is not there cannot be synced: logged.
  EXPECT_FALSE(syncParentFolder(fx.writablePath() + "missing/save.bin"));
  EXPECT_TRUE(fx.log().contains("missing"));
}

}  // namespace
}  // namespace engine
