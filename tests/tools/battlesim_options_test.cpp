// The simulator's command line as its user meets it: a value out of range
// is an error that names the option, with a non-zero exit, never a battle
// run with something else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

Outcome runSim(const std::string& args) {
  Outcome o;
  const std::string command = std::string(QV_BATTLESIM_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe)) o.output += buf.data();
  const int status = pclose(pipe);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

TEST(BattleSimOptions, ValuesOutOfRangeAreErrorsThatNameTheOption) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--level 99", "--level needs a story level 1..32, got 99"},
      {"--level 0", "--level needs a story level 1..32, got 0"},
      {"--mode 1 --level 101", "--level needs an endless round 1..100"},
      {"--weapon 11", "--weapon needs a weapon 0..10, got \"11\""},
      {"--mode 2", "--mode needs 0 (story) or 1 (endless), got \"2\""},
      {"--frames -1", "--frames needs a whole number"},
      {"--seed x", "--seed needs a whole number"},
      {"--frames", "no value after --frames"},
      {"--fast 1", "unknown option \"--fast\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = runSim(c.args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("usage:"), std::string::npos) << o.output;
  }
}

TEST(BattleSimOptions, AGoodCommandLineRunsItsBattle) {
  const Outcome o = runSim("--mode 1 --level 100 --weapon 10 --frames 30");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(o.output.find("usage:"), std::string::npos) << o.output;
}

}  // namespace
