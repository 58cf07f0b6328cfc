#include "app/JniBridge.h"

#include <memory>

#include "app/entry.h"
#include "engine/base/log.h"

namespace quvora::app {
namespace {

JavaVM* g_vm = nullptr;
std::unique_ptr<JniPlatformBridge> g_bridge;

// Few JNI calls are allowed while a Java exception is pending, so this follows each step that may
// throw. True when there was one.
bool clearPending(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

}  // namespace

JniPlatformBridge::JniPlatformBridge(JavaVM* vm, std::map<std::string, std::string> aliases)
    : vm_(vm), aliases_(std::move(aliases)) {}

// A JNIEnv is valid on one thread only, so it is fetched for each call and not stored. A thread
// the VM does not know yet is attached first.
JNIEnv* JniPlatformBridge::env() {
  if (!vm_) return nullptr;
  void* e = nullptr;
  if (vm_->GetEnv(&e, JNI_VERSION_1_4) == JNI_OK) return static_cast<JNIEnv*>(e);
  JNIEnv* attached = nullptr;
  if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
  return attached;
}

std::optional<std::string> JniPlatformBridge::callStatic(const char* cls, const char* name, const char* signature,
                                                         const std::vector<std::string>& args) {
  JNIEnv* e = env();
  if (!e) return std::nullopt;
  auto alias = aliases_.find(cls);
  const char* lookup = alias == aliases_.end() ? cls : alias->second.c_str();

  // 1. Look the static method up.
  jclass klass = e->FindClass(lookup);
  if (clearPending(e) || !klass) return std::nullopt;
  jmethodID method = e->GetStaticMethodID(klass, name, signature);
  if (clearPending(e) || !method) {
    e->DeleteLocalRef(klass);
    return std::nullopt;
  }
  // 2. Text arguments become Java strings.
  std::vector<jstring> jargs;
  for (const std::string& a : args) jargs.push_back(e->NewStringUTF(a.c_str()));
  clearPending(e);

  // 3. Call; a text result is copied into UTF-8.
  std::string result;
  const std::string sig(signature);
  const bool returnsText = sig.ends_with(")Ljava/lang/String;");
  jvalue values[4] = {};
  for (std::size_t i = 0; i < jargs.size() && i < 4; ++i) values[i].l = jargs[i];
  if (returnsText) {
    auto text = static_cast<jstring>(e->CallStaticObjectMethodA(klass, method, values));
    if (clearPending(e)) {
      engine::log(engine::LogLevel::kError, "host: %s.%s threw", cls, name);
    } else if (text) {
      if (const char* chars = e->GetStringUTFChars(text, nullptr)) {
        result = chars;
        e->ReleaseStringUTFChars(text, chars);
      }
      e->DeleteLocalRef(text);
    }
  } else {
    e->CallStaticVoidMethodA(klass, method, values);
    if (clearPending(e)) engine::log(engine::LogLevel::kError, "host: %s.%s threw", cls, name);
  }
  // 4. Release the local references.
  for (jstring j : jargs)
    if (j) e->DeleteLocalRef(j);
  e->DeleteLocalRef(klass);
  return result;
}

jint onJniLoad(JavaVM* vm) {
  g_vm = vm;
  g_bridge = std::make_unique<JniPlatformBridge>(vm);
  // Only the raw pointer is handed over; g_bridge keeps the ownership.
  setPlatformBridge(g_bridge.get());
  return static_cast<jint>(onLibraryLoad(nullptr));
}

JavaVM* javaVM() { return g_vm; }

}  // namespace quvora::app

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) { return quvora::app::onJniLoad(vm); }

// The engine's Java renderer calls this each time its GL surface is created.
JNIEXPORT void JNICALL Java_quvora_QuvoraRenderer_nativeInit(JNIEnv*, jobject, jint width, jint height) {
  quvora::app::onRendererInit(width, height);
}

}  // extern "C"
