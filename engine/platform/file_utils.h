// Where files live: the resource root (the read-only resource tree) and the
// writable folder (saves and settings). Reads are limited to those two
// folders; anything else is refused and logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Whether a file name holds a NUL byte (which would cut it short when it
// reaches the system: "a.txt\0.plist" would open "a.txt"); such a name is
// refused, and this logs "<who>: "<name>" holds a NUL byte; refused" with
// the byte shown as \0.
bool refuseNulName(const std::string& name, const char* who);

class FileUtils {
 public:
  // The game joins file names onto the writable folder in 200-byte buffers,
  // so the folder is kept at most this long.
  static constexpr std::size_t kMaxWritablePathLength = 150;

  static FileUtils& instance();
  // Forgets the folders set so far (tests).
  static void reset();

  // An absolute folder; relative ones are taken from the current folder.
  void setResourceRoot(const std::string& folder);
  // Always ends with "/".
  const std::string& getResourceRoot() const { return root_; }

  // Created when missing. A folder longer than kMaxWritablePathLength is
  // refused (logged) and the previous one is kept; returns whether it was
  // taken.
  bool setWritablePath(const std::string& folder);
  // Ends with "/". Until the host sets one: $XDG_DATA_HOME/quvora/ (or
  // ~/.local/share/quvora/), or /tmp/quvora/ when that would be too long.
  const std::string& getWritablePath();

  // A resource name resolved against the resource root. Absolute paths are
  // kept when they lie inside the resource root or the writable folder.
  // Anything that would leave both folders, and a name holding a NUL byte,
  // gives "" (logged).
  std::string fullPathForFilename(const std::string& name);
  // The whole file, or nothing when it is missing, unreadable or outside
  // the allowed folders (logged).
  std::optional<std::vector<uint8_t>> getFileData(const std::string& name);
  // Same as getFileData, as text.
  std::optional<std::string> getStringFromFile(const std::string& name);
  bool isFileExist(const std::string& name);

  // Whether an absolute path lies inside the resource root or the writable
  // folder (after collapsing "." and "..").
  bool isAllowed(const std::string& absolutePath);

 private:
  FileUtils();
  std::string root_;
  std::string writable_;
};

}  // namespace engine
