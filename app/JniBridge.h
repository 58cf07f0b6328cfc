// The host activity reached through JNI: static methods of
// "quvora/QuvoraActivity" and "quvora/exts/Pluma". A class or method that
// cannot be found gives "not found" (the callers' fallbacks apply).
#pragma once

#include <jni.h>

#include <map>
#include <string>

#include "framework/qvPlatform.h"

namespace quvora::app {

class JniPlatformBridge : public PlatformBridge {
 public:
  // `aliases` maps a class name to the one looked up instead (tests).
  explicit JniPlatformBridge(JavaVM* vm, std::map<std::string, std::string> aliases = {});

  std::optional<std::string> callStatic(const char* cls, const char* name, const char* signature,
                                        const std::vector<std::string>& args) override;

 private:
  JNIEnv* env();
  JavaVM* vm_;
  std::map<std::string, std::string> aliases_;
};

// The shared core of JNI_OnLoad: keeps the VM and installs the JNI bridge.
jint onJniLoad(JavaVM* vm);
JavaVM* javaVM();

}  // namespace quvora::app
