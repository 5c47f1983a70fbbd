// A detector instrument: its data channels are collected by a data-collection
// thread (InstrumentCommands::DataCollectionThread) that asks the instrument
// for data every 2 s and hands each reply to the driver's AcceptData, which
// appends the values to the channels' files; the host reads each channel with
// GetData, its header first and then its data in blocks.
//
// A run: Connect (which names the channel files), InitDataCollection (files
// emptied or opened, byte limits set, the thread made suspended),
// BeginDataCollection (the thread runs), StopDataCollection. The driver's
// AcceptData runs on the data thread; it may stop the collection itself, and
// so may an AbortCurrentRun override, which the thread calls when told to
// stop. A driver ends the collection in its own destructor (StopDataCollection,
// then EndDataThreads), so that the thread never calls into a half-destroyed
// object. The channel files have their own locks (5-s waits);
// the instrument takes no other lock of its own except around its thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/com/HResult.h"
#include "TolkCommon/instrument/InstrDataFormat.h"
#include "TolkCommon/instrument/Instrument.h"

class CDetectorInstrument : public CInstrument {
public:
    // Stops the collection and waits for the data thread to end; closes and
    // deletes the channel files' objects.
    ~CDetectorInstrument() override;
    CDetectorInstrument(const CDetectorInstrument&) = delete;
    CDetectorInstrument& operator=(const CDetectorInstrument&) = delete;

    // Connects through the table (never to a custom object: `custom` is not
    // used); once connected, removes this configuration's data files of
    // earlier sessions and names the channels' files anew.
    int Connect(const std::string& configuration, CommType type, int flags,
                CConnection* custom = nullptr) override;
    // Marks every channel header as not sent and lets the data thread run.
    bool BeginDataCollection() override;
    // Ends the collection: stops a triggered run, tells the data thread to
    // stop and, with `wait` (not on the data thread itself), waits up to 3 s
    // for it; then aborts the current run. True also when nothing was
    // collecting; false without the connection's collection events.
    bool StopDataCollection(bool wait) override;
    // The next block of a channel: its header first, then its data (at most
    // `size` bytes). The byte count; 0 without the channel's file object or on
    // a file error; -1 for a channel out of range, without the data record's
    // channel description, when the channel's lock is not obtained or the
    // buffer cannot hold the header.
    int GetData(int channel, unsigned int size, unsigned char* buffer) override;
    // Receives each data reply that the data thread decoded into the data
    // record. Runs on the data thread.
    virtual void AcceptData(PeriodicData* data) = 0;
    // Prepares a collection: stops one still running, sets each channel's byte
    // limit to the data record's largest block for its points (points[i] for
    // channel i), empties or opens its file and makes the data thread,
    // suspended. `unused` is not read. False (logged) when a channel has no
    // file object or file, or without the collection events.
    virtual bool InitDataCollection(const float* unused, const float* points);

    void SetNumberOfChannels(int count);
    // The channel's file object; null out of range.
    CInstrumentChannelData* Channel(int index);
    // A value of 0 or more becomes the wait before the first data request;
    // answers the wait (so -1 only reads it).
    int DataStartDelay(int ms);
    // While suspended the data thread sends no data requests.
    void SuspendDataReads(bool suspend) { m_bSuspended = suspend; }
    bool IsSuspended() const { return m_bSuspended; }
    // A data thread exists (made and not yet told to stop).
    bool IsCollectingData();
    // E_ACCESSDENIED (format kept) while collecting, else stores it: S_OK.
    HRESULT SetDataFormat(_InstrDataFormat format);
    // Deletes this configuration's channel files in the temporary folder,
    // those of earlier sessions included.
    void RemoveTemporaryDataFiles(const std::string& configuration);

protected:
    CDetectorInstrument(InstrumentCommands* commands, const std::string& name, int channelCount);

    // Tells the data thread to stop and waits until it (and every thread
    // told to stop before) has ended; a thread never let run just goes. A
    // driver calls it in its destructor, after StopDataCollection.
    void EndDataThreads();

    // Makes one file object per channel, named
    // "<configuration>-<channel>-<HHMMSS>.dat" in the temporary folder; the
    // files are opened by InitDataCollection.
    void SetupDataFiles(const std::string& configuration);

    _InstrDataFormat m_eDataFormat{};
    int m_nChannelCount = 0;
    // The data thread while it collects; guarded by m_threadLock.
    class CollectionThread;
    std::unique_ptr<CollectionThread> m_pDataThread;
    std::vector<std::unique_ptr<CInstrumentChannelData>> m_Channels;
    std::atomic<bool> m_bSuspended{false};
    std::atomic<int> m_nStartDelay{0};

private:
    // Takes the current data thread away from the instrument (null when there
    // is none), so that only one caller stops it.
    std::unique_ptr<CollectionThread> TakeDataThread();
    // Keeps a thread told to stop until EndDataThreads waits for it.
    void RetireDataThread(std::unique_ptr<CollectionThread> thread);
    bool PrepareChannel(int index, const float* points);

    std::mutex m_threadLock;
    std::vector<std::unique_ptr<CollectionThread>> m_RetiredThreads;
};
