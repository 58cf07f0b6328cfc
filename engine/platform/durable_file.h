// Replacing a file so that the new version survives a crash or a power loss:
// the caller writes and fsyncs "<file>.tmp", then replaceFile() renames it
// over the file and fsyncs the folder, so the rename itself is on the disk
// and the old version cannot come back.
#pragma once

#include <string>

namespace engine {

// Renames `tmp` over `path`, then syncs the folder holding `path`. False when
// the rename fails (errno tells why; `tmp` is left for the caller). A folder
// that cannot be synced is logged; the file is replaced all the same.
bool replaceFile(const std::string& tmp, const std::string& path);

// fsyncs the folder holding `file`; false (logged) when it cannot.
bool syncParentFolder(const std::string& file);

}  // namespace engine
