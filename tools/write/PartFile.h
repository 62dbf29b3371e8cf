#pragma once

// A file that appears whole or not at all: written under a new name beside it (".NAME.PID-N.part")
// and renamed over it once complete. The run's interruption removes every such file being
// written (abandonWrites, MeshWriter.h), so none is left behind.

#include <string>

namespace stlio {

// A new file beside `path` to write into, created for this run alone (never an existing file),
// with the permissions a new file of the user gets, and its name into `temporary`. Returns its
// descriptor, or -1 with errno set (EINTR once the run's writes are abandoned).
int createBeside(const std::string& path, std::string& temporary);

// The file made by createBeside() renamed to `path` where `error` is 0, removed otherwise; the
// errno of the rename where it fails, else `error`.
int finishBeside(const std::string& temporary, const std::string& path, int error);

} // namespace stlio
