#include "Platform/rpc/RpcReport.h"

#include "Platform/os/ReportHook.h"

namespace tolk::rpc {

namespace {

// Never destroyed: connections may end while the process does.
ReportHook& Reporter() {
    static auto* hook = new ReportHook;
    return *hook;
}

}  // namespace

RpcReporter SetRpcReporter(RpcReporter reporter) {
    return Reporter().Set(std::move(reporter));
}

void ReportRefusal(const std::string& line) {
    Reporter().Report(line);
}

}  // namespace tolk::rpc
