// Replacing a file so that the new version survives a crash or a power loss:
// the caller writes and fsyncs "<file>.tmp", then replaceFile() renames it
// over the file and fsyncs the folder, so the rename itself is on the disk
// and the old version cannot come back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Renames `tmp` over `path`, then syncs the folder holding `path`. False when
// the rename fails (errno tells why; `tmp` is left for the caller). A folder
// that cannot be synced is logged; the file is replaced all the same.
bool replaceFile(const std::string& tmp, const std::string& path);

// fsyncs the folder holding `file`; false (logged) when it cannot.
bool syncParentFolder(const std::string& file);

// A file that is corrupt or cannot be read may still hold the player's
// progress, so it is renamed to "<file>.corrupt-YYYYMMDD-HHMMSS-mmm" (UTC,
// always later than every copy already there) before anything replaces it.
// Logged either way, with `who` first; false when the rename failed, and
// then nothing may be written over `path`. `aside` gets the copy's name.
bool keepAside(const std::string& path, const std::string& why, const char* who, std::string* aside = nullptr);

// Drops all but the `keep` newest copies of `path`. Callers run it only once
// a good version of `path` newer than every copy exists, so a copy that may
// hold the real progress never goes first.
void pruneCorruptCopies(const std::string& path, std::size_t keep = 3);

}  // namespace engine

namespace engine {

// Writes `bytes` to "<path>.tmp", fsyncs it and replaces `path` with it
// (replaceFile), creating the folder when it is missing. False, logged with
// `who` first, when any step fails; the previous file then stays as it was
// and no temporary file is left behind. `beforeRename` (tests) runs once the
// temporary file is complete on the disk.
bool writeFileDurably(const std::string& path, const std::string& bytes, const char* who,
                      const std::function<void()>& beforeRename = {});

}  // namespace engine
