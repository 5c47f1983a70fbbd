// The reply fields read as scanf reads them, from a 1-based position, and
// never past the reply.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TolkRemote/gpib/ReplyFields.h"

namespace {

using namespace std::string_literals;

// Positions count from 1, so 6 in "PU,R,125" is the digit 1. The integer stops at the first
// character that cannot belong to it: "-1.5" gives -1 and "1e400" gives 1. An integer too large
// for int is clamped to 2147483647, while a float out of range gives no value. Position 0 gives no
// value either.
TEST(ReplyFields, NumbersFromTheirPosition) {
    struct Case {
        std::string reply;
        int position;
        std::optional<int> integer;
        std::optional<float> real;
    } cases[] = {
        {"PU,R,125", 6, 125, 125.0f},
        {"PU,R, -7xyz", 6, -7, -7.0f},
        {"TM,R,-1.5", 6, -1, -1.5f},
        {"CL,0.02", 4, 0, 0.02f},
        {"PU,R,", 6, std::nullopt, std::nullopt},  // shorter than the position
        {"PU,R,x", 6, std::nullopt, std::nullopt},
        {"PU,R,99999999999", 6, 2147483647, 1e11f},
        {"PU,R,nan", 6, std::nullopt, std::nullopt},
        {"PU,R,1e400", 6, 1, std::nullopt},
        {"PU,R,\0"
         "12"s,
         6, std::nullopt, std::nullopt},  // the NUL ends the reply
        {"", 1, std::nullopt, std::nullopt},
        {"12", 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii_reply::Int(c.reply, c.position), c.integer) << c.reply;
        EXPECT_EQ(ascii_reply::Float(c.reply, c.position), c.real) << c.reply;
    }
}

TEST(ReplyFields, HexWordAndFlags) {
    // Position 11 is the second group: five characters of prefix, four digits and a comma come
    // before it.
    EXPECT_EQ(ascii_reply::Hex4("ST,G,0000,0008", 11), 8u);
    EXPECT_EQ(ascii_reply::Hex4("ST,G,0000,00ff12", 11), 0xFFu);  // four digits at most
    EXPECT_EQ(ascii_reply::Hex4("ST,G,0000,G", 11), std::nullopt);
    EXPECT_EQ(ascii_reply::Hex4("ST,G", 11), std::nullopt);

    // A word ends at white space, not at a comma, so the name and version come back together. The
    // last argument caps its length.
    EXPECT_EQ(ascii_reply::Word("ID,PMPTamber,3.21 extra", 4, 127), "PMPTamber,3.21");
    EXPECT_EQ(ascii_reply::Word("ID,ABCDEF", 4, 3), "ABC");
    EXPECT_EQ(ascii_reply::Word("ID,", 4, 127), std::nullopt);
    char field[4] = "old";
    // A 4-byte field takes three characters and the NUL, so "TMPKELDON" is cut to "TMP".
    ascii_reply::WordInto("ID,TMPKELDON", 4, field, sizeof field);
    EXPECT_STREQ(field, "TMP");
    // With no word at the position the field keeps its old content; callers cannot tell this from
    // a fresh read.
    ascii_reply::WordInto("ID", 4, field, sizeof field);
    EXPECT_STREQ(field, "TMP");

    auto sparge = ascii_reply::IntAndFourFlags("SP,R,3,Y,N,N,Y", 6);
    ASSERT_TRUE(sparge);
    EXPECT_EQ(sparge->value, 3);
    // The flags are compared by their length of 4, without relying on a NUL after them.
    EXPECT_EQ(std::string(sparge->flags, 4), "YNNY");
    // A missing fourth flag or a separator other than a comma refuses the whole field, even though
    // the number itself is readable.
    EXPECT_FALSE(ascii_reply::IntAndFourFlags("SP,R,3,Y,N,N", 6));
    EXPECT_FALSE(ascii_reply::IntAndFourFlags("SP,R,3;Y,N,N,Y", 6));
}

}  // namespace
