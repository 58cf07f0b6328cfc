// File utilities, audio, the host bridge and the message box.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/host_entries.h"
#include "engine/platform/message_box.h"
#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, because ofstream cannot create them. The stream is a temporary,
// so it is closed at the end of the statement and the bytes are on file before the next read.
void write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// --- files ---

class FileUtilsTest : public ::testing::Test {
 protected:
  // Members are built in this order, so the fixture is ready before fu is bound and outlives it.
  testing::HeadlessFixture fx;
  FileUtils& fu = FileUtils::instance();
};

TEST_F(FileUtilsTest, ResolvesNamesAgainstTheResourceRoot) {
  EXPECT_EQ(fu.getResourceRoot(), fx.resourceRoot());
  EXPECT_EQ(fu.getWritablePath(), fx.writablePath());
  EXPECT_EQ(fu.fullPathForFilename("tone/btn.mp3"), fx.resourceRoot() + "tone/btn.mp3");
  // A leading "./" and a doubled slash are folded away, so one file has one full path however its
  // name is spelled.
  EXPECT_EQ(fu.fullPathForFilename("./v3//a.png"), fx.resourceRoot() + "v3/a.png");
  // An absolute path inside the writable folder comes back unchanged instead of being put under
  // the resource root.
  EXPECT_EQ(fu.fullPathForFilename(fx.writablePath() + "level.dat"), fx.writablePath() + "level.dat");
  // The file name has 23 characters, so the writable folder may take at most 176 of the 199.
  EXPECT_LE(fu.getWritablePath().size() + std::string("QVSG_weapon_records.dat").size(), 199u);
}

TEST_F(FileUtilsTest, ReadsOutsideBothFoldersAreRefused) {
  // The file really exists, so the failed reads below come from the refusal and not from a missing
  // file.
  write(fx.tempDir() + "secret.txt", "x");
  // The second name goes down one folder and up two, so it still leaves the root. The last one
  // begins with the root's own path, so comparing prefixes without resolving ".." would let it
  // through.
  const std::vector<std::string> refused = {
      "../secret.txt",
      "v3/../../secret.txt",
      fx.tempDir() + "secret.txt",
      "/etc/passwd",
      fx.resourceRoot() + "../secret.txt",
  };
  for (const auto& name : refused) {
    SCOPED_TRACE(name);
    // Cleared for each name, so a "refused" line left by the previous one cannot satisfy the
    // check.
    fx.log().clear();
    EXPECT_EQ(fu.fullPathForFilename(name), "");
    EXPECT_FALSE(fu.getFileData(name).has_value());
    EXPECT_FALSE(fu.isFileExist(name));
    EXPECT_TRUE(fx.log().contains("refused"));
  }
}

TEST_F(FileUtilsTest, WholeFileRead) {
  // The length 7 is needed because the text holds a NUL; without it the string would end after
  // "ab". The bytes also cover a newline and a value above 127.
  const std::string bytes("ab\0cd\n\xff", 7);
  write(fx.resourceRoot() + "map/map1.tmx", bytes);
  auto data = fu.getFileData("map/map1.tmx");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(std::string(data->begin(), data->end()), bytes);
  EXPECT_TRUE(fu.isFileExist("map/map1.tmx"));
  EXPECT_FALSE(fu.isFileExist("map"));  // a folder is not a file

  write(fx.resourceRoot() + "empty.txt", "");
  // An empty file gives a present but empty result, which callers can tell from the missing file
  // below, where there is no result at all.
  ASSERT_TRUE(fu.getFileData("empty.txt").has_value());
  EXPECT_TRUE(fu.getFileData("empty.txt")->empty());

  fx.log().clear();
  EXPECT_FALSE(fu.getFileData("map/missing.tmx").has_value());
  EXPECT_FALSE(fu.isFileExist("map/missing.tmx"));
  EXPECT_TRUE(fx.log().contains("map/missing.tmx"));
}

