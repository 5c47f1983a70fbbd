// What the bus scan reads from the replies to "ID" and "PU,R,10".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TolkRemote/BusIdentity.h"

namespace {

// Cases that are not identified give only the first two members. The rest are then zero, with null
// name and version pointers that must not be read.
struct IdCase {
    std::string reply;
    IdReading reading;
    const char* name;  // when identified
    const char* version;
    BusModelId model;
};

// Runs each reply through ReadIdReply and checks the reading and the header it fills. The version
// is kept only for the Varrow replies, where it decides the model: 5 and 12.7 are accepted, 4.9 is
// not rounded up, and a number too long for 64 bits still counts as at least 5. Other modules show
// "?" even when the reply carries a version.
TEST(BusIdentityTest, IdRepliesByTheModelTable) {
    const std::string longName(100, 'Z');
    // Replies with an embedded zero byte need an explicit length, or the string would end at that
    // byte: "ID,Pexin", the zero and "junk" make 13.
    const std::vector<IdCase> cases = {
        {"ID,Pexin", IdReading::Identified, "Pexin", "?", BusModelPexin},
        {"ID,PMPTamber,3.21", IdReading::Identified, "Tamber Pump", "?", BusModelTamber},
        {"ID,DETSethra,2", IdReading::Identified, "Sethra Photodiode Array Detector", "?",
         BusModelSethra},
        {"ID,DETQuillon,1", IdReading::Identified, "Quillon Dual Wavelength Absorbance Detector",
         "?", BusModelQuillon},
        {"ID,Fennick", IdReading::Identified, "Fennick Binary HPLC Pump", "?", BusModelFennick},
        {"ID,TMPKELDON,1.40", IdReading::Identified, "Corrin Column Heater", "?", BusModelCorrin},
        // A Varrow detector from version 5 on is the Quillon detector.
        {"ID,DETVarrow,5", IdReading::Identified, "Quillon Dual Wavelength Absorbance Detector",
         "5", BusModelQuillon},
        {"ID,DETVarrow,12.7,x", IdReading::Identified,
         "Quillon Dual Wavelength Absorbance Detector", "12.7", BusModelQuillon},
        {"ID,DETVarrow,99999999999999999999", IdReading::Identified,
         "Quillon Dual Wavelength Absorbance Detector", "99999999999999999999", BusModelQuillon},
        {"ID,DETVarrow,4", IdReading::NotIdentified},
        {"ID,DETVarrow,4.9", IdReading::NotIdentified},
        {"ID,DETVarrow,-7", IdReading::NotIdentified},
        {"ID,DETVarrow", IdReading::NotIdentified},
        {"ID,DETVarrow,v5", IdReading::NotIdentified},
        // A name the table lacks stays as reported, cut to its field.
        {"ID,Zephyr Pump,2.0", IdReading::Identified, "Zephyr Pump", "?", BusModelUnknown},
        {"ID,pmptamber", IdReading::Identified, "pmptamber", "?", BusModelUnknown},
        {"ID," + longName, IdReading::Identified, "", "?", BusModelUnknown},
        {"ID,", IdReading::Identified, "Unknown Module", "?", BusModelUnknown},
        {std::string("ID,Pexin\0junk", 13), IdReading::Identified, "Pexin", "?", BusModelPexin},
        // "ID" followed by anything but a comma.
        {"ID", IdReading::NotIdentified},
        {"IDX,Pexin", IdReading::NotIdentified},
        {"ID ,Pexin", IdReading::NotIdentified},
        {std::string("ID\0,Pexin", 9), IdReading::NotIdentified},
        // Not an answer to "ID": the Pexin module may be there.
        {"", IdReading::NotAnIdReply},
        {"I", IdReading::NotAnIdReply},
        {"id,Pexin", IdReading::NotAnIdReply},
        {std::string("\0ID,Pexin", 9), IdReading::NotAnIdReply},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.reply);
        FlashHeader identity;
        // A marker value that shows whether ReadIdReply wrote the model.
        identity.modelId = 99;
        // A wrong reading ends the test, because the checks below depend on it.
        ASSERT_EQ(ReadIdReply(c.reply, identity), c.reading);
        // Replies that identify nothing must leave the header untouched. Skipping the rest also
        // keeps the null name from being dereferenced.
        if (c.reading != IdReading::Identified) {
            EXPECT_STREQ(identity.name, "");
            EXPECT_EQ(identity.modelId, 99u);
            continue;
        }
        // An empty expected name marks the long-name case: of the 100 letters, the first 83 must
        // remain.
        EXPECT_STREQ(identity.name, c.name[0] ? c.name : longName.substr(0, 83).c_str());
        EXPECT_STREQ(identity.version, c.version);
        EXPECT_STREQ(identity.serialNumber, "?");
        EXPECT_EQ(identity.modelId, c.model);
    }
}

// FindBusModel searches by the name a module reports or by model id. Both forms return null when
// no row matches, and BusModelUnknown has no row, so callers must check before using the result.
TEST(BusIdentityTest, ModelTableLookups) {
    // Fatal on null, since the next line dereferences the result.
    ASSERT_NE(FindBusModel("PMPTamber"), nullptr);
    EXPECT_EQ(FindBusModel("PMPTamber")->id, BusModelTamber);
    EXPECT_EQ(FindBusModel("Tamber Pump"), nullptr);  // a display name is not looked up
    EXPECT_EQ(FindBusModel(""), nullptr);
    ASSERT_NE(FindBusModel(BusModelFennick), nullptr);
    EXPECT_STREQ(FindBusModel(BusModelFennick)->displayName, "Fennick Binary HPLC Pump");
    EXPECT_STREQ(FindBusModel(BusModelPexin)->identificationName, "Pexin");
    EXPECT_EQ(FindBusModel(BusModelUnknown), nullptr);
}

// The number counts only after the full head "PU,R,", so "PU,R10" gives 0. Reading stops at the
// first character that is not part of an integer: "225.0" gives 225 and "50abc" gives 50. No
// digits give 0, a minus sign is honoured, and 99999999999 is held at the largest 32-bit int.
TEST(BusIdentityTest, HeadSizeFollowsTheQueryHead) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"PU,R,100", 100},
        {"PU,R,1000", 1000},
        {"PU,R,225.0", 225},
        {"PU,R,50abc", 50},
        {"PU,R,", 0},
        {"PU,R,x", 0},
        {"PU,R10", 0},
        {"ID,PMPTamber", 0},
        {"", 0},
        {"PU,R,-3", -3},
        {"PU,R,99999999999", 2147483647},
    };
    // The reply is printed with a failure, and the remaining cases still run.
    for (const auto& [reply, size] : cases) EXPECT_EQ(ReadHeadSize(reply), size) << reply;
}

}  // namespace
