// The record of every call the fake generic-pump server received: one line
// a call, the operation's name and its arguments in order, as
//
//   Identify("Acme#123", 1073741824)
//   SetupMethod("<PumpMethod/>", true, false, 3)
//   GetStatusDetail(out, null, out)
//   EnableRun(false, 2.5)
//   TriggerMethod()
//
// A BSTR reads as a quoted text (\" \\ \n \r \t escaped) or null; a bool as
// true or false; a float in the shortest form that reads back the same; an
// out-pointer as out, or null when the caller passed none. The record is
// kept in memory and, when it has a file, appended to it line by line as the
// calls arrive, so it reads back the same from a server program that was
// killed.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"

namespace tolk::sim {

// Builds one line of the record.
class CallLine {
public:
    explicit CallLine(const char* operation) : m_line(operation) {}

    CallLine& Text(BSTR text);
    CallLine& Number(int64_t value);
    CallLine& Flag(bool value);
    CallLine& Real(float value);
    CallLine& Out(const void* pointer);
    std::string Done() { return m_line + (m_first ? "()" : ")"); }

private:
    void Next();

    std::string m_line;
    bool m_first = true;
};

class CallRecord {
public:
    // `path` (may be empty): the file that gets every line too; it is
    // emptied first.
    explicit CallRecord(std::string path = {});

    void Add(const std::string& line);
    std::vector<std::string> Lines() const;

private:
    mutable std::mutex m_mutex;
    std::string m_path;
    std::vector<std::string> m_lines;
};

// The lines of a record file; empty when it cannot be read.
std::vector<std::string> ReadCallRecord(const std::string& path);

}  // namespace tolk::sim