TEST_F(FileUtilsTest, NamesHoldingANulByteAreRefused) {
  write(fx.resourceRoot() + "a.txt", "text");
  // 5 characters, the NUL and 6 more make 12. A C file call would stop at the NUL and open
  // "a.txt", which exists, so the name has to be refused before it gets that far.
  const std::string name("a.txt\0.plist", 12);
  fx.log().clear();
  EXPECT_EQ(fu.fullPathForFilename(name), "");
  EXPECT_FALSE(fu.getFileData(name).has_value());
  EXPECT_FALSE(fu.isFileExist(name));
  // One line for each of the three calls above, with the NUL written out as a backslash and a zero
  // so the log stays readable.
  EXPECT_EQ(fx.log().count("\"a.txt\\0.plist\" holds a NUL byte; refused"), 3u);
  EXPECT_TRUE(fu.isFileExist("a.txt"));
}

TEST_F(FileUtilsTest, LongWritableFolderIsRefused) {
  // The last part alone has 200 characters, so the path is over 199 wherever the temp folder lies.
  // A refused call must leave the earlier folder in force.
  const std::string longPath = fx.tempDir() + std::string(200, 'w');
  EXPECT_FALSE(fu.setWritablePath(longPath));
  EXPECT_EQ(fu.getWritablePath(), fx.writablePath());
  // An accepted folder is created if need be and gets a closing slash, so file names can be
  // appended directly.
  EXPECT_TRUE(fu.setWritablePath(fx.tempDir() + "other"));
  EXPECT_EQ(fu.getWritablePath(), fx.tempDir() + "other/");
  EXPECT_TRUE(fs::is_directory(fx.tempDir() + "other"));
}

// --- audio ---

TEST(AudioTest, RecordingBackendLogsEveryCall) {
  testing::HeadlessFixture fx;
  AudioEngine& a = AudioEngine::instance();
  // The fixture has put its recording engine in as the shared instance, so calls through the base
  // class land in the list compared below.
  EXPECT_EQ(&a, &fx.audio());
  a.preloadEffect("tone/btn.mp3");
  EXPECT_NE(a.playEffect("tone/btn.mp3"), 0u);
  a.setEffectsVolume(0);
  a.stopAllEffects();
  a.playBackgroundMusic("tone/func.mp3", true);
  EXPECT_TRUE(a.isBackgroundMusicPlaying());
  a.pauseBackgroundMusic();
  a.resumeBackgroundMusic();
  a.stopBackgroundMusic(false);
  a.stopBackgroundMusic(true);
  a.setBackgroundMusicVolume(0.5f);
  a.end();
  // The whole list is compared, so order counts and an extra entry fails. Flags are recorded as
  // words: true for looping gives "loop", and stopping gives "keep" for false and "release" for
  // true. The isBackgroundMusicPlaying() query leaves no entry.
  EXPECT_EQ(fx.audio().calls(),
            (std::vector<std::string>{"preloadEffect tone/btn.mp3", "playEffect tone/btn.mp3", "setEffectsVolume 0",
                                      "stopAllEffects", "playBackgroundMusic tone/func.mp3 loop",
                                      "pauseBackgroundMusic", "resumeBackgroundMusic", "stopBackgroundMusic keep",
                                      "stopBackgroundMusic release", "setBackgroundMusicVolume 0.5", "end"}));
  EXPECT_EQ(a.getEffectsVolume(), 0.f);
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

// A short silent WAV body (the resource tree writes its sounds this way
// under ".mp3" names).
std::string silentWav() {
  // 2205 samples at 22050 a second last a tenth of a second and take 4410 bytes at two bytes each.
  const uint32_t rate = 22050, samples = 2205;
  std::string w;
  // WAV numbers are little-endian, so the lowest byte goes first whatever the host's order: 22050
  // is 0x5622 and is written 22 56 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](uint16_t v) {
    for (int i = 0; i < 2; ++i) w += char((v >> (8 * i)) & 0xff);
  };
  w += "RIFF";
  // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
  // the data chunk's header and 4410 of samples, 4446 together.
  u32(36 + samples * 2);
  w += "WAVEfmt ";
  // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second, bytes
  // per sample frame and bits per sample. With one 16-bit channel a frame is 2 bytes, which is why
  // the rate is doubled for bytes per second.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  w += "data";
  u32(samples * 2);
  w += std::string(samples * 2, '\0');
  return w;
}

