// Device utilities: screen and design size, the view-size image folder, the
// identity texts of the host, and the framework's free functions.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace engine {
class Texture;
}

namespace quvora {

class qvDevice {
 public:
  static qvDevice* getDevice();
  static void purgeDevice();

  void setScreenSize(int width, int height);
  void setViewSize(int width, int height);
  void setViewSizeType(int type, int orientation);
  bool applyToView();
  std::string modifyResPathByView(const std::string& name) const;

  static std::string getPhonenumber();
  static std::string getIMEI();
  std::string getUseragent() const;
  static int getTeleOperator();
  // Operator code of a device id (the rule behind getTeleOperator).
  static int teleOperatorOf(const std::string& deviceId);

  int screenWidth = 0;
  int screenHeight = 0;
  int viewWidth = 0;
  int viewHeight = 0;
  int viewSizeType = 1;
  int orientation = 1;
};

// The image `name` of the view-size folder ("v3/<name>"): its path, and its
// texture through the texture cache (null, logged by the cache, when missing).
std::string viewImagePath(const std::string& name);
engine::Texture* loadViewImage(const std::string& name);

const char* quvoraVersion();
void quvoraEnd();
// Extra work of quvoraEnd (the online facade's purge), installed by the app.
void setQuvoraEndHook(std::function<void()> hook);
void exitNow(bool viaActivity);
void exitWithMessage(const std::string& text);
void openWebBrowser(const std::string& url);
void startQuvoraWebActivity(const std::string& url);

void setChannel(int id);
int getChannel();
// Tests only: back to "not set".
void resetChannel();

// printf-style; the result holds at most maxLength bytes, never ending inside a
// UTF-8 sequence. `flag` has no effect. Data texts go through "%s".
std::string utilStringFormat(int maxLength, int flag, const char* format, ...) __attribute__((format(printf, 3, 4)));
int utilStringUTF8ToGBK(std::string& text);
int utilStringGBKToUTF8(std::string& text);

int64_t currentTimeMillis();
std::string currentTimeString(int parts);
// The formatting behind currentTimeString, for a given local time.
std::string formatTimeString(int parts, const std::tm& local, int millis);
// Tests only: replaces the wall clock (milliseconds since the epoch); null restores it.
void setTimeSource(std::function<int64_t()> source);

}  // namespace quvora
