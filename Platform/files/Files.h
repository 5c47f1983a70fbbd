// File and folder creation with the suite's access rules (owner only,
// close-on-exec), and reading a whole file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "Platform/ipc/SecurityAttributes.h"

namespace tolk {

// Creates the folder and every missing parent with the attributes' folder
// mode; true when the folder exists afterwards.
bool EnsureFolder(const std::string& path, const SecurityAttributes& attributes = {});

// Appends `text` to the file in one write, creating the file with the
// attributes' file mode when it does not exist; false (errno set) on failure.
bool AppendToFile(const std::string& path, const std::string& text,
                  const SecurityAttributes& attributes = {});

// Writes all `size` bytes to the descriptor, going on after interruptions
// and partial writes; false (errno set) on failure.
bool WriteAll(int fd, const void* data, size_t size);

// Writes `bytes` to a new file beside the file that `path` names (through
// its symbolic links, so that a link keeps naming it), syncs it and renames
// it over that file, so that the file holds its old bytes or the new ones
// whole, never a part, whatever happens meanwhile. The new file is
// ".NAME.TAG-PID" while written (NAME the file's, TAG the writing program's,
// PID its process); one with the same tag left by a process that has gone (a
// killed write) is removed first. The file keeps the mode of the one it
// replaces (a new one is readable by all, writable by the owner). False,
// errno set, the file untouched and nothing of this write left beside it,
// when a step fails.
bool ReplaceFile(const std::string& path, const std::string& bytes, const std::string& tag);

// Most bytes ReadWholeFile reads.
inline constexpr size_t kMaxWholeFileBytes = size_t{64} << 20;

// The bytes of a regular file of at most `maxBytes`; false (bytes empty) for
// anything else (a folder, a device, a pipe, a larger file) or when it cannot
// be read, with the reason in *why when given (NotRegularFileReason's, "it
// is larger than N bytes", or the system's error text).
// Opening never blocks (a FIFO is refused, not waited on).
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                     std::string* why = nullptr);
// Why a file of type `mode` (st_mode) is no regular file: "it is a folder",
// "it is a pipe" or "it is not a regular file"; empty for a regular file.
std::string NotRegularFileReason(mode_t mode);
// ReadRegularFile with the bound kMaxWholeFileBytes.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

}  // namespace tolk