TEST(AudioTest, SdlBackendPlaysAndSurvivesMissingFiles) {
  testing::HeadlessFixture fx;
  write(fx.resourceRoot() + "tone/btn.mp3", silentWav());
  SdlAudioEngine a;
  a.preloadEffect("tone/btn.mp3");
  if (!a.isOpen()) {
    // No device at all: logged, and every call is harmless.
    EXPECT_TRUE(fx.log().contains("AudioEngine"));
  } else {
    // The WAV body loads although its name ends in ".mp3".
    EXPECT_EQ(a.loadedEffectCount(), 1u);
    a.playEffect("tone/btn.mp3");
    a.setEffectsVolume(0.5f);
  }
  // Cleared so the counts start at zero. Both missing sounds are asked for twice and may be logged
  // once, so a sound missing from a busy screen does not flood the log.
  fx.log().clear();
  a.playEffect("tone/missing.mp3");
  a.playEffect("tone/missing.mp3");
  a.playBackgroundMusic("tone/func.mp3", true);
  a.playBackgroundMusic("tone/func.mp3", true);
  if (a.isOpen()) {
    EXPECT_EQ(fx.log().count("tone/missing.mp3"), 1u);
    EXPECT_EQ(fx.log().count("tone/func.mp3"), 1u);
  }
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
  a.stopAllEffects();
  a.pauseBackgroundMusic();
  a.resumeBackgroundMusic();
  a.stopBackgroundMusic(true);
  a.end();
  // A second end() on a closed engine must do no harm.
  a.end();
  EXPECT_FALSE(a.isOpen());
}

// --- host bridge ---

// How the framework calls a text getter: the activity's answer, or its own
// fallback when the method is missing.
std::string textOr(const char* name, const std::string& fallback) {
  // With no bridge set at all the caller gets its fallback too, just as for a missing method.
  HostBridge* b = HostBridge::current();
  if (!b) return fallback;
  auto m = b->findStatic(host::kActivityClass, name, host::kVoidToText);
  return m ? (*m)({}) : fallback;
}

TEST(HostBridgeTest, DesktopActivityOffersEveryMethod) {
  testing::HeadlessFixture fx;
  // Each row is class, method and JNI signature. destroyApp stands twice because its two
  // signatures are separate methods. The strings are spelled out here, so a changed constant in
  // the host headers would be noticed.
  const std::vector<std::vector<std::string>> methods = {
      {host::kActivityClass, "destroyApp", "()V"},
      {host::kActivityClass, "destroyApp", "(Ljava/lang/String;)V"},
      {host::kActivityClass, "openWebBrowser", "(Ljava/lang/String;)V"},
      {host::kActivityClass, "startQuvoraWebActivity", "(Ljava/lang/String;)V"},
      {host::kActivityClass, "getPhonenumber", "()Ljava/lang/String;"},
      {host::kActivityClass, "getIMEI", "()Ljava/lang/String;"},
      {host::kActivityClass, "getUseragent", "()Ljava/lang/String;"},
      {"quvora/exts/Pluma", "startMoreGameActivity", "(Ljava/lang/String;)V"},
  };
  for (const auto& m : methods) EXPECT_TRUE(fx.bridge().hasStatic(m[0], m[1], m[2])) << m[1] << m[2];
  // Equal counts also catch a method that is offered but not listed above.
  EXPECT_EQ(fx.bridge().methodCount(), methods.size());
  // The signature is part of the name.
  EXPECT_FALSE(fx.bridge().findStatic(host::kActivityClass, "getIMEI", "()V"));
  EXPECT_FALSE(fx.bridge().findStatic("quvora/Other", "getIMEI", host::kVoidToText));

  fx.bridge().callStatic(host::kActivityClass, "openWebBrowser", host::kTextToVoid, {"http://example.org/"});
  fx.bridge().callStatic(host::kPlumaClass, "startMoreGameActivity", host::kTextToVoid, {"P1"});
  // Only calls are recorded; the hasStatic and findStatic lookups above leave no trace.
  EXPECT_EQ(fx.bridge().calls(),
            (std::vector<std::string>{"openWebBrowser http://example.org/", "startMoreGameActivity P1"}));
  EXPECT_TRUE(fx.log().contains("http://example.org/"));
}

