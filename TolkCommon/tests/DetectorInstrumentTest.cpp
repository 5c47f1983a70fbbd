/*
 * Takes CDetectorInstrument through a collection: Connect names one temporary file per channel,
 * InitDataCollection creates the files, BeginDataCollection lets the thread read, and
 * StopDataCollection ends it. The calls are needed in that order. A scripted reply is decoded into
 * the shared m_commands.data, the AcceptData hook appends its value to the channel, and GetData
 * hands the channel to the caller, header first. Other tests cover the refusals along the way: a
 * missing channel, a file that cannot be created, a buffer too small, a format change during
 * collection.
 */
#include "TolkCommon/instrument/DetectorInstrument.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "DataChannelFixture.h"
#include "Eventually.h"
#include "TolkCommon/services/Folders.h"

namespace tolk::testing {
namespace {

namespace fs = std::filesystem;
using DetectorInstrumentTest = DataChannelFixture;

const float kPoints[] = {3, 3};

// Uses EXPECT because a function that returns a value cannot use ASSERT; on failure the test is
// marked as failed but goes on with whatever the call left in the string.
std::string TempFolder() {
    std::string folder;
    EXPECT_TRUE(GetHalvorTempPath(folder));
    return folder;
}

TEST_F(DetectorInstrumentTest, ConnectNamesTheChannelFilesAndRemovesEarlierOnesOfItsConfiguration) {
    const std::string temp = TempFolder();
    const char* earlier[] = {"Det1-0-101010.dat", "Det1-1-235959.dat"};
    // Each name misses the pattern of configuration, channel number and six digits in one way: an
    // extra number (which would fit a configuration called Det1-1), a letter for the channel,
    // another configuration, four digits, and a prefix with a word for the channel. Removing any
    // of them would delete a file that is not this configuration's own.
    const char* others[] = {"Det1-1-0-101010.dat", "Det1-x-101010.dat", "Det2-0-101010.dat",
                            "Det1-0-1010.dat", "Ixtal-Det1-Pressure-101010.dat"};
    for (const char* name : earlier) WriteFile(temp + "/" + name, "old");
    for (const char* name : others) WriteFile(temp + "/" + name, "other");

    TestDetector detector(&m_commands, 3);
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    for (const char* name : earlier) EXPECT_FALSE(fs::exists(temp + "/" + name)) << name;
    for (const char* name : others) EXPECT_TRUE(fs::exists(temp + "/" + name)) << name;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(detector.Channel(i), nullptr);
        const fs::path file = detector.Channel(i)->FilePath();
        EXPECT_TRUE(fs::equivalent(file.parent_path(), temp));
        const std::regex name("Det1-" + std::to_string(i) + R"(-\d{6}\.dat)");
        EXPECT_TRUE(std::regex_match(file.filename().string(), name)) << file;
        EXPECT_FALSE(fs::exists(file));  // made by InitDataCollection
    }
    EXPECT_EQ(detector.Channel(3), nullptr);
    EXPECT_EQ(detector.Channel(-1), nullptr);

    // A configuration name from outside stays inside the folder.
    TestDetector outside(&m_commands, 1);
    ASSERT_EQ(outside.Connect("../../Det3", CommSocket, 0), 0);
    EXPECT_TRUE(fs::equivalent(fs::path(outside.Channel(0)->FilePath()).parent_path(), temp));

