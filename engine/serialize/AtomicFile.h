// Whole-file writes that survive the game being killed at any moment: the new text goes to a
// temporary file beside the target, is flushed to the disk, and then renamed over the old file,
// so a reader always finds either the complete old file or the complete new one.
#pragma once
#include <string>

namespace engine {

// Replaces `path` with `text`. On failure the old file (if any) is left as it was, the temporary
// file is removed, `error` (when given) says what failed, and false is returned.
bool AtomicWriteFile(const std::string& path, const std::string& text, std::string* error = nullptr);

// The temporary file AtomicWriteFile of this process uses for `path` (left behind only by a
// killed writer).
std::string AtomicTempPath(const std::string& path);

// True for the name of a temporary file of a file ending in `ofSuffix` (".save") whose writer is
// gone, so it can be removed.
bool IsAbandonedTemp(const std::string& fileName, const std::string& ofSuffix);

// Reads a whole file. False with `error` set when it is missing or unreadable.
bool ReadTextFile(const std::string& path, std::string& text, std::string* error = nullptr);

}  // namespace engine
