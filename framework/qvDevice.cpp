/*
 * Keeps one lazily created device object holding the screen size, the design size and the
 * view-size type, and sends requests to the host activity by name and signature. setViewSizeType
 * picks the design size, applyToView hands both sizes to the director in a new view, so they must
 * be set before it, and the type number also names the image folder and ends the user agent. Host
 * queries go through callActivity and fall back to fixed texts when no answer comes.
 */
#include "framework/qvDevice.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "framework/qvPlatform.h"

namespace quvora {
namespace {

qvDevice* g_device = nullptr;
int g_channel = -1;
std::function<void()> g_endHook;
std::function<int64_t()> g_timeSource;

struct ViewSize {
  int w, h;
};
// Indexed by view-size type minus one, so type 3 is 800 x 480. The range check in setViewSizeType
// has to match the number of entries.
constexpr ViewSize kViewSizes[] = {{320, 240}, {480, 320},  {800, 480}, {854, 480},
                                   {960, 640}, {1024, 768}, {1280, 720}};

// An empty optional means the host gave no answer: the getters replace it with their fallback, the
// exit and browser calls ignore it.
std::optional<std::string> callActivity(const char* name, const char* sig, std::vector<std::string> args = {}) {
  return platformBridge()->callStatic(kActivityClass, name, sig, args);
}

// Length of s without a trailing incomplete UTF-8 sequence.
std::size_t completeUtf8Prefix(const std::string& s) {
  std::size_t n = s.size();
  std::size_t i = n;
  int back = 0;
  // Steps back over at most four continuation bytes to find the lead byte. For "a" followed by E4
  // BD, back ends at 1 and i at 2; the lead E4 needs 2, so the result is 1 and only "a" stays.
  while (i > 0 && back < 4) {
    unsigned char c = static_cast<unsigned char>(s[i - 1]);
    if ((c & 0xC0) != 0x80) break;  // not a continuation byte
    --i;
    ++back;
  }
  if (i == 0) return n;
  unsigned char lead = static_cast<unsigned char>(s[i - 1]);
  int need = 0;
  if (lead < 0x80) return n;
  if ((lead & 0xE0) == 0xC0)
    need = 1;
  else if ((lead & 0xF0) == 0xE0)
    need = 2;
  else if ((lead & 0xF8) == 0xF0)
    need = 3;
  else
    return n;  // not UTF-8: leave as it is
  // i - 1 is the index of the lead byte itself, so an incomplete character is dropped whole.
  return back < need ? i - 1 : n;
}

}  // namespace

qvDevice* qvDevice::getDevice() {
  if (!g_device) g_device = new qvDevice();
  return g_device;
}

// Pointers taken from getDevice earlier are invalid after this; the next getDevice builds a new
// object with the default fields.
void qvDevice::purgeDevice() {
  delete g_device;
  g_device = nullptr;
}

void qvDevice::setScreenSize(int width, int height) {
  screenWidth = width;
  screenHeight = height;
}

void qvDevice::setViewSize(int width, int height) {
  viewWidth = width;
  viewHeight = height;
}

void qvDevice::setViewSizeType(int type, int orient) {
  viewSizeType = type;
  orientation = orient;
  // Any other type keeps the size already set, and a negative orientation then swaps that one.
  // Type 3 with orientation -1 gives 480 x 800.
  if (type >= 1 && type <= 7) setViewSize(kViewSizes[type - 1].w, kViewSizes[type - 1].h);
  if (orient < 0) std::swap(viewWidth, viewHeight);
}

bool qvDevice::applyToView() {
  auto view = std::make_unique<engine::GLView>();
  view->setSurfaceSize(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
  view->setDesignSize(static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  engine::Director::instance().setView(std::move(view));
  return true;
}

std::string qvDevice::modifyResPathByView(const std::string& name) const {
  return "v" + std::to_string(viewSizeType) + "/" + name;
}

std::string viewImagePath(const std::string& name) { return qvDevice::getDevice()->modifyResPathByView(name); }

engine::Texture* loadViewImage(const std::string& name) {
  return engine::TextureCache::instance().load(viewImagePath(name));
}

std::string qvDevice::getPhonenumber() { return callActivity("getPhonenumber", kSigGetText).value_or("13"); }

std::string qvDevice::getIMEI() { return callActivity("getIMEI", kSigGetText).value_or("xx"); }

std::string qvDevice::getUseragent() const {
  std::string agent = callActivity("getUseragent", kSigGetText).value_or("android");
  return utilStringFormat(2048, 0, "%s/%ix%i/%i", agent.c_str(), screenWidth, screenHeight, viewSizeType);
}

// Needs at least six characters, so a bare five-digit prefix gives 0, as does the "xx" fallback of
// getIMEI.
int qvDevice::teleOperatorOf(const std::string& id) {
  if (id.size() < 6) return 0;
  const std::string head = id.substr(0, 5);
  if (head == "46000" || head == "46002") return 1;
  if (head == "46001") return 3;
  if (head == "46003") return 2;
  return 0;
}

int qvDevice::getTeleOperator() { return teleOperatorOf(getIMEI()); }

const char* quvoraVersion() { return "quvora-c1.0"; }

void setQuvoraEndHook(std::function<void()> hook) { g_endHook = std::move(hook); }

void quvoraEnd() {
  qvDevice::purgeDevice();
  if (g_endHook) g_endHook();
}

// Only the direct path purges the device and runs the end hook here; the other one just sends
// destroyApp to the host.
void exitNow(bool viaActivity) {
  if (!viaActivity) {
    quvoraEnd();
    engine::Director::instance().end();
    return;
  }
  callActivity("destroyApp", kSigVoid);
}

void exitWithMessage(const std::string& text) {
  engine::log("%s", text.c_str());
  callActivity("destroyApp", kSigText, {text});
}

void openWebBrowser(const std::string& url) { callActivity("openWebBrowser", kSigText, {url}); }

void startQuvoraWebActivity(const std::string& url) { callActivity("startQuvoraWebActivity", kSigText, {url}); }

void setChannel(int id) { g_channel = id; }
int getChannel() { return g_channel; }
void resetChannel() { g_channel = -1; }

std::string utilStringFormat(int maxLength, int /*flag*/, const char* format, ...) {
  if (!format || maxLength <= 0) return {};
  // One byte more than maxLength, for the terminator.
  std::vector<char> buf(static_cast<std::size_t>(maxLength) + 1);
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf.data(), buf.size(), format, ap);
  va_end(ap);
  if (n < 0) return {};
  std::string out(buf.data());
  // vsnprintf returns the length the full text would have had, so a larger n means the text was
  // cut, perhaps in the middle of a character. An uncut text is left alone.
  if (n > maxLength) out.resize(completeUtf8Prefix(out));
  return out;
}

int utilStringUTF8ToGBK(std::string&) { return 0; }
int utilStringGBKToUTF8(std::string&) { return 0; }

void setTimeSource(std::function<int64_t()> source) { g_timeSource = std::move(source); }

int64_t currentTimeMillis() {
  if (g_timeSource) return g_timeSource();
  timeval tv{};
  gettimeofday(&tv, nullptr);
  // Widened before the multiplication, which could overflow where time_t has 32 bits.
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

// parts counts the fields from the year on: 3 gives "2024-03-05", 6 goes down to the seconds and 7
// adds the milliseconds. Anything outside 1 to 7 gives an empty string.
std::string formatTimeString(int parts, const std::tm& t, int millis) {
  if (parts < 1 || parts > 7) return {};
  const int values[] = {t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  static const char* const seps[] = {"-", "-", " ", ":", ":"};
  std::string out = std::to_string(t.tm_year + 1900);
  // The year is already written, so parts - 1 fields follow; the limit of 5 keeps parts 7 inside
  // the arrays.
  for (int i = 0; i < parts - 1 && i < 5; ++i) {
    out += seps[i];
    if (values[i] <= 9) out += "0";
    out += std::to_string(values[i]);
  }
  if (parts == 7) out += "." + std::to_string(millis);
  return out;
}

std::string currentTimeString(int parts) {
  const int64_t ms = currentTimeMillis();
  const time_t secs = static_cast<time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  return formatTimeString(parts, local, static_cast<int>(ms % 1000));
}

}  // namespace quvora
