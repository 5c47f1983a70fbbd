#include "Platform/rpc/RpcReport.h"

#include <cstdio>
#include <mutex>

namespace tolk::rpc {

namespace {

struct ReporterSlot {
    std::mutex mutex;
    RpcReporter reporter;
};

// Never destroyed: connections may end while the process does.
ReporterSlot& Reporter() {
    static auto* slot = new ReporterSlot;
    return *slot;
}

}  // namespace

RpcReporter SetRpcReporter(RpcReporter reporter) {
    std::lock_guard hold(Reporter().mutex);
    std::swap(Reporter().reporter, reporter);
    return reporter;
}

void ReportRefusal(const std::string& line) {
    RpcReporter reporter;
    {
        std::lock_guard hold(Reporter().mutex);
        reporter = Reporter().reporter;
    }
    if (reporter) {
        reporter(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace tolk::rpc
