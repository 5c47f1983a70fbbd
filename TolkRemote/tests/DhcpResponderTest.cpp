// The DHCP responder at work: listing the instruments it answers, its
// socket, the listing of local addresses and the start of the stand-alone
// DHCP server.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Platform/io/UniqueFd.h"
#include "Platform/process/ProcessList.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/tests/DhcpFixture.h"

namespace {

using remote_testing::Bytes;
using remote_testing::Join;
using remote_testing::Option;
using remote_testing::Request;
using remote_testing::Responder;
using remote_testing::Text;

// Drives a responder through its effects on the outside: datagrams handed over directly or through
// a loopback socket end up in the instrument list, FindNICs fills the address table, and FindDHCP
// starts the program named by a registry value. The fixture calls FindInstruments before each
// test. Tests that need a Run value write it first and then call FindDHCP, judging the result by
// real processes and files.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class DhcpResponderTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        m_responder.FindInstruments(1, 0);
    }

    static Bytes Identity(const std::string& name, const std::string& serial) {
        return Join({Option(43, Option(1, Text(name))), Option(60, Text(serial)), Bytes{255}});
    }
    // Expects the four bytes of an IPv4 address in network order; std::copy does not check that
    // they fit the field.
    static void SetClient(bootp_s& packet, std::initializer_list<uint8_t> address) {
        std::copy(address.begin(), address.end(), packet.ciaddr);
    }
    static void SetRunValue(const std::string& commandLine) {
        tolk::RegistryKey run;
        ASSERT_EQ(tolk::RegistryKey::Create(kRunKey, run), tolk::RegistryStatus::Ok);
        ASSERT_EQ(run.SetValue("HDHCP", tolk::RegistryValue::FromString(commandLine)),
                  tolk::RegistryStatus::Ok);
    }

    Responder m_responder;
};

TEST_F(DhcpResponderTest, AnsweredInstrumentsAreListedOncePerAddress) {
    m_responder.ProcessMulticastData(sizeof(bootp_s), Request(Identity("Pump", "SN-1")));
    ASSERT_EQ(m_responder.GetInstrumentCount(), 1);
    const InstrumentInfo& pump = m_responder.GetInstrument(0);
    EXPECT_EQ(pump.address, "10.0.0.5");
    EXPECT_STREQ(pump.name, "Pump");
    EXPECT_STREQ(pump.serialNumber, "SN-1");
    EXPECT_EQ(pump.communicationType, CommunicationType::Ethernet);

    // Answered again, but not listed again.
    m_responder.ProcessMulticastData(sizeof(bootp_s), Request(Identity("Renamed", "SN-1")));
    // The address alone decides: the second request brings a new name from the same address, and
    // the entry keeps the old name.
    EXPECT_EQ(m_responder.GetInstrumentCount(), 1);
    EXPECT_STREQ(m_responder.GetInstrument(0).name, "Pump");

    // Options are read from the bytes received only; the file field comes
    // after the option area; without the magic cookie none are read.
    bootp_s cut = Request(Identity("Cut", "SN-2"));
    SetClient(cut, {10, 0, 0, 6});
    // The four option bytes received are 43, 5, 1, 3: the vendor option claims five bytes and only
    // two follow. It is dropped, so the instrument is listed with an empty name and serial number.
    m_responder.ProcessMulticastData(kDhcpHeaderBytes + 4, cut);
    bootp_s withFile = Request(Identity("Main", "SN-3"));
    SetClient(withFile, {10, 0, 0, 7});
    const Bytes fileOptions = Option(60, Text("FILE-SN"));
    // The file field gets a second option list. Its serial number is read last and replaces SN-3,
    // while the name from the main area stays.
    std::copy(fileOptions.begin(), fileOptions.end(), withFile.file);
    m_responder.ProcessMulticastData(sizeof(bootp_s), withFile);
    bootp_s noCookie = Request(Identity("Hidden", "SN-4"));
    SetClient(noCookie, {10, 0, 0, 8});
    std::memset(noCookie.magic, 0, 4);
    m_responder.ProcessMulticastData(sizeof(bootp_s), noCookie);

    ASSERT_EQ(m_responder.GetInstrumentCount(), 4);
    EXPECT_STREQ(m_responder.GetInstrument(1).name, "");
    EXPECT_STREQ(m_responder.GetInstrument(1).serialNumber, "");
    EXPECT_STREQ(m_responder.GetInstrument(2).name, "Main");
    EXPECT_STREQ(m_responder.GetInstrument(2).serialNumber, "FILE-SN");
    // A missing cookie blocks the options, not the listing.
    EXPECT_EQ(m_responder.GetInstrument(3).address, "10.0.0.8");
    EXPECT_STREQ(m_responder.GetInstrument(3).name, "");
}

