/*
 * Checks that thrown error types reach a handler for their base class with text and codes intact:
 * the class exceptions through CException, ComError through std::exception. It also pins how an
 * errno value becomes a file error cause, and how an HRESULT is put together from severity,
 * facility and code. The tests share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "Platform/com/ComError.h"
#include "Platform/com/Exceptions.h"

namespace {

TEST(ClassExceptions, EveryKindIsCaughtAsCExceptionWithItsText) {
    // Each case holds a callable, so the throw happens inside the loop's try block. An empty text
    // marks a kind without a message, for which GetErrorMessage must return false.
    struct Case {
        std::function<void()> raise;
        const char* text;
    } cases[] = {
        {[] { throw CMemoryException(); }, "Out of memory."},
        {[] { throw CInvalidArgException(); }, "Invalid argument."},
        {[] { throw CUserException(); }, ""},
        {[] { throw COleDispatchException("Pump not ready", 0, 5); }, "Pump not ready"},
        {[] { throw CInternetException(12029); }, ""},
        {[] { throw CFileException(CFileException::diskFull, ENOSPC, "/tmp/a.dat"); },
         "File error 13 (system error 28): /tmp/a.dat"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (const CException& e) {
            // Seeded so that a message left unwritten shows up: for CUserException the text must
            // become empty although the call returns false.
            std::string text = "unchanged";
            EXPECT_EQ(e.GetErrorMessage(text), *c.text != '\0');
            EXPECT_EQ(text, c.text);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(ClassExceptions, FileExceptionKeepsCauseAndSystemError) {
    try {
        throw CFileException(CFileException::ErrnoToCause(ENOENT), ENOENT, "missing.xml");
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_lOsError, ENOENT);
        EXPECT_EQ(e.m_strFileName, "missing.xml");
    }
    // The mapping is many to one: ENOSPC and EDQUOT both give diskFull, and EINVAL gives
    // genericException.
    struct Case {
        int error;
        int cause;
    } cases[] = {
        {0, CFileException::none},
        {ENOENT, CFileException::fileNotFound},
        {ENOTDIR, CFileException::badPath},
        {EACCES, CFileException::accessDenied},
        {ENOSPC, CFileException::diskFull},
        {EDQUOT, CFileException::diskFull},
        {EIO, CFileException::hardIO},
        {EMFILE, CFileException::tooManyOpenFiles},
        {EINVAL, CFileException::genericException},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileException::ErrnoToCause(c.error), c.cause) << c.error;
}

TEST(ComError, CarriesCodeAndDescription) {
    try {
        throw ComError(E_FAIL, "Failed to create an HTTP connection to the instrument.");
    } catch (const std::exception& e) {
        // A cast to a reference throws std::bad_cast on a mismatch, so a wrong type fails the test
        // here.
        auto& error = dynamic_cast<const ComError&>(e);
        EXPECT_EQ(error.Error(), E_FAIL);
        EXPECT_STREQ(e.what(), "Failed to create an HTTP connection to the instrument.");
    }
    // Without a description, what() falls back to the code in hex while Description() stays empty.
    EXPECT_STREQ(ComError(E_POINTER).what(), "COM error 0x80004003");
    EXPECT_TRUE(ComError(E_POINTER).Description().empty());
    // S_FALSE is a success code and must come back as it is, not turned into S_OK.
    EXPECT_EQ(tolk::ThrowIfFailed(S_FALSE), S_FALSE);
    try {
        tolk::ThrowIfFailed(E_OUTOFMEMORY);
        ADD_FAILURE() << "nothing thrown";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
    }
}

TEST(HResult, CodesAndTheirParts) {
    static_assert(SUCCEEDED(S_OK) && SUCCEEDED(S_FALSE) && FAILED(E_FAIL) && FAILED(E_UNEXPECTED));
    EXPECT_EQ(static_cast<uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
    // Severity 1 sets bit 31 and facility 4 starts at bit 16: 0x80000000 + 0x00040000 + 0x205 =
    // 0x80040205.
    EXPECT_EQ(static_cast<uint32_t>(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200 + 5)),
              0x80040205u);
    EXPECT_EQ(HRESULT_CODE(DISP_E_OVERFLOW), 0x000Au);
    EXPECT_EQ(HRESULT_FACILITY(E_INVALIDARG), 7u);
}

}  // namespace
