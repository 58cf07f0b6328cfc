// The real game, started headless as a player would start it, with the
// service endpoint set: the logo screen's hand-over really sends the login,
// the answer comes back, and the device report follows.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/settings_store.h"
#include "online/OnlineSettings.h"
#include "tests/online/loopback_service.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program to its end; -1 when it did not end within the time given.
int runBounded(const std::vector<std::string>& argv, int timeoutSeconds) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BootOnline, TheGameLogsInAndReportsTheDeviceAtStartUp) {
  const char* root = std::getenv("QV_TEST_ROOT");
  if (!root || !fs::exists(std::string(root) + "/game")) GTEST_SKIP() << "the game is not built";
  char pattern[] = "/tmp/qvboot.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string data = pattern;

  qvtest::LoopbackService service;
  {
    engine::SettingsStore settings(data + "/" + engine::SettingsStore::kFileName);
    ASSERT_TRUE(settings.setString(quvora::onlinekeys::kEndpoint, service.endpoint()));
    settings.setInt(quvora::onlinekeys::kConnectTimeout, 1);
    settings.setInt(quvora::onlinekeys::kTotalTimeout, 2);
    ASSERT_TRUE(settings.flush());
  }
  // Long enough for the answer to come back while the game runs.
  const int code = runBounded({std::string(root) + "/game", "--headless", "--frames", "1500", "--data-dir", data,
                               "--resources", std::string(root) + "/res"},
                              60);
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(service.waitFor(2, 2000));
  const auto got = service.received();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].target, "/gsi?1001-1002-0");   // the login
  EXPECT_EQ(got[1].target, "/gsi?1001-1004-42");  // the device report of user 42
  EXPECT_EQ(service.countOf(1002), 1u);

  // The first launch goes on to the sign-in screen, which stores its first date.
  engine::SettingsStore after(data + "/" + engine::SettingsStore::kFileName);
  EXPECT_TRUE(after.getBool("firstSignin", false));
  EXPECT_EQ(after.getInt("iCURRENT", -1), 0);
  std::error_code ec;
  fs::remove_all(data, ec);
}

}  // namespace
