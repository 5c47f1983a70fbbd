// The error text buffer, the log of error texts and the heap and task-memory
// copy helpers.
#include <algorithm>
#include <string>
#include <vector>

#include "Pexin/ComMemory.h"
#include "Pexin/ErrorTextBuffer.h"
#include "Pexin/tests/PexinFixture.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/LogData.h"

namespace pexinserver::testing {
namespace {

class ErrorTextBufferTest : public tolk::testing::TolkTest {};

// The texts MakeComObject hands out, freed again.
std::vector<std::string> HandOut(ErrorTextBuffer& buffer, int reset) {
    char** array = nullptr;
    // Starts at -1, so a call that writes no count cannot pass for an empty result.
    int count = -1;
    buffer.MakeComObject(reset, &array, &count);
    // Holds for an empty buffer too, because CoTaskMemAlloc returns a valid block for zero bytes.
    EXPECT_NE(array, nullptr);
    return TakeTaskStrings(array, count);
}

TEST_F(ErrorTextBufferTest, FullBufferDropsAndLongTextsAreCut) {
    ErrorTextBuffer buffer;
    EXPECT_EQ(buffer.Capacity(), 50);
    EXPECT_EQ(buffer.IsErrorAvailable(), 0);
    // One text more than fits: the 51st is dropped and the older ones stay, so the last entry is
    // still "Text 50".
    for (int i = 1; i <= 51; ++i) buffer.AddErrorPrintf("Text %d", i);
    EXPECT_EQ(buffer.Count(), 50);
    EXPECT_EQ(buffer.IsErrorAvailable(), 1);
    EXPECT_STREQ(buffer.Text(49), "Text 50");

    ErrorTextBuffer small(2);
    small.AddErrorPrintf("%s", std::string(150, 'x').c_str());
    small.AddError(std::string(300, 'y'));
    // Both ways of adding cut at 99 characters, whether the text had 150 or 300.
    EXPECT_EQ(std::string(small.Text(0)), std::string(99, 'x'));
    EXPECT_EQ(std::string(small.Text(1)), std::string(99, 'y'));
}

TEST_F(ErrorTextBufferTest, HandedOutWithOrWithoutReset) {
    ErrorTextBuffer buffer;
    // An empty buffer hands out no text in an allocation of zero bytes.
    EXPECT_TRUE(HandOut(buffer, 0).empty());
    buffer.AddError("First");
    buffer.AddErrorPrintf("Second %d", 2);
    const std::vector<std::string> texts = {"First", "Second 2"};
    // Without a reset the texts stay and can be handed out again. The call with 1 still returns
    // them and only then empties the buffer.
    EXPECT_EQ(HandOut(buffer, 0), texts);
    EXPECT_EQ(HandOut(buffer, 0), texts);
    EXPECT_EQ(HandOut(buffer, 1), texts);
    EXPECT_TRUE(HandOut(buffer, 0).empty());
    EXPECT_EQ(buffer.IsErrorAvailable(), 0);
    buffer.AddError("Third");
    buffer.Reset();
    EXPECT_TRUE(HandOut(buffer, 0).empty());
}

TEST_F(ErrorTextBufferTest, LogLinesNeverHoldNotResponding) {
    ErrorTextBuffer::AddErrorToLog("Pump high pressure shutdown");
    // This text is left out as a whole line, so three calls leave two lines in the log.
    ErrorTextBuffer::AddErrorToLog("Module Not Responding");
    ErrorTextBuffer::AddErrorToLog("Communications error.");
    std::string folder;
    const std::string text = ReadFile(LogData::GetLogPath(folder) + "/PumpLusk.txt");
    EXPECT_EQ(text.find("Not Responding"), std::string::npos);
    // "<date> <time>\t<text>\n" per line.
    const size_t first = text.find("\tPump high pressure shutdown\n");
    ASSERT_NE(first, std::string::npos) << text;
    // The first tab must follow a time stamp of 19 characters that starts the file.
    EXPECT_EQ(first, std::string("2026-01-01 00:00:00").size());
    EXPECT_NE(text.find("\tCommunications error.\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(ErrorTextBufferTest, CopyHelpers) {
    char* heap = nullptr;
    CopyAllocatedString(&heap, "first");
    CopyAllocatedString(&heap, "second");  // frees the first
    EXPECT_STREQ(heap, "second");
    CopyAllocatedString(&heap, nullptr);
    EXPECT_EQ(heap, nullptr);

    const int values[] = {1, 2, 3};
    void* buffer = nullptr;
    CopyAllocatedBuffer(&buffer, values, 3, sizeof(int));
    CopyAllocatedBuffer(&buffer, values + 1, 2, sizeof(int));
    ASSERT_NE(buffer, nullptr);
    // The second copy began at values + 1 and holds 2 and 3, so index 1 gives 3.
    EXPECT_EQ(static_cast<int*>(buffer)[1], 3);
    CopyAllocatedBuffer(&buffer, values, -1, sizeof(int));  // no bytes, still a block
    EXPECT_NE(buffer, nullptr);
    // A null source gives a null pointer even with a count of 3, while the count of -1 with a real
    // source gave a block.
    CopyAllocatedBuffer(&buffer, nullptr, 3, sizeof(int));
    EXPECT_EQ(buffer, nullptr);

    char* text = nullptr;
    MakeComString(&text, "task");
    EXPECT_STREQ(text, "task");
    CoTaskMemFree(text);
    // The variable still holds the address just freed, so MakeComString must overwrite it without
    // freeing it, unlike CopyAllocatedString, which frees the earlier copy.
    MakeComString(&text, nullptr);
    EXPECT_EQ(text, nullptr);
    void* array = nullptr;
    MakeComArray(&array, values, 3, sizeof(int));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(static_cast<int*>(array)[2], 3);
    CoTaskMemFree(array);
    // Here too the old address is already freed and must only be replaced, this time by null.
    MakeComArray(&array, nullptr, 3, sizeof(int));
    EXPECT_EQ(array, nullptr);
}

}  // namespace
}  // namespace pexinserver::testing