    // The connection is the table's own: a custom object is not taken.
    TestDetector custom(&m_commands, 1);
    ScriptedConnection ignored("Det4");
    EXPECT_EQ(custom.Connect("Det4", CommCustom, 0, &ignored), -1);
    // A refused Connect leaves no channel objects behind.
    EXPECT_EQ(custom.Channel(0), nullptr);
}

// The first block of a channel is its header, the later ones its data; no
// block is larger than the caller's buffer.
TEST_F(DetectorInstrumentTest, GetDataSendsTheHeaderFirstThenDataWithinTheBuffer) {
    TestDetector detector(&m_commands);
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    m_commands.data.SetSamplingRatePPS(5, 0);
    ASSERT_TRUE(detector.InitDataCollection(nullptr, kPoints));
    const float values[] = {1, 2, 3};
    detector.Channel(0)->AppendData(values, sizeof values);
    PeriodicDataChannel& description = *m_commands.data.ActiveChannel(0);

    // The expected header is taken from the description itself; the sent flag is then cleared so
    // that GetData still has the header to send.
    Bytes header(512);
    const auto headerBytes = description.CopyHeaderToBuffer(header.data(), header.size());
    header.resize(headerBytes);
    description.HeaderWasSent(false);

    Bytes buffer(600, 0xEE);
    // One byte too few. The buffer must keep its 0xEE filling and the flag must stay false, so
    // that the next call with enough room still gets the whole header.
    EXPECT_EQ(detector.GetData(0, headerBytes - 1, buffer.data()), -1);  // refused, not cut
    EXPECT_EQ(buffer, Bytes(600, 0xEE));
    EXPECT_FALSE(description.HeaderWasSent());
    ASSERT_EQ(detector.GetData(0, 600, buffer.data()), static_cast<int>(headerBytes));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + headerBytes), header);
    EXPECT_TRUE(description.HeaderWasSent());

    buffer.assign(600, 0xEE);
    // The three floats make 12 bytes, read as 9 and then 3, so a block may end inside a value.
    // Points are counted per block: 9 bytes hold two whole floats and 3 bytes none, which gives 2
    // below although all three values were delivered. Once everything is read the result is 0, not
    // -1.
    EXPECT_EQ(detector.GetData(0, 9, buffer.data()), 9);  // no more than asked for
    EXPECT_EQ(buffer[9], 0xEE);
    EXPECT_EQ(std::memcmp(buffer.data(), values, 9), 0);
    EXPECT_EQ(detector.GetData(0, 600, buffer.data()), 3);
    EXPECT_EQ(detector.GetData(0, 600, buffer.data()), 0);
    EXPECT_EQ(description.PointsReturned(), 2);  // whole points of each block
    EXPECT_TRUE(LogHas("CDetectorInstrument::GetData returns 3 (total 12 of 12)"));

    EXPECT_EQ(detector.GetData(2, 600, buffer.data()), -1);
    EXPECT_EQ(detector.GetData(-1, 600, buffer.data()), -1);
    // Raising the number makes index 2 valid but creates no channel object, so the result changes
    // from -1 to 0 with a log line.
    detector.SetNumberOfChannels(3);  // a channel with no file object
    EXPECT_EQ(detector.GetData(2, 600, buffer.data()), 0);
    EXPECT_TRUE(LogHas("NULL channel data pointer!"));
}

TEST_F(DetectorInstrumentTest, SetDataFormatIsRefusedWhileCollecting) {
    TestDetector detector(&m_commands);
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    const auto first = static_cast<_InstrDataFormat>(1);
    const auto second = static_cast<_InstrDataFormat>(2);
    EXPECT_EQ(detector.SetDataFormat(first), S_OK);
    // The format is locked from here on, before Begin has started any reading, and stays locked
    // until the stop.
    ASSERT_TRUE(detector.InitDataCollection(nullptr, kPoints));
    EXPECT_TRUE(detector.IsCollectingData());
    EXPECT_EQ(detector.SetDataFormat(second), E_ACCESSDENIED);
    ASSERT_TRUE(detector.BeginDataCollection());
    EXPECT_EQ(detector.SetDataFormat(second), E_ACCESSDENIED);

    ASSERT_TRUE(detector.StopDataCollection(false));
    EXPECT_FALSE(detector.IsCollectingData());
    EXPECT_EQ(detector.SetDataFormat(second), S_OK);
    EXPECT_TRUE(detector.StopDataCollection(true));
    EXPECT_TRUE(LogHas("StopDataCollection: Nothing to stop"));
}

TEST_F(DetectorInstrumentTest, InitDataCollectionNeedsEveryChannelFile) {
    TestDetector unconnected(&m_commands);
    // Connect is what makes the channel objects, so without it there is nothing to create files
    // for.
    EXPECT_FALSE(unconnected.InitDataCollection(nullptr, kPoints));
    EXPECT_TRUE(LogHas("Channel pointer is NULL"));
    EXPECT_TRUE(LogHas("InitDataCollection() failed"));

    TestDetector detector(&m_commands);
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    // The folder does not exist, so this file cannot be created. One bad channel out of two fails
    // the whole start, and the detector must not count as collecting afterwards.
    detector.Channel(1)->FilePath() = HomePath("missing/folder/file.dat");
    EXPECT_FALSE(detector.InitDataCollection(nullptr, kPoints));
    EXPECT_TRUE(LogHas("Failed to create temp file for ch 1"));
    EXPECT_FALSE(detector.IsCollectingData());
}

