// Why another program could not be started, and the message the suite shows
// for it, from the errno of the failed start (tolk::StartDetachedProgram).
// The pump-system server's diagnostics starts and the Ixtal diagnostics
// program's text editor share the reasons and their texts; each caller
// decides what an other reason shows.
#pragma once

#include <cerrno>
#include <string>

enum class ProgramStartFailure {
    NotFound,          // ENOENT, ENOTDIR
    ArgumentsTooLong,  // E2BIG
    NotExecutable,     // ENOEXEC, EACCES
    NoMemory,          // ENOMEM
    InvalidMode,       // EINVAL
    Other,             // anything else
};

inline ProgramStartFailure ProgramStartFailureOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ProgramStartFailure::NotFound;
        case E2BIG:
            return ProgramStartFailure::ArgumentsTooLong;
        case ENOEXEC:
        case EACCES:
            return ProgramStartFailure::NotExecutable;
        case ENOMEM:
            return ProgramStartFailure::NoMemory;
        case EINVAL:
            return ProgramStartFailure::InvalidMode;
        default:
            return ProgramStartFailure::Other;
    }
}

// The message for `reason`, naming `program` when it was not found; empty
// for Other. InvalidMode reads "mode argument is invalid", in lower case.
inline std::string ProgramStartFailureText(ProgramStartFailure reason, const std::string& program) {
    switch (reason) {
        case ProgramStartFailure::NotFound:
            return "File or path is not found: " + program;
        case ProgramStartFailure::ArgumentsTooLong:
            return "Argument list exceeds 1024 bytes";
        case ProgramStartFailure::NotExecutable:
            return "Specified file is not executable or has invalid executable-file format";
        case ProgramStartFailure::NoMemory:
            return "Not enough memory is available to execute new process";
        case ProgramStartFailure::InvalidMode:
            return "mode argument is invalid";
        case ProgramStartFailure::Other:
            break;
    }
    return {};
}
