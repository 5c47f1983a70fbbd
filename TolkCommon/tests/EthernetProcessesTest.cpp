// Two processes that talk to one Ethernet instrument: each upload is
// followed by the fetch of its own reply before the other process uploads.
#include <string>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkCommon/tests/EthernetFixture.h"

namespace tolk::testing {
namespace {

using sim::EmptyPacket;
using sim::EthernetAnswer;

class EthernetProcessesTest : public EthernetFixture {};

TEST_F(EthernetProcessesTest, UploadsAndRepliesOfTwoProcessesNeverInterleave) {
    constexpr int kExchanges = 40;
    // Each command is answered with a packet carrying its own number, so a
    // process that fetched the reply to the other's upload sees it.
    for (unsigned command : {0x301u, 0x302u})
        m_instrument.Script(command, {EthernetAnswer::Reply(200),
                                      {EthernetAnswer::Reply(200, EmptyPacket(command))}});

    ChildProcess winHttp(CommonTestChild_PATH, {"exchange", "winhttp", std::to_string(0x301),
                                                std::to_string(kExchanges)});
    ChildProcess winInet(CommonTestChild_PATH, {"exchange", "wininet", std::to_string(0x302),
                                                std::to_string(kExchanges)});
    ASSERT_EQ(winHttp.ReadLine(), "ready");
    ASSERT_EQ(winInet.ReadLine(), "ready");
    winHttp.WriteLine("go");
    winInet.WriteLine("go");
    EXPECT_EQ(winHttp.ReadLine(), "failed=0 foreign=0");
    EXPECT_EQ(winInet.ReadLine(), "failed=0 foreign=0");
    EXPECT_EQ(winHttp.Wait(), 0);
    EXPECT_EQ(winInet.Wait(), 0);

    const auto requests = m_instrument.Requests();
    ASSERT_EQ(requests.size(), 4u * kExchanges);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].method, i % 2 == 0 ? "PUT" : "GET");
    }
}

}  // namespace
}  // namespace tolk::testing
