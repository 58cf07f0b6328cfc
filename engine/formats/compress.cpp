/*
 * Compresses a whole buffer in one deflate call; the two public functions differ only in the
 * window bits they pass, which select the wrapper.
 */
#include "engine/formats/compress.h"

#include <zlib.h>

namespace engine::formats {

namespace {
std::vector<uint8_t> deflateWith(const std::vector<uint8_t>& data, int windowBits) {
  z_stream s{};
  if (deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())) + 32);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH in a single call needs room for everything; any result but Z_STREAM_END means the
  // stream is incomplete.
  int rc = deflate(&s, Z_FINISH);
  std::size_t produced = s.total_out;
  deflateEnd(&s);
  if (rc != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}
}  // namespace

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data) { return deflateWith(data, 15); }
// zlib reads 16 added to the window bits as a request for a gzip wrapper.
std::vector<uint8_t> gzipCompress(const std::vector<uint8_t>& data) { return deflateWith(data, 15 + 16); }

}  // namespace engine::formats
