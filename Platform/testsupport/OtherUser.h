// Tests that act as another user: the user they act as, and whether that
// user can reach the files the test gives it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tolk::testing {

// The user that tests act as when they need another one.
constexpr uid_t kOtherUser = 65534;

// Why the test cannot act as kOtherUser on `path`: it does not run as root,
// or a folder above `path` does not let other users pass (a temporary
// folder below a private one, as in a root made for a fresh machine).
// Nothing when it can; the test opens `path` itself, and what lies below it,
// as it needs. For GTEST_SKIP.
std::optional<std::string> WhyOtherUserCannotReach(const std::string& path);

}  // namespace tolk::testing
