// The class-library exception family. Thrown by value and caught by
// reference (`catch (const CException& e)`); every member derives from
// std::exception, so a catch-all for std::exception sees them too.
#pragma once

#include <exception>
#include <string>

#include "Platform/com/HResult.h"

class CException : public std::exception {
public:
    // The exception's text; false (and `text` emptied) when it has none.
    virtual bool GetErrorMessage(std::string& text) const;
    const char* what() const noexcept override { return m_message.c_str(); }

protected:
    CException() = default;
    explicit CException(std::string message) : m_message(std::move(message)) {}

    std::string m_message;
};

// A memory allocation failed.
class CMemoryException : public CException {
public:
    CMemoryException() : CException("Out of memory.") {}
};

// An argument was out of its range (an index beyond an array, for one).
class CInvalidArgException : public CException {
public:
    CInvalidArgException() : CException("Invalid argument.") {}
};

// An operation the user stopped (a failed dialog field); carries no text.
class CUserException : public CException {};

// A file operation failed: `m_cause` says why, `m_lOsError` holds the
// system's error number (errno) and `m_strFileName` the file.
class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, std::string fileName = {});

    // The cause that a system error number (errno) stands for.
    static int ErrnoToCause(int error);

    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

// An automation error: a 16-bit code (or a whole HRESULT in `m_scError`)
// with its description, help reference and source.
class COleDispatchException : public CException {
public:
    COleDispatchException(std::string description, UINT helpId, WORD code);

    bool GetErrorMessage(std::string& text) const override;
    const char* what() const noexcept override { return m_strDescription.c_str(); }

    WORD m_wCode;
    HRESULT m_scError = S_OK;
    std::string m_strDescription;
    DWORD m_dwHelpContext;
    std::string m_strHelpFile;
    std::string m_strSource;
};

// An HTTP session call failed with the error number `m_dwError`; the text,
// when there is one, says what failed.
class CInternetException : public CException {
public:
    explicit CInternetException(DWORD error, std::string text = {})
        : CException(std::move(text)), m_dwError(error) {}

    DWORD m_dwError;
};
