// Reads a frame-times file (engine/platform/frame_times.h) back for a test:
// its header line and its rows, each split at the tabs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

struct FrameTimesFile {
  std::string header;
  std::vector<std::vector<std::string>> rows;
};

inline FrameTimesFile readFrameTimes(const std::string& path) {
  FrameTimesFile f;
  std::ifstream in(path);
  std::getline(in, f.header);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) fields.push_back(field);
    f.rows.push_back(fields);
  }
  return f;
}

// Whether `rows` number their frames from 1, each with a CPU and a wall time
// in milliseconds (not negative) and the screen `screen`.
inline ::testing::AssertionResult frameRowsAre(const FrameTimesFile& f, std::size_t frames, const std::string& screen) {
  if (f.header != "frame\tcpu_ms\twall_ms\tscreen") return ::testing::AssertionFailure() << "header " << f.header;
  if (f.rows.size() != frames) return ::testing::AssertionFailure() << f.rows.size() << " rows";
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    const std::vector<std::string>& r = f.rows[i];
    if (r.size() != 4 || r[0] != std::to_string(i + 1) || std::stod(r[1]) < 0 || std::stod(r[2]) < 0 || r[3] != screen)
      return ::testing::AssertionFailure() << "row " << i + 1 << " is wrong";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qvtest
