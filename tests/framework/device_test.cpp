/*
 * Checks the device settings and the helpers around them: view sizes, resource paths, identity
 * values from the host, ways to exit, text formatting and time. Identity calls and exitNow(true)
 * go through a host bridge, where a test registers its own handlers, installs the desktop ones or
 * removes the bridge to reach the fallbacks. The device, channel, time source and end hook are
 * shared state, so tests that change them must not rely on what an earlier one left.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/qvDevice.h"
#include "tests/framework/framework_fixture.h"

using quvora::qvDevice;

namespace {

class DeviceTest : public fw_test::FrameworkTest {};

TEST_F(DeviceTest, ViewSizeTypes) {
  struct Case {
    int type, orientation, w, h;
  } cases[] = {{3, 1, 800, 480}, {3, -1, 480, 800}, {7, 1, 1280, 720}, {1, -1, 240, 320}};
  for (const Case& c : cases) {
    qvDevice d;
    d.setViewSizeType(c.type, c.orientation);
    EXPECT_EQ(d.viewWidth, c.w) << c.type << "," << c.orientation;
    EXPECT_EQ(d.viewHeight, c.h) << c.type << "," << c.orientation;
    EXPECT_EQ(d.viewSizeType, c.type);
    EXPECT_EQ(d.orientation, c.orientation);
  }
  // An unknown type keeps the size; a negative orientation still swaps it.
  qvDevice d;
  d.setViewSizeType(4, 1);
  // Type 4 gave 854x480. Type 9 leaves that as it is, and the -1 then turns it into 480x854.
  d.setViewSizeType(9, -1);
  EXPECT_EQ(d.viewWidth, 480);
  EXPECT_EQ(d.viewHeight, 854);
  // A positive orientation does not swap back: type 0 is unknown as well, so the width stays 480.
  d.setViewSizeType(0, 1);
  EXPECT_EQ(d.viewWidth, 480);
}

TEST_F(DeviceTest, DeviceStartsAtTypeOneAndPurgeMakesAFreshOne) {
  qvDevice* d = qvDevice::getDevice();
  EXPECT_EQ(d->viewSizeType, 1);
  EXPECT_EQ(d->orientation, 1);
  EXPECT_EQ(d->screenWidth, 0);
  d->setViewSizeType(3, 1);
  // The folder is "v" plus the view size type, so type 3 reads from v3/ and a fresh device of type
  // 1 from v1/.
  EXPECT_EQ(d->modifyResPathByView("main_bg.png"), "v3/main_bg.png");
  // The purge discards the shared device, so d must not be used after it and the device is fetched
  // again.
  qvDevice::purgeDevice();
  EXPECT_EQ(qvDevice::getDevice()->modifyResPathByView("a.png"), "v1/a.png");
}

TEST_F(DeviceTest, ApplyToViewGivesTheDirectorTheFrameAndDesignSize) {
  qvDevice* d = qvDevice::getDevice();
  d->setScreenSize(1600, 960);
  d->setViewSizeType(3, 1);
  EXPECT_TRUE(d->applyToView());
  ASSERT_TRUE(director().hasView());
  // The surface keeps the physical 1600x960 while the window size is the 800x480 of type 3, so
  // scene coordinates do not depend on the screen.
  EXPECT_EQ(director().view()->surfaceSize().width, 1600);
  EXPECT_EQ(director().winSize().width, 800);
  EXPECT_EQ(director().winSize().height, 480);
}

TEST_F(DeviceTest, TeleOperatorFromTheDeviceId) {
  struct Case {
    const char* id;
    int op;
  } cases[] = {{"460001234", 1}, {"460021234", 1}, {"460011234", 3}, {"460031234", 2}, {"460041234", 0},
               {"46003", 0},     {"xx", 0},        {"", 0},          {"310001234", 0}};
  // The first five digits choose the operator: 46000 and 46002 give 1, 46001 gives 3, 46003 gives
  // 2. Other prefixes give 0, and so does a bare "46003" with nothing after it.
  for (const Case& c : cases) EXPECT_EQ(qvDevice::teleOperatorOf(c.id), c.op) << c.id;
  // getTeleOperator reads its id through this host method, so the 46001 prefix must come out as 3.
  host.registerStatic(quvora::kActivityClass, "getIMEI", quvora::kSigGetText,
                      [](const engine::HostArgs&) { return std::string("460011111111111"); });
  EXPECT_EQ(qvDevice::getTeleOperator(), 3);
}

TEST_F(DeviceTest, FallbacksWhenTheHostLacksTheMethods) {
  // The desktop bridge registers no identity getters: the fallbacks apply.
  quvora::installDesktopBridge(host);
  qvDevice* d = qvDevice::getDevice();
  d->setScreenSize(800, 480);
  d->setViewSizeType(3, 1);
  EXPECT_EQ(qvDevice::getPhonenumber(), "13");
  EXPECT_EQ(qvDevice::getIMEI(), "xx");
  EXPECT_EQ(d->getUseragent(), "android/800x480/3");
  // Follows from the fallback id: "xx" matches no operator prefix.
  EXPECT_EQ(qvDevice::getTeleOperator(), 0);
  // With no host bridge at all, the same.
  engine::HostBridge::setCurrent(nullptr);
  EXPECT_EQ(qvDevice::getPhonenumber(), "13");
  // Settings may give values.
  engine::HostBridge::setCurrent(&host);
  quvora::DesktopBridgeOptions o;
  o.phoneNumber = "15900000000";
  o.userAgent = "5860/Coolpad";
  // Installing again with options supplies the phone number and user agent. The IMEI was not set
  // in them, so it keeps its fallback.
  quvora::installDesktopBridge(host, o);
  EXPECT_EQ(qvDevice::getPhonenumber(), "15900000000");
  EXPECT_EQ(qvDevice::getIMEI(), "xx");
  EXPECT_EQ(d->getUseragent().substr(0, 12), "5860/Coolpad");
}

TEST_F(DeviceTest, DestroyAppEndsTheLoopAfterTheFrameAndWebCallsOnlyLog) {
  quvora::installDesktopBridge(host);
  quvora::openWebBrowser("http://example.com/;rm -rf ~");
  quvora::startQuvoraWebActivity("https://example.com");
  EXPECT_FALSE(director().isEnding());
  // The request only marks the director as ending; the frame in progress may finish, and hasEnded
  // turns true with the next step.
  quvora::exitNow(true);
  EXPECT_TRUE(director().isEnding());
  EXPECT_FALSE(director().hasEnded());
  step();
  EXPECT_TRUE(director().hasEnded());
}

TEST_F(DeviceTest, ExitWithMessageHandsTheTextToDestroyApp) {
  std::string got;
  // This handler only records its argument and does not end the director. The percent sign in the
  // message must arrive unchanged, which would fail if the text were used as a format.
  host.registerStatic(quvora::kActivityClass, "destroyApp", quvora::kSigText, [&](const engine::HostArgs& a) {
    got = a.at(0);
    return std::string();
  });
  quvora::exitWithMessage("bye 100%");
  EXPECT_EQ(got, "bye 100%");
  // Without the method nothing happens.
  quvora::exitNow(true);
  EXPECT_FALSE(director().isEnding());
}

TEST_F(DeviceTest, ExitNowFalseEndsNatively) {
  qvDevice::getDevice()->setViewSizeType(3, 1);
  bool hook = false;
  // The hook captures a local variable by reference, so it has to be removed before this test
  // returns.
  quvora::setQuvoraEndHook([&] { hook = true; });
  quvora::exitNow(false);
  quvora::setQuvoraEndHook(nullptr);
  EXPECT_TRUE(hook);
  EXPECT_TRUE(director().isEnding());
  EXPECT_EQ(qvDevice::getDevice()->viewSizeType, 1);  // purged
}

TEST(WebUrl, OnlyHttpAndHttpsWithoutControlCharacters) {
  EXPECT_TRUE(quvora::isWebUrl("https://a.example/x?y=1"));
  EXPECT_TRUE(quvora::isWebUrl("http://a"));
  EXPECT_FALSE(quvora::isWebUrl("file:///etc/passwd"));
  EXPECT_FALSE(quvora::isWebUrl("-o http://a"));
  EXPECT_FALSE(quvora::isWebUrl("http://a\nb"));
}

TEST(Channel, MinusOneUntilSet) {
  // The channel outlives a test, so it is reset both before the first check and at the end.
  quvora::resetChannel();
  EXPECT_EQ(quvora::getChannel(), -1);
  quvora::setChannel(2014);
  EXPECT_EQ(quvora::getChannel(), 2014);
  quvora::resetChannel();
}

TEST(UtilStringFormat, FormatsAndCutsAtMaxBytes) {
  EXPECT_EQ(quvora::utilStringFormat(2048, 1, "%d-%s", 7, "x"), "7-x");
  const std::string big(3000, 'a');
  EXPECT_EQ(quvora::utilStringFormat(2048, 0, "%s", big.c_str()), std::string(2048, 'a'));
  // A cut never leaves half a character: "é" is two bytes.
  EXPECT_EQ(quvora::utilStringFormat(4, 0, "%s", "abc\xC3\xA9"), "abc");
  // The text is 3 + 2 = 5 bytes. A limit of 5 keeps it whole, while 4 would split the last
  // character and is cut back to 3.
  EXPECT_EQ(quvora::utilStringFormat(5, 0, "%s", "abc\xC3\xA9"), "abc\xC3\xA9");
  // A data text with a percent sign goes through "%s" unchanged.
  EXPECT_EQ(quvora::utilStringFormat(2048, 1, "%s", "100% %d"), "100% %d");
  std::string t = "x";
  EXPECT_EQ(quvora::utilStringUTF8ToGBK(t), 0);
  EXPECT_EQ(quvora::utilStringGBKToUTF8(t), 0);
  EXPECT_EQ(t, "x");
}

TEST(CurrentTime, AllSevenFormsAndOutOfRange) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 0 is January and the 10 set further down
  // is November.
  t.tm_year = 2014 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  const char* expected[] = {"2014",
                            "2014-01",
                            "2014-01-01",
                            "2014-01-01 09",
                            "2014-01-01 09:05",
                            "2014-01-01 09:05:03",
                            "2014-01-01 09:05:03.45"};
  // Each form adds one field to the one before, from the year alone to the milliseconds. These are
  // not padded: 45 prints as .45, not .045. Forms 0 and 8 give an empty string.
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(quvora::formatTimeString(p, t, 45), expected[p - 1]) << p;
  EXPECT_EQ(quvora::formatTimeString(0, t, 45), "");
  EXPECT_EQ(quvora::formatTimeString(8, t, 45), "");
  t.tm_mon = 10;
  t.tm_mday = 23;
  t.tm_hour = 10;
  EXPECT_EQ(quvora::formatTimeString(4, t, 0), "2014-11-23 10");
}

TEST(CurrentTime, InjectedClock) {
  // 2014-01-01 09:05:03.045 local time.
  std::tm t{};
  t.tm_year = 114;
  t.tm_mday = 1;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  // With -1, mktime works out daylight saving itself. Building the value from local time makes the
  // expected text hold in any time zone.
  t.tm_isdst = -1;
  // Widened before multiplying, because milliseconds since 1970 do not fit in 32 bits.
  const int64_t ms = static_cast<int64_t>(mktime(&t)) * 1000 + 45;
  quvora::setTimeSource([ms] { return ms; });
  EXPECT_EQ(quvora::currentTimeMillis(), ms);
  EXPECT_EQ(quvora::currentTimeString(7), "2014-01-01 09:05:03.45");
  EXPECT_EQ(quvora::currentTimeString(3), "2014-01-01");
  // Clearing the source brings back the real clock, which must read later than the fixed 2014
  // value.
  quvora::setTimeSource(nullptr);
  EXPECT_GT(quvora::currentTimeMillis(), ms);
}

}  // namespace
