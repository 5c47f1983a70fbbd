// The local server's checks of who is at the other end: the server refuses a
// peer of another user, a client refuses a server socket of another user,
// and neither uses an endpoint folder that is not the user's own and
// private. Each refusal reports its reason. The endpoint folder is the
// test's own (XDG_RUNTIME_DIR below its home), so that it can be opened up
// or handed to another user; acting as another user needs root.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/com/ClassFactory.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/rpc/Server.h"
#include "Platform/tests/LocalServerFixture.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/OtherUser.h"
#include "Platform/text/Format.h"

namespace tolk::testing {
namespace {

// The lines that this process reports while it lives.
class Reports {
public:
    Reports() {
        m_replaced = rpc::SetRpcReporter([this](const std::string& line) {
            std::lock_guard hold(m_lock);
            m_lines.push_back(line);
        });
    }
    ~Reports() { rpc::SetRpcReporter(m_replaced); }
    // Whether a line holds all of `parts`.
    bool Has(const std::vector<std::string>& parts) {
        std::lock_guard hold(m_lock);
        for (const std::string& line : m_lines) {
            bool all = true;
            for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    rpc::RpcReporter m_replaced;
};

class LocalServerSecurityTest : public LocalServerTest {
protected:
    void SetUp() override {
        LocalServerTest::SetUp();
        const std::string runtime = HomePath("run");
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        m_folder = runtime + "/tolkware";
    }
    // Lets any user reach the path `path` below the test's home.
    void OpenUpTo(const std::string& path) {
        for (std::filesystem::path at = path; at.string().size() >= Home().size();
             at = at.parent_path()) {
            ASSERT_EQ(::chmod(at.c_str(), 0755), 0) << at;
        }
    }

    // Makes the endpoint folder with `mode` for `owner` and expects both
    // sides to refuse it with `reason`, leaving it as it is.
    void ExpectFolderRefused(mode_t mode, uid_t owner, const std::string& reason) {
        SCOPED_TRACE(reason);
        std::filesystem::remove_all(m_folder);
        ASSERT_EQ(::mkdir(m_folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(m_folder.c_str(), mode), 0);
        ASSERT_EQ(::chown(m_folder.c_str(), owner, static_cast<gid_t>(-1)), 0);

        Reports reports;
        CComPtr<IRpcProbe> probe;
        EXPECT_EQ(Create(probe), CO_E_SERVER_EXEC_FAILURE);
        CComPtr<IClassFactory> factory(new ClassFactory([](REFIID, void**) { return E_FAIL; }));
        EXPECT_EQ(rpc::OpenEndpoint(CLSID_RpcProbe, factory, 1), E_FAIL);
        EXPECT_TRUE(reports.Has({"Refused the local-server folder " + m_folder, reason}));

        struct stat info {};
        ASSERT_EQ(::lstat(m_folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode);
        EXPECT_EQ(info.st_uid, owner);
        EXPECT_TRUE(std::filesystem::is_empty(m_folder));
    }

    std::string m_folder;
};

TEST_F(LocalServerSecurityTest, TheServerRefusesAPeerOfAnotherUser) {
    if (const auto why = WhyOtherUserCannotReach(Home())) GTEST_SKIP() << *why;
    ChildProcess server(RpcTestServer_PATH, {});
    ASSERT_EQ(server.ReadLine(), "serving " + std::to_string(server.Pid()));
    const std::string path = rpc::EndpointPath(CLSID_RpcProbe).value();
    // Open to the other user, so that the server's own check is what refuses.
    OpenUpTo(m_folder);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ChildProcess other(PlatformTestChild_PATH, {"connect-as", std::to_string(kOtherUser), path});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string line;
    while (server.ReadLine(line, until) && line.rfind("report: ", 0) != 0) {
    }
    EXPECT_NE(line.find("Refused a connection of process " + std::to_string(other.Pid())),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("runs as user " + std::to_string(kOtherUser)), std::string::npos) << line;
    other.CloseInput();
    EXPECT_EQ(other.WaitUntil(DeadlineAfter(10000)), 0);
}

// A socket of another user where the server should listen is not used: a
// server of the user's own is started in its place.
TEST_F(LocalServerSecurityTest, AClientRefusesAServerOfAnotherUser) {
    if (const auto why = WhyOtherUserCannotReach(Home())) GTEST_SKIP() << *why;
    const std::string open = HomePath("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    OpenUpTo(Home());
    ChildProcess other(PlatformTestChild_PATH,
                       {"listen-as", std::to_string(kOtherUser), open + "/socket"});
    ASSERT_EQ(other.ReadLine(), "listening");
    const std::string path = rpc::EndpointPath(CLSID_RpcProbe).value();
    ASSERT_EQ(::rename((open + "/socket").c_str(), path.c_str()), 0);

    Reports reports;
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(Create(probe), S_OK);
    EXPECT_NE(ServerOf(probe), other.Pid());
    EXPECT_TRUE(reports.Has(
        {"Refused the local server at " + path, "runs as user " + std::to_string(kOtherUser)}));
    other.CloseInput();
    EXPECT_EQ(other.WaitUntil(DeadlineAfter(10000)), 0);
}

// The client and the server alike refuse a folder made beforehand that is
// not the user's own and private, and leave it as it is.
TEST_F(LocalServerSecurityTest, AnEndpointFolderThatOthersMayUseIsRefused) {
    for (const mode_t mode : {0750, 0702}) {
        ExpectFolderRefused(mode, ::geteuid(), Format("others may use it (mode %03o)", mode));
    }
}

TEST_F(LocalServerSecurityTest, AnEndpointFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
    ExpectFolderRefused(0700, kOtherUser, "belongs to user " + std::to_string(kOtherUser));
}

}  // namespace
}  // namespace tolk::testing
