// What the local-server layer refuses and why: a peer of another user, a
// server socket of another user, an endpoint folder that is not private, a
// connection beyond a server's limit, a client whose replies or partial
// frames pass their bound. Each refusal is one line to a reporter; the
// default writes it to stderr, the diagnostic log installs its own.
#pragma once

#include <functional>
#include <string>

namespace tolk::rpc {

using RpcReporter = std::function<void(const std::string& line)>;
// Installs a reporter, called on any thread; an empty one restores the
// default. Returns the reporter it replaced.
RpcReporter SetRpcReporter(RpcReporter reporter);
// Hands `line` to the reporter.
void ReportRefusal(const std::string& line);

}  // namespace tolk::rpc
