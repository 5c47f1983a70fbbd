// A stand-in for linux-gpib's user library whose every answer comes from a
// script: for the fuzz target board_library_answers, which loads it as
// "libgpib.so.0" through the board backend's own dlopen. The script is the
// bytes handed to ScriptGpibAnswers; each call takes its answer from the
// front: the status word (2 bytes), the error code (1 byte) and the byte
// count (4 bytes, signed, as the library's long may say anything), and a
// read then the bytes it puts into the caller's buffer (at most the count
// the caller gave, as a library that writes past the buffer it is given
// cannot be defended against). A call that opens a descriptor takes one
// more byte: the descriptor, or -1 for the odd ones. An empty script
// answers zeros.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Status {
    int sta = 0;
    int err = 0;
    long cnt = 0;
};

thread_local Status t_status;
const uint8_t* g_script = nullptr;
size_t g_left = 0;

uint8_t Byte() {
    if (g_left == 0) return 0;
    --g_left;
    return *g_script++;
}

// The status of the call, from the script; returns the status word.
int Answer() {
    const int low = Byte();
    t_status.sta = low | Byte() << 8;
    t_status.err = Byte();
    uint32_t count = 0;
    for (int shift = 0; shift < 32; shift += 8) count |= static_cast<uint32_t>(Byte()) << shift;
    t_status.cnt = static_cast<int32_t>(count);
    return t_status.sta;
}

int Descriptor() {
    Answer();
    const uint8_t byte = Byte();
    return byte % 2 == 1 ? -1 : byte / 2;
}

void Fill(void* buffer, long count) {
    const size_t n = std::min(g_left, static_cast<size_t>(std::max(count, 0L)));
    if (n > 0) std::memcpy(buffer, g_script, n);
    g_script += n;
    g_left -= n;
}

}  // namespace

extern "C" {

// The script of the answers to come; the bytes stay the caller's.
void ScriptGpibAnswers(const uint8_t* data, size_t size) {
    g_script = data;
    g_left = size;
}

int ibfind(const char*) {
    return Descriptor();
}
int ibdev(int, int, int, int, int, int) {
    return Descriptor();
}
int ibonl(int, int) {
    return Answer();
}
int ibsad(int, int) {
    return Answer();
}
int ibtmo(int, int) {
    return Answer();
}
int ibsic(int) {
    return Answer();
}
int ibclr(int) {
    return Answer();
}
int ibtrg(int) {
    return Answer();
}
int ibwrt(int, const void*, long) {
    return Answer();
}
int ibrd(int, void* buffer, long count) {
    const int status = Answer();
    Fill(buffer, count);
    return status;
}
int ibln(int, int, int, short* listener) {
    const int status = Answer();
    *listener = static_cast<short>(Byte() % 2);
    return status;
}
void SendIFC(int) {
    Answer();
}
void Send(int, unsigned short, const void*, long, int) {
    Answer();
}
void Receive(int, unsigned short, void* buffer, long count, int) {
    Answer();
    Fill(buffer, count);
}
void TriggerList(int, const unsigned short*) {
    Answer();
}
int ThreadIbsta() {
    return t_status.sta;
}
int ThreadIberr() {
    return t_status.err;
}
long ThreadIbcntl() {
    return t_status.cnt;
}

}  // extern "C"