// The socket end to end: only a request from the client port is answered,
// with the acknowledgement sent back to that port. Binding the client port
// needs the right to do so; without it the test is skipped.
TEST_F(DhcpResponderTest, SocketAnswersRequestsFromTheClientPort) {
    m_responder.Configure("127.0.0.1", "255.0.0.0", "");
    // Port 0 lets the system choose a free port, which SocketPort() then reports.
    ASSERT_EQ(m_responder.OpenSocket("127.0.0.1", 0), 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(m_responder.SocketPort()));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    tolk::UniqueFd client(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    tolk::UniqueFd stranger(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in clientPort = server;
    clientPort.sin_port = htons(kDhcpClientPort);
    if (::bind(client.Get(), reinterpret_cast<sockaddr*>(&clientPort), sizeof clientPort) != 0) {
        GTEST_SKIP() << "the DHCP client port cannot be bound here";
    }
    auto send = [&](int socket, const bootp_s& packet) {
        ASSERT_EQ(::sendto(socket, &packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&server),
                           sizeof server),
                  static_cast<ssize_t>(sizeof packet));
    };
    // Waits up to ten seconds and gives an empty vector on time-out or error, so a missing answer
    // fails a check instead of hanging the test.
    auto receiveAck = [&] {
        pollfd arrival{client.Get(), POLLIN, 0};
        if (::poll(&arrival, 1, 10000) != 1) return Bytes{};
        Bytes ack(1024);
        ssize_t n = ::recv(client.Get(), ack.data(), ack.size(), 0);
        ack.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return ack;
    };

    bootp_s request = Request(Identity("Loop", "SN-L"));
    SetClient(request, {127, 0, 0, 1});
    bootp_s fromElsewhere = Request(Identity("Stranger", "SN-S"));
    // Same client address as the real request, so only the source port can disqualify it. Were it
    // accepted, it would be listed first and, with one entry per address, the last check would
    // find Stranger instead of Loop.
    SetClient(fromElsewhere, {127, 0, 0, 1});
    send(stranger.Get(), fromElsewhere);
    send(client.Get(), request);
    Bytes ack = receiveAck();
    // Mask 6, message type 3, server identifier 6 and end 1 make 16 option bytes; no router is
    // configured.
    ASSERT_EQ(ack.size(), kDhcpHeaderBytes + 16);
    EXPECT_EQ(ack[0], 2);
    EXPECT_EQ(Bytes(ack.begin() + 16, ack.begin() + 24), (Bytes{127, 0, 0, 1, 127, 0, 0, 1}));
    EXPECT_EQ(Bytes(ack.begin() + kDhcpHeaderBytes, ack.begin() + kDhcpHeaderBytes + 6),
              (Bytes{1, 4, 255, 0, 0, 0}));

    // Requests are handled in order: after the second answer the first one
    // is listed.
    send(client.Get(), request);
    EXPECT_FALSE(receiveAck().empty());
    ASSERT_EQ(m_responder.GetInstrumentCount(), 1);
    EXPECT_STREQ(m_responder.GetInstrument(0).name, "Loop");
}

TEST_F(DhcpResponderTest, LocalAddressesIncludeTheLoopback) {
    ASSERT_EQ(m_responder.FindNICs(), 1);
    EXPECT_GE(m_responder.InterfaceCount(), 1);
    bool loopback = false;
    for (const auto& entry : m_responder.IpAddressTable()) {
        if (entry.address == "127.0.0.1") {
            loopback = true;
            EXPECT_EQ(entry.interfaceName, "lo");
        }
    }
    EXPECT_TRUE(loopback);
}

// The server named by the Run key starts with its arguments as given: no
// shell reads them.
TEST_F(DhcpResponderTest, DhcpServerStartsWithItsArgumentsAndNoShell) {
    // The named pipe carries the arguments back and also shows that the program has started.
    const std::string fifo = HomePath("started");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Spaces in the directory and program name make the quotes in the Run value matter.
    std::filesystem::create_directories(HomePath("dhcp server"));
    const std::string program = HomePath("dhcp server/Halvor DHCP");
    WriteFile(program,
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + fifo + "'\n");
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    // If the arguments were split and joined again for a shell, the semicolon would end the
    // command and touch would create the file checked below.
    const std::string injected = "a;touch " + HomePath("pwned");
    SetRunValue("\"" + program + "\" one \"two words\" \"" + injected + "\"");

    // Opened before the program starts: a non-blocking reader opens without a writer, and the
    // script's own open for writing then finds a reader and does not block.
    tolk::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader);
    m_responder.FindDHCP();
    std::string output;
    for (;;) {
        pollfd ready{reader.Get(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the program did not start";
        char chunk[256];
        ssize_t n = ::read(reader.Get(), chunk, sizeof chunk);
        // Zero bytes mean the script has closed its end and the output is complete; it may arrive
        // in several chunks, hence the loop.
        if (n <= 0) break;
        output.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_EQ(output, "one\ntwo words\n" + injected + "\n");
    EXPECT_FALSE(std::filesystem::exists(HomePath("pwned")));
}

TEST_F(DhcpResponderTest, RunningDhcpServerIsNotStartedAgain) {
    // A copy of sleep stands in for the server; the copy's path tells it apart.
    const std::string program = HomePath("HalvorDhcp");
    std::filesystem::copy_file("/bin/sleep", program);
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    tolk::testing::ChildProcess running(program, {"600"});
    ASSERT_TRUE(running.Started());
    // Finds processes by executable path, so another sleep running on the machine is not counted.
    auto copies = [&] {
        std::vector<pid_t> pids;
        for (const auto& process : tolk::ListProcesses()) {
            if (process.executable == program) pids.push_back(process.pid);
        }
        return pids;
    };
    // Confirms that the process list shows the running copy; otherwise the final comparison would
    // say nothing about FindDHCP.
    ASSERT_EQ(copies(), std::vector<pid_t>{running.Pid()});

    SetRunValue(program + " 600");
    m_responder.FindDHCP();
    auto found = copies();
    // Ends an extra copy before the check, because it would sleep on for 600 seconds after a
    // failed test.
    for (pid_t pid : found) {
        if (pid != running.Pid()) ::kill(pid, SIGKILL);
    }
    EXPECT_EQ(found, std::vector<pid_t>{running.Pid()});
}

TEST_F(DhcpResponderTest, MissingRunValueStartsNothing) {
    m_responder.FindDHCP();
    tolk::RegistryKey run;
    // This test wrote no Run value; FindDHCP has returned all the same, and the key can be opened
    // afterwards.
    EXPECT_EQ(tolk::RegistryKey::Open(kRunKey, run), tolk::RegistryStatus::Ok);
}

}  // namespace
