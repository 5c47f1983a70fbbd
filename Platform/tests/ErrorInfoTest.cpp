/*
 * Checks the per-thread error record with which a failing COM method explains itself to its
 * caller. RaiseError fills a record through its writing interface, then stores it for the current
 * thread through its reading interface. GetErrorInfo hands that record over and leaves the slot
 * empty, so each test raises before it reads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ErrorInfo.h"

namespace {

// Serves only as a recognisable value that has to come back unchanged from GetGUID.
constexpr IID kFailingInterface = {
    0x0D5A11C3, 0x21B7, 0x4C1E, {0x9E, 0x02, 0x3A, 0x44, 0x5B, 0x66, 0x77, 0x88}};

// Sets this thread's error information as a failing method does.
void RaiseError(const char16_t* description) {
    CComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetGUID(kFailingInterface);
    create->SetDescription(description);
    create->SetSource(u"Tolkware");
    create->SetHelpContext(7);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(create.QueryInterface(&info), S_OK);
    // The slot keeps its own reference, as both local pointers let go when this function returns
    // and the record is read afterwards.
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
}

TEST(ErrorInfo, CallerReadsWhatTheFailingMethodSetOnce) {
    RaiseError(u"Pump not ready");
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_TRUE(info);
    GUID iid;
    CComBSTR description, source, helpFile;
    DWORD helpContext = 0;
    EXPECT_EQ(info->GetGUID(&iid), S_OK);
    EXPECT_EQ(info->GetDescription(&description), S_OK);
    EXPECT_EQ(info->GetSource(&source), S_OK);
    EXPECT_EQ(info->GetHelpFile(&helpFile), S_OK);
    EXPECT_EQ(info->GetHelpContext(&helpContext), S_OK);
    EXPECT_EQ(iid, kFailingInterface);
    EXPECT_EQ(description, "Pump not ready");
    EXPECT_EQ(source, "Tolkware");
    EXPECT_EQ(helpFile.m_str, nullptr) << "never set";
    EXPECT_EQ(helpContext, 7u);
    EXPECT_EQ(info->GetDescription(nullptr), E_POINTER);

    CComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE) << "reading hands it over";
    EXPECT_FALSE(again);
}

TEST(ErrorInfo, EachThreadKeepsItsOwn) {
    RaiseError(u"main");
    std::thread other([] {
        CComPtr<IErrorInfo> none;
        // The main thread has already raised an error, yet this thread starts with none.
        EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
        RaiseError(u"worker");  // released when the thread ends
    });
    other.join();
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description;
    info->GetDescription(&description);
    // The worker's error did not replace this one, though it was set later.
    EXPECT_EQ(description, "main");
}

TEST(ErrorInfo, SettingNullOrANewErrorReplacesTheOld) {
    RaiseError(u"first");
    RaiseError(u"second");
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description;
    info->GetDescription(&description);
    EXPECT_EQ(description, "second");

    RaiseError(u"cleared");
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    // Drops the record read earlier, so that the pointer is empty when its address is passed
    // again.
    info.Release();
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    // The first argument is reserved, and a value other than 0 is refused.
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
}

}  // namespace
