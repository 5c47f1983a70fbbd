// Numbers read from the texts of documents.
#include <optional>

#include <gtest/gtest.h>

#include "TolkCommon/xml/XmlNumbers.h"

namespace {

// A sign, outer spaces and a point with digits on just one side are accepted. Exponents, a decimal
// comma, inner spaces and trailing letters are refused, as is a text without digits.
TEST(WholeDecimalTextTest, OnlyAWholeDecimalNumberCounts) {
    struct Case {
        const char* text;
        bool number;
        float value;
    };
    const Case cases[] = {{"2.5", true, 2.5f}, {" 1.75 ", true, 1.75f}, {"-.5", true, -0.5f},
                          {"+3", true, 3.0f},  {"4.", true, 4.0f},      {"", false, 0},
                          {"  ", false, 0},    {"On", false, 0},        {"2.5x", false, 0},
                          {"2,5", false, 0},   {"1e3", false, 0},       {"1.2.3", false, 0},
                          {"-", false, 0},     {".", false, 0},         {"2 5", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<float> value = WholeDecimalText(c.text);
        EXPECT_EQ(value.has_value(), c.number);
        // EXPECT_EQ does not stop the test, and reading an empty optional is undefined, so the
        // value is compared only if there is one.
        if (value) {
            EXPECT_FLOAT_EQ(*value, c.value);
        }
    }
}

}  // namespace
