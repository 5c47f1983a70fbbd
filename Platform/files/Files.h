// File and folder creation with the suite's access rules (owner only,
// close-on-exec), and reading a whole file.
#pragma once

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

// Writes `bytes` to a new file beside `path`, syncs it and renames it over
// `path`, so that `path` holds its old bytes or the new ones whole, never a
// part, whatever happens meanwhile. The file keeps the mode of the one it
// replaces (a new one is readable by all, writable by the owner). False,
// errno set, `path` untouched and nothing left beside it, when a step fails.
bool ReplaceFile(const std::string& path, const std::string& bytes);

// The file's bytes, all of them; false (bytes empty) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The bytes of a regular file of at most `maxBytes`; false (bytes empty) for
// anything else (a folder, a device, a pipe, a larger file) or when it cannot
// be read.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes);

}  // namespace tolk
