/*
 * Checks how DualHandleException turns an MFC exception into an HRESULT and a COM error object on
 * the calling thread. Each test hands it an exception, compares the returned code, then reads the
 * error object back through TakeThreadError.
 */
#include "Platform/com/Bstr.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ComException.h"

namespace {

using ComExceptionTest = tolk::testing::TolkTest;

constexpr IID kSomeInterface = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

struct ThreadError {
    GUID iid{};
    std::string description;
    std::string source;
    std::string helpFile;
    DWORD helpContext = 0;
};

// Frees the BSTR after copying it, so the caller can reuse the same variable for the next getter.
std::string Take(BSTR text) {
    std::string result = tolk::BstrToUtf8(text);
    SysFreeString(text);
    return result;
}

// GetErrorInfo also clears the thread's error object, so this can be called once for each handled
// exception.
ThreadError TakeThreadError() {
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
    ThreadError error;
    // Without an error object the failure is already recorded, and the empty defaults avoid a null
    // dereference.
    if (!info) return error;
    BSTR text = nullptr;
    info->GetGUID(&error.iid);
    info->GetDescription(&text);
    error.description = Take(text);
    info->GetSource(&text);
    error.source = Take(text);
    info->GetHelpFile(&text);
    error.helpFile = Take(text);
    info->GetHelpContext(&error.helpContext);
    return error;
}

TEST_F(ComExceptionTest, DispatchExceptionGivesItsCodeAndTexts) {
    COleDispatchException dispatch("Pump not ready", 0, 5);
    dispatch.m_strSource = "Zolan";
    // The exception's code 5 is added to 0x80040200, giving 0x80040205.
    EXPECT_EQ(DualHandleException(kSomeInterface, &dispatch), static_cast<HRESULT>(0x80040205));
    ThreadError error = TakeThreadError();
    EXPECT_EQ(error.iid, kSomeInterface);
    EXPECT_EQ(error.description, "Pump not ready");
    EXPECT_EQ(error.source, "Zolan");
    EXPECT_EQ(error.helpFile, "");
}

TEST_F(ComExceptionTest, MissingSourceAndHelpFileComeFromTheProgram) {
    COleDispatchException dispatch("Bad value", 42, 1);
    DualHandleException(kSomeInterface, &dispatch);
    ThreadError error = TakeThreadError();
    EXPECT_EQ(error.source, "TolkCommonTests");
    EXPECT_EQ(error.helpContext, 42u);
    // Only the end is compared, since the folder depends on where the test program lies.
    EXPECT_TRUE(error.helpFile.ends_with("/TolkCommonTests.chm")) << error.helpFile;
}

TEST_F(ComExceptionTest, MemoryAndOtherExceptions) {
    CMemoryException memory;
    EXPECT_EQ(DualHandleException(kSomeInterface, &memory), E_OUTOFMEMORY);
    ThreadError error = TakeThreadError();
    EXPECT_EQ(error.description, "Out of memory.");
    EXPECT_EQ(error.source, "TolkCommonTests");
    CInvalidArgException other;
    EXPECT_EQ(DualHandleException(kSomeInterface, &other), E_UNEXPECTED);
    EXPECT_EQ(TakeThreadError().description, "Internal application error.");
}

}  // namespace
