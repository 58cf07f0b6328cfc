// The native library inside a real Java VM: JNI_OnLoad's version, every host
// call through JNI, and the fallbacks when a class or method is absent.
#include <dlfcn.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/JniBridge.h"
#include "framework/qvDevice.h"

#ifndef QV_BUILD_DIR
#define QV_BUILD_DIR "."
#endif

namespace {

// JAVA_HOME wins when its libjvm.so is readable; otherwise the first match under /usr/lib/jvm is
// taken. An empty string means neither gave one.
std::string findLibjvm() {
  if (const char* home = std::getenv("JAVA_HOME")) {
    std::string p = std::string(home) + "/lib/server/libjvm.so";
    if (access(p.c_str(), R_OK) == 0) return p;
  }
  // Zeroed first, so globfree() is valid even when glob() finds nothing.
  glob_t g{};
  std::string found;
  if (glob("/usr/lib/jvm/*/lib/server/libjvm.so", 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[0];
  globfree(&g);
  return found;
}

// QV_TEST_ROOT in the environment overrides the directory compiled in, so the built tests can run
// from another place.
std::string buildDir() {
  const char* root = std::getenv("QV_TEST_ROOT");
  return root ? root : QV_BUILD_DIR;
}

// One VM per process; null when none can be started.
JavaVM* startVm(std::string* why) {
  // The statics keep the outcome of the single attempt. Later calls get the same VM or the same
  // reason for failure, because a process cannot simply create a second VM.
  static JavaVM* vm = nullptr;
  static std::string failure;
  static bool tried = false;
  if (tried) {
    *why = failure;
    return vm;
  }
  tried = true;
  const std::string lib = findLibjvm();
  if (lib.empty()) {
    failure = "no libjvm.so found";
  } else if (void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    using Create = jint (*)(JavaVM**, void**, void*);
    // The entry point is looked up at run time, so the test binary needs no link to libjvm and can
    // skip where there is none.
    auto create = reinterpret_cast<Create>(dlsym(h, "JNI_CreateJavaVM"));
    // The options point into this string, so it must live until the create call returns.
    std::string cp = "-Djava.class.path=" + buildDir() + "/app/java";
    JavaVMOption options[] = {{const_cast<char*>(cp.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    JNIEnv* env = nullptr;
    // A missing symbol counts as a failed start too, and vm goes back to null because callers test
    // only that pointer.
    if (!create || create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
      vm = nullptr;
      failure = "the JVM did not start";
    }
  } else {
    failure = dlerror();
  }
  *why = failure;
  return vm;
}

class JniTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a JVM does not run under AddressSanitizer";
#endif
#if defined(__SANITIZE_THREAD__)
    // The JVM's own threads synchronise in ways ThreadSanitizer cannot see.
    GTEST_SKIP() << "a JVM does not run under ThreadSanitizer";
#endif
    if (access((buildDir() + "/app/java/quvora/QuvoraActivity.class").c_str(), R_OK) != 0)
      GTEST_SKIP() << "the Java host stand-ins were not compiled (no javac)";
    std::string why;
    vm = startVm(&why);
    if (!vm) GTEST_SKIP() << "no JVM: " << why;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    ASSERT_NE(env, nullptr);
  }
  void TearDown() override {
    quvora::setPlatformBridge(nullptr);
    quvora::qvDevice::purgeDevice();
  }
  std::string lastCall() {
    jclass c = env->FindClass("quvora/QuvoraActivity");
    jfieldID f = env->GetStaticFieldID(c, "lastCall", "Ljava/lang/String;");
    auto s = static_cast<jstring>(env->GetStaticObjectField(c, f));
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
    return out;
  }

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
};

TEST_F(JniTest, TheJvmLoadsTheLibraryAndOnLoadGivesVersionOneFour) {
  const std::string lib = buildDir() + "/app/libquvora.so";
  jclass system = env->FindClass("java/lang/System");
  jmethodID load = env->GetStaticMethodID(system, "load", "(Ljava/lang/String;)V");
  jstring path = env->NewStringUTF(lib.c_str());
  // Loading goes through System.load so that the VM itself runs JNI_OnLoad, as it would for a Java
  // host.
  env->CallStaticVoidMethod(system, load, path);
  // A pending Java exception has to be cleared before other JNI calls can be made.
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    FAIL() << "System.load failed for " << lib;
  }
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this proves the
  // VM loaded it.
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr) << "the JVM did not load " << lib;
  using OnLoad = jint (*)(JavaVM*, void*);
  auto onLoad = reinterpret_cast<OnLoad>(dlsym(h, "JNI_OnLoad"));
  ASSERT_NE(onLoad, nullptr);
  // The major version sits in the high 16 bits and the minor in the low 16, so 0x00010004 is 1.4.
  EXPECT_EQ(onLoad(vm, nullptr), 0x00010004);
  EXPECT_NE(dlsym(h, "Java_quvora_QuvoraRenderer_nativeInit"), nullptr);
  EXPECT_EQ(quvora::app::onJniLoad(vm), 0x00010004);
  EXPECT_EQ(quvora::app::javaVM(), vm);
}

TEST_F(JniTest, EveryHostCallReachesTheActivity) {
  quvora::app::JniPlatformBridge bridge(vm);
  quvora::setPlatformBridge(&bridge);
  quvora::qvDevice* d = quvora::qvDevice::getDevice();
  d->setScreenSize(800, 480);
  d->setViewSizeType(3, 1);
  EXPECT_EQ(quvora::qvDevice::getPhonenumber(), "15912345678");
  EXPECT_EQ(quvora::qvDevice::getIMEI(), "460021234567890");
  EXPECT_EQ(quvora::qvDevice::getTeleOperator(), 1);
  // The 800x480 and the 3 are the values given to the two setters above; compare the fallback text
  // in the next test.
  EXPECT_EQ(d->getUseragent(), "5860/Coolpad/800x480/3");
  quvora::exitNow(true);
  EXPECT_EQ(lastCall(), "destroyApp");
  // The three escaped bytes are one non-ASCII character in UTF-8, which must come back from Java
  // unchanged.
  quvora::exitWithMessage("bye \xE4\xBD\xA0");
  EXPECT_EQ(lastCall(), "destroyApp:bye \xE4\xBD\xA0");
  quvora::openWebBrowser("http://example.com/a");
  EXPECT_EQ(lastCall(), "openWebBrowser:http://example.com/a");
  quvora::startQuvoraWebActivity("https://example.com/b");
  EXPECT_EQ(lastCall(), "startQuvoraWebActivity:https://example.com/b");
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniTest, AbsentMethodsAndClassesGiveTheFallbacks) {
  // The map sends lookups of the activity class to one without the host methods, so each call
  // below has to fall back.
  quvora::app::JniPlatformBridge bridge(vm, {{quvora::kActivityClass, "quvora/BareActivity"}});
  quvora::setPlatformBridge(&bridge);
  quvora::qvDevice* d = quvora::qvDevice::getDevice();
  d->setScreenSize(1024, 600);
  d->setViewSizeType(3, 1);
  EXPECT_EQ(quvora::qvDevice::getPhonenumber(), "13");
  EXPECT_EQ(quvora::qvDevice::getIMEI(), "xx");
  EXPECT_EQ(quvora::qvDevice::getTeleOperator(), 0);
  EXPECT_EQ(d->getUseragent(), "android/1024x600/3");
  // lastCall() still reads the full activity, whose static field may hold text from an earlier
  // test, so the check is that it does not change.
  const std::string before = lastCall();
  quvora::exitNow(true);
  quvora::exitWithMessage("x");
  quvora::openWebBrowser("http://a");
  quvora::startQuvoraWebActivity("http://a");
  EXPECT_EQ(lastCall(), before);
  // A failed JNI lookup raises a Java exception; the bridge must not leave it pending.
  EXPECT_FALSE(env->ExceptionCheck());
  // A wrong signature is a method that cannot be found too.
  EXPECT_FALSE(bridge.callStatic("quvora/BareActivity", "lastCall", "()V", {}).has_value());
  // The carrier platform's class is absent altogether.
  quvora::app::JniPlatformBridge plain(vm);
  EXPECT_FALSE(plain.callStatic(quvora::kPlumaClass, "startMoreGameActivity", quvora::kSigText, {"x"}).has_value());
  // This bridge has no class map, so the full activity is found, yet getIMEI asked for with this
  // signature still gives no value.
  EXPECT_FALSE(plain.callStatic(quvora::kActivityClass, "getIMEI", quvora::kSigVoid, {}).has_value());
  EXPECT_FALSE(env->ExceptionCheck());
}

}  // namespace
