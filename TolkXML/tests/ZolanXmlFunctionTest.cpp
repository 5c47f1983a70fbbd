/*
 * Checks how a pump request is read: the texts are loaded through Initialize, and the Pump
 * variable is then asked for its text and for whether it was parsed. The Pump element counts only
 * below Vordel1. A text that is cut off or has another root element is refused. The model ID is
 * set before each test, ahead of any request.
 */
#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkXML/ZolanXmlFunction.h"

namespace {

const char* const kOff =
    "<ZolanFunction version=\"1\"><Vordel1><Pump>Off</Pump></Vordel1></ZolanFunction>";

// The pump-system server has set the model before it loads a request.
class ZolanXmlFunctionTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        SetInstrumentModelID("Zolan");
    }
    static bool Load(ZolanXmlFunction& request, const std::string& text) {
        // wide owns the string and has to live until Initialize returns, since only its pointer is
        // passed.
        CComBSTR wide(text);
        return request.Initialize(static_cast<BSTR>(wide));
    }
    static std::string Pump(ZolanXmlFunction& request) {
        return static_cast<const char*>(request.Pump);
    }
};

TEST_F(ZolanXmlFunctionTest, ReadsTheTwoRequestsOfTheServer) {
    ZolanXmlFunction request;
    for (const char* state : {"On", "Off"}) {
        std::string text = std::string("<ZolanFunction version=\"1\"><Vordel1><Pump>") + state +
                           "</Pump></Vordel1></ZolanFunction>";
        // One request object takes both texts, so the second load must replace On by Off.
        ASSERT_TRUE(Load(request, text)) << state;
        EXPECT_EQ(Pump(request), state);
        EXPECT_TRUE(request.Pump.WasParsed()) << state;
    }
}

TEST_F(ZolanXmlFunctionTest, PumpBelowAnotherModuleIsNotFound) {
    const char* const requests[] = {
        "<ZolanFunction version=\"1\"><Vordel2><Pump>On</Pump></Vordel2></ZolanFunction>",
        "<ZolanFunction version=\"1\"><Pump>On</Pump></ZolanFunction>",
    };
    for (const char* text : requests) {
        ZolanXmlFunction request;
        // Loading Off first makes a value left over from an earlier request show up in the check
        // below.
        ASSERT_TRUE(Load(request, kOff));
        ASSERT_TRUE(Load(request, text)) << text;
        EXPECT_NE(Pump(request), "Off") << text << ": nothing of the request before";
        EXPECT_FALSE(request.Pump.WasParsed()) << text;
    }
}

TEST_F(ZolanXmlFunctionTest, TextThatDoesNotLoadIsRefused) {
    for (const char* text :
         {"<ZolanFunction version=\"1\"><Vordel1><Pump>On</Pump></Vordel1>",
          "<ZolanMethod version=\"1\"><Vordel1><Pump>On</Pump></Vordel1></ZolanMethod>"}) {
        ZolanXmlFunction request;
        EXPECT_FALSE(Load(request, text)) << text;
        EXPECT_FALSE(request.Pump.WasParsed()) << text;
    }
}

}  // namespace