// A whole collection on the virtual clock: the thread runs from Begin,
// delivers what it reads, and stops on the stop, from the host's thread or
// from its own.
TEST_F(DetectorInstrumentTest, CollectionRunsAndStopsFromEitherThread) {
    for (bool stopFromDataThread : {false, true}) {
        SCOPED_TRACE(stopFromDataThread);
        TestDetector detector(&m_commands);
        ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
        Scripted(detector).QueueReply(DataReply(4.0f));
        Scripted(detector).QueueReply(DataReply(5.0f));
        std::atomic<bool> stoppedOwnThread{false};
        detector.onData = [&](int call, PeriodicData*) {
            const float value = m_commands.data.m_fValue;
            detector.Channel(0)->AppendData(&value, sizeof value);
            // Calls count from 0, so the stop comes with the second reply, after its value has
            // been appended.
            if (call != 1) return;
            if (stopFromDataThread) {
                // The data thread is stopping itself here, so the call must return without waiting
                // for that same thread to end.
                stoppedOwnThread = detector.StopDataCollection(true);
            } else {
                detector.SuspendDataReads(true);  // no third request before the host stops
            }
        };
        // The thread aborts the run when told to stop; a driver's abort may
        // stop the collection itself.
        detector.onAbort = [&] { EXPECT_TRUE(detector.StopDataCollection(true)); };
        ASSERT_TRUE(detector.InitDataCollection(nullptr, kPoints));
        EXPECT_FALSE(detector.GetStopCollectionEventPtr()->IsSet());
        Clock().Advance(std::chrono::seconds(10));
        EXPECT_EQ(detector.accepted, 0);  // nothing before Begin
        ASSERT_TRUE(detector.BeginDataCollection());
        AdvanceUntil([&] { return detector.accepted == 2; });

        // Neither stop waits on the clock: the collection ends while virtual
        // time stands still.
        std::atomic<bool> hostDone{stopFromDataThread};
        std::thread host;
        if (!stopFromDataThread) {
            host = std::thread([&] {
                EXPECT_TRUE(detector.StopDataCollection(true));
                hostDone = true;
            });
        }
        // With no host thread hostDone starts out true, and the stopped event alone decides.
        auto ended = [&] { return hostDone && detector.GetStoppedEventPtr()->IsSet(); };
        EXPECT_TRUE(Eventually(ended));
        AdvanceUntil(ended);  // lets a wrongly waiting stop go
        // The host thread uses the detector and hostDone by reference, so it has to end before
        // they go out of scope.
        if (host.joinable()) host.join();
        EXPECT_EQ(stoppedOwnThread, stopFromDataThread);
        EXPECT_FALSE(detector.IsCollectingData());
        EXPECT_FALSE(LogHas("Timed out trying to stop data collection thread"));
        EXPECT_EQ(Scripted(detector).m_requests.size(), 2u);

        Bytes buffer(600);
        ASSERT_GT(detector.GetData(0, 600, buffer.data()), 0);  // the header
        // Two readings of 4 bytes each: what was collected before the stop can still be read after
        // it.
        ASSERT_EQ(detector.GetData(0, 600, buffer.data()), 8);
        const float expected[] = {4.0f, 5.0f};
        EXPECT_EQ(std::memcmp(buffer.data(), expected, 8), 0);
    }
}

TEST_F(DetectorInstrumentTest, StopEndsATriggeredRun) {
    TestDetector detector(&m_commands);
    EXPECT_TRUE(detector.StopDataCollection(true));  // no connection: nothing to do
    ASSERT_EQ(detector.Connect("Det1", CommSocket, 0), 0);
    ScriptedConnection& connection = Scripted(detector);
    // This empty reply answers the stop command. Trigger sends nothing here, as the single request
    // recorded at the end shows. No collection was begun, so the stop has only the triggered run
    // to end: it clears the enabled flag and leaves the connection idle.
    connection.QueueReply(ReplyWith({}));
    detector.SetRunEnabled(true);
    ASSERT_TRUE(detector.Trigger(0));
    EXPECT_TRUE(detector.StopDataCollection(true));
    EXPECT_FALSE(detector.RunWasEnabled());
    EXPECT_EQ(detector.GetConnectionState(), CConnection::Idle);
    ASSERT_EQ(connection.m_requests.size(), 1u);
    EXPECT_EQ(CommandOf(connection.m_requests[0]), m_commands.m_nStopMethod);
}

}  // namespace
}  // namespace tolk::testing
