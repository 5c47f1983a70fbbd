/*
 * Turns each incoming call into one line of text and keeps the lines in order. CallLine builds a
 * line argument by argument: each method first calls Next for the separator, then appends its
 * value, and Done closes the parenthesis. CallRecord stores the finished lines in memory and in an
 * optional file, which ReadCallRecord reads back.
 */
#include "Simulators/genericpump/CallRecord.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "Platform/files/Files.h"

namespace tolk::sim {

void CallLine::Next() {
    m_line += m_first ? "(" : ", ";
    m_first = false;
}

CallLine& CallLine::Text(BSTR text) {
    Next();
    if (!text) {
        m_line += "null";
        return *this;
    }
    m_line += '"';
    // Bytes of multi-byte UTF-8 characters never equal these ASCII cases, so they pass through
    // unchanged.
    for (char c : BstrToUtf8(text)) {
        switch (c) {
            case '"':
                m_line += "\\\"";
                break;
            case '\\':
                m_line += "\\\\";
                break;
            case '\n':
                m_line += "\\n";
                break;
            case '\r':
                m_line += "\\r";
                break;
            case '\t':
                m_line += "\\t";
                break;
            default:
                m_line += c;
        }
    }
    m_line += '"';
    return *this;
}

CallLine& CallLine::Number(int64_t value) {
    Next();
    m_line += std::to_string(value);
    return *this;
}

CallLine& CallLine::Flag(bool value) {
    Next();
    m_line += value ? "true" : "false";
    return *this;
}

CallLine& CallLine::Real(float value) {
    Next();
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // A failed conversion appends the empty range from buffer to buffer, leaving the argument
    // blank.
    m_line.append(buffer, error == std::errc() ? end : buffer);
    return *this;
}

CallLine& CallLine::Out(const void* pointer) {
    Next();
    m_line += pointer ? "out" : "null";
    return *this;
}

CallRecord::CallRecord(std::string path) : m_path(std::move(path)) {
    if (!m_path.empty()) std::ofstream(m_path, std::ios::trunc);
}

void CallRecord::Add(const std::string& line) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line);
    // Done under the lock, so file and memory keep the same order. The temporary stream closes
    // with the statement, so nothing waits in a buffer if the process ends abruptly.
    if (!m_path.empty()) std::ofstream(m_path, std::ios::app) << line << '\n' << std::flush;
}

std::vector<std::string> CallRecord::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> ReadCallRecord(const std::string& path) {
    std::string text;
    std::vector<std::string> lines;
    if (!ReadWholeFile(path, text)) return lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace tolk::sim
