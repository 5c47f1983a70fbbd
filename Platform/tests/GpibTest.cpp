// The bus calls with no bus to talk to: each fails as with no board.
#include <cstdlib>
#include <functional>

#include "Platform/gpib/Gpib.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

class GpibWithoutBus : public testing::TolkTest {};

TEST_F(GpibWithoutBus, EveryCallFailsAsWithNoBoard) {
    const Addr4882_t list[] = {MakeAddr(4, 0), NOADDR};
    char buffer[8];
    short listener = 0;
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"ibfind board", [] { return ibfind("GPIB0"); }},
        {"ibfind device", [] { return ibfind("DEV4"); }},
        {"ibdev", [] { return ibdev(0, 4, NO_SAD, T3s, 1, 0); }},
        {"ibtmo", [] { return ibtmo(0, T3s); }},
        {"ibsic", [] { return ibsic(0); }},
        {"ibln", [&] { return ibln(0, 4, NO_SAD, &listener); }},
        {"SendIFC", [] { return SendIFC(0); }},
        {"Send", [] { return Send(0, MakeAddr(4, 0), "ID", 2, DABend); }},
        {"Receive", [&] { return Receive(0, MakeAddr(4, 0), buffer, 8, STOPend); }},
        {"TriggerList", [&] { return TriggerList(0, list); }},
    };
    for (const char* socket : {static_cast<const char*>(nullptr), "/nonexistent/gpib.sock"}) {
        if (socket) {
            setenv("TOLK_GPIB_BUS", socket, 1);
        } else {
            unsetenv("TOLK_GPIB_BUS");
        }
        for (const auto& c : calls) {
            SCOPED_TRACE(c.name);
            c.call();
            EXPECT_EQ(ibsta() & (ERR | CIC), ERR);
            EXPECT_EQ(iberr(), ENEB);
        }
    }
    unsetenv("TOLK_GPIB_BUS");
}

TEST_F(GpibWithoutBus, TimeoutSettings) {
    EXPECT_EQ(TimeoutDuration(TNONE).count(), 0);
    EXPECT_EQ(TimeoutDuration(T10us), std::chrono::microseconds(10));
    EXPECT_EQ(TimeoutDuration(T3s), std::chrono::seconds(3));
    EXPECT_EQ(TimeoutDuration(T1000s), std::chrono::seconds(1000));
    EXPECT_EQ(TimeoutDuration(18).count(), 0);
    EXPECT_EQ(T3s, 12);
}

}  // namespace
}  // namespace tolk
