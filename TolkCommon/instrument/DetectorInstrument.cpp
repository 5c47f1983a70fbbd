// A detector's collection: making, running and stopping its data thread.
#include "TolkCommon/instrument/DetectorInstrument.h"

#include <algorithm>
#include <climits>

#include "Platform/thread/Thread.h"
#include "TolkCommon/channels/ChannelTransfer.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr uint32_t kStopWaitMs = 3000;

}  // namespace

// The thread with whether it was let run: a thread never resumed has nothing
// to wait for and ends, unrun, when it is destroyed.
class CDetectorInstrument::CollectionThread {
public:
    // The body does not run yet: InitDataCollection makes the thread, and BeginDataCollection lets
    // it go through Resume. A refused priority is no failure.
    bool Start(CDetectorInstrument* instrument) {
        const bool started = m_thread.Start(
            [instrument] { return InstrumentCommands::DataCollectionThread(instrument); }, true);
        if (!started) return false;
        m_thread.SetPriority(tolk::ThreadPriority::Highest);  // refused to most users
        SetThreadName(m_thread.Id(), "DataThread");
        return true;
    }
    void Resume() {
        m_resumed = true;
        m_thread.Resume();
    }
    bool IsCurrentThread() const { return m_thread.IsCurrentThread(); }
    // Waits for a resumed body to return (not on the thread itself, where
    // the wait fails at once).
    void Finish() {
        // Joining a thread that was never resumed would wait without end.
        if (m_resumed) m_thread.Join(tolk::kInfinite);
    }

private:
    tolk::Thread m_thread;
    bool m_resumed = false;
};

CDetectorInstrument::CDetectorInstrument(InstrumentCommands* commands, const std::string& name,
                                         int channelCount)
    : CInstrument(commands, name) {
    SetNumberOfChannels(channelCount);
}

CDetectorInstrument::~CDetectorInstrument() {
    StopDataCollection(false);
    // The threads are joined before the files are closed, because their body works on this object.
    // A derived class's part is already gone here, so one whose overrides the thread uses has to
    // end the collection in its own destructor.
    EndDataThreads();
    for (auto& channel : m_Channels) {
        if (channel) CloseChannelFile(*channel, "~CDetectorInstrument");
    }
}

bool CDetectorInstrument::IsCollectingData() {
    std::lock_guard hold(m_threadLock);
    // True from a successful InitDataCollection until a stop takes the thread, so also before the
    // thread is resumed and after its body has returned by itself.
    return m_pDataThread != nullptr;
}

HRESULT CDetectorInstrument::SetDataFormat(_InstrDataFormat format) {
    if (IsCollectingData()) return E_ACCESSDENIED;
    m_eDataFormat = format;
    return S_OK;
}

std::unique_ptr<CDetectorInstrument::CollectionThread> CDetectorInstrument::TakeDataThread() {
    std::lock_guard hold(m_threadLock);
    // The move leaves the member null, so of several stops at once only one gets the thread.
    return std::move(m_pDataThread);
}

void CDetectorInstrument::RetireDataThread(std::unique_ptr<CollectionThread> thread) {
    std::lock_guard hold(m_threadLock);
    // A stopped thread is kept here instead of joined, since the stop may come from that very
    // thread. EndDataThreads joins it later.
    m_RetiredThreads.push_back(std::move(thread));
}

void CDetectorInstrument::EndDataThreads() {
    std::vector<std::unique_ptr<CollectionThread>> threads;
    {
        // The threads are moved out under the lock but joined without it: a data thread that calls
        // StopDataCollection needs this lock, and the join would then never end.
        std::lock_guard hold(m_threadLock);
        threads.swap(m_RetiredThreads);
        if (m_pDataThread) threads.push_back(std::move(m_pDataThread));
    }
    if (threads.empty()) return;
    if (tolk::Event* stop = GetStopCollectionEventPtr()) stop->Set();
    for (auto& thread : threads) thread->Finish();
}