TEST(HostBridgeTest, LoadHookHandsTheBridgeOver) {
  testing::HeadlessFixture fx;
  DesktopHostBridge other;
  EXPECT_EQ(host::onLoad(&other), 0x00010004);
  EXPECT_EQ(HostBridge::current(), &other);
  // Gives the current pointer back to the fixture's bridge, because `other` is destroyed before
  // the fixture is.
  host::onLoad(&fx.bridge());
}

TEST(HostBridgeTest, MissingMethodGivesTheCallersFallback) {
  testing::HeadlessFixture fx;
  DesktopHostBridge::Config config;
  config.imei = "460021234567";
  DesktopHostBridge bridge(config);
  HostBridge::setCurrent(&bridge);
  EXPECT_EQ(textOr("getIMEI", "xx"), "460021234567");
  EXPECT_TRUE(bridge.removeStatic(host::kActivityClass, "getIMEI", host::kVoidToText));
  // The second removal finds nothing and says so.
  EXPECT_FALSE(bridge.removeStatic(host::kActivityClass, "getIMEI", host::kVoidToText));
  EXPECT_EQ(textOr("getIMEI", "xx"), "xx");
  // The config sets only the IMEI, so "desktop" is the bridge's own default and not the caller's
  // "android".
  EXPECT_EQ(textOr("getUseragent", "android"), "desktop");
  bridge.removeAll();
  EXPECT_EQ(textOr("getPhonenumber", "13"), "13");
  // Calling a method that is not there gives an empty result, so the caller can tell it from a
  // call that went through.
  EXPECT_FALSE(bridge.callStatic(host::kActivityClass, "destroyApp", host::kVoid).has_value());
  // The local bridge dies before the fixture, so it must not stay current.
  HostBridge::setCurrent(&fx.bridge());
}

// A screen whose back key asks the activity to end the application.
class BackScreen : public Layer {
 public:
  static BackScreen* create() { return createWithInit(new BackScreen()); }
  // Notes whether the director has ended straight after the request, while the key is still being
  // handled. Ending at once would tear the scene down under the running handler.
  bool onBackKey() override {
    HostBridge::current()->callStatic(host::kActivityClass, "destroyApp", host::kVoid);
    endedInsideHandler = Director::instance().hasEnded();
    return true;
  }
  // Starts true, so the test's EXPECT_FALSE also fails if the handler never runs.
  bool endedInsideHandler = true;
};

TEST(HostBridgeTest, DestroyAppEndsAfterTheCurrentFrame) {
  testing::HeadlessFixture fx;
  Scene* scene = fx.runScene();
  BackScreen* screen = BackScreen::create();
  screen->setKeysEnabled(true);
  scene->addChild(screen);
  EXPECT_TRUE(fx.key(Key::Back));
  EXPECT_FALSE(screen->endedInsideHandler);
  EXPECT_FALSE(Director::instance().hasEnded());
  // The request is counted at once, but the director only ends in the next step, which also lets
  // go of the running scene.
  EXPECT_EQ(fx.bridge().exitRequests(), 1);
  fx.step();
  EXPECT_TRUE(Director::instance().hasEnded());
  EXPECT_EQ(Director::instance().runningScene(), nullptr);

  // The form with a message logs it first.
  fx.bridge().callStatic(host::kActivityClass, "destroyApp", host::kTextToVoid, {"bad resource"});
  EXPECT_TRUE(fx.log().contains("bad resource"));
  EXPECT_EQ(fx.bridge().exitRequests(), 2);
}

TEST(MessageBoxTest, LogsAndReachesTheHandler) {
  testing::HeadlessFixture fx;
  messageBox("Layer tag 100000 must not be used in app!", "Error: qvComebackScene");
  // The log line puts the title before the text, although the text is the first argument.
  EXPECT_TRUE(fx.log().contains("Error: qvComebackScene: Layer tag 100000 must not be used in app!"));
  std::string seen;
  setMessageBoxHandler([&](const std::string& text, const std::string& title) { seen = title + "|" + text; });
  messageBox("t", "T");
  // The handler refers to the local `seen`, so it must be taken out before the test returns. The
  // "U" box afterwards must leave `seen` as it was.
  setMessageBoxHandler(nullptr);
  messageBox("u", "U");
  EXPECT_EQ(seen, "T|t");
}

}  // namespace
}  // namespace engine