bool CDetectorInstrument::PrepareChannel(int index, const float* points) {
    CInstrumentChannelData* channel = Channel(index);
    if (!channel) {
        DiagnosticLog(DiagError, "Error", "Channel pointer is NULL");
        return false;
    }
    // Expects what InitDataCollection has checked: current data, and `points` with an entry for
    // each channel.
    tolk::RecursiveMutex& lock = channel->GetLock();
    if (lock.Wait(kChannelLockWaitMs) != tolk::WaitResult::Obtained) return false;
    // Wait has already taken the lock; the guard adopts it and releases it on each way out.
    std::lock_guard hold(lock, std::adopt_lock);
    PeriodicData* data = CurrentData();
    const unsigned int limit = data->MaxDataBytes(points[index], index);
    // The limit is cut to the range of int: 3000000000 bytes become 2147483647, where a plain cast
    // would give a negative limit.
    channel->SetByteLimit(static_cast<int>(std::min<unsigned int>(limit, INT_MAX)));
    if (channel->IsOpen()) {
        channel->ResetFile();
    } else if (!channel->OpenFile()) {
        DiagnosticLog(DiagError, "Error", "Failed to create temp file for ch %d", index);
        return false;
    }
    return true;
}

bool CDetectorInstrument::InitDataCollection(const float* /*unused*/, const float* points) {
    try {
        StopDataCollection(false);
        EndDataThreads();  // a new thread must not meet an old one on the same events
        // The first channel that cannot be prepared ends the loop, and no thread is made.
        bool prepared = points && CurrentData();
        for (int i = 0; prepared && i < m_nChannelCount; ++i) prepared = PrepareChannel(i, points);
        tolk::Event* stop = GetStopCollectionEventPtr();
        tolk::Event* stopped = GetStoppedEventPtr();
        if (prepared && stop && stopped) {
            // Both events may still be set from the last run. They are reset after the old threads
            // have ended and before the new one exists, or it would see an old stop and leave at
            // once.
            stop->Reset();
            stopped->Reset();
            auto thread = std::make_unique<CollectionThread>();
            if (thread->Start(this)) {
                std::lock_guard hold(m_threadLock);
                m_pDataThread = std::move(thread);
                return true;
            }
        }
    } catch (...) {
    }
    DiagnosticLog(DiagError, "Exception", "InitDataCollection() failed");
    return false;
}

bool CDetectorInstrument::BeginDataCollection() {
    // Clears the header marks before the thread runs, so that GetData gives each channel's header
    // before its data.
    if (PeriodicData* data = CurrentData()) data->HeaderSent(false, PeriodicData::kAllChannels);
    std::lock_guard hold(m_threadLock);
    // Resumed under the lock, so that a stop cannot take the thread away between the check and the
    // call.
    if (m_pDataThread) m_pDataThread->Resume();
    return true;
}

bool CDetectorInstrument::StopDataCollection(bool wait) {
    try {
        const CConnection::State state = GetConnectionState();
        // Without a connection nothing is stopped here; a thread still held is left to
        // EndDataThreads.
        if (state == CConnection::Initial || state == CConnection::Disconnected) return true;
        SetRunEnabled(false);
        if (GetConnectionState() == CConnection::Triggered) {
            StopMethod(false);
            SetConnectionState(CConnection::Idle);
        }
        if (!IsCollectingData()) {
            DiagnosticLog(DiagDebug, "DEBUG", "StopDataCollection: Nothing to stop");
            return true;
        }
        tolk::Event* stop = GetStopCollectionEventPtr();
        tolk::Event* stopped = GetStoppedEventPtr();
        if (!stop || !stopped) return false;
        // Taken before anything is called out, so that a stop made from the
        // data thread meanwhile (an AbortCurrentRun override) finds nothing
        // to stop instead of stopping again.
        std::unique_ptr<CollectionThread> thread = TakeDataThread();
        if (!thread) {
            DiagnosticLog(DiagDebug, "DEBUG", "StopDataCollection: Nothing to stop");
            return true;
        }
        stop->Set();
        // The data thread does not wait for itself. A timeout after 3000 ms is only logged: the
        // thread is retired all the same and joined later, and the stop still counts as done.
        if (wait && !thread->IsCurrentThread() &&
            stopped->Wait(kStopWaitMs) != tolk::WaitResult::Obtained) {
            DiagnosticLog(DiagError, "Timeout", "Timed out trying to stop data collection thread");
        }
        RetireDataThread(std::move(thread));
        AbortCurrentRun();
        return true;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception in StopDataCollection");
        return false;
    }
}
