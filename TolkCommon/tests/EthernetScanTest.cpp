/*
 * Runs EthernetScan against a scripted scan service in the same process and checks how the XML it
 * answers becomes a list of instruments. A test registers its answers with InstallScanService,
 * creates a scan and reads the list through Count and GetByIndex, which scan by themselves while
 * the service has not been reached. IsInitialized tells that the service was reached, not that it
 * gave a usable answer. Instruments add up over the scans of one object, so tests that need a
 * clean list create a new one.
 */
#include "TolkCommon/network/EthernetScan.h"

#include <memory>
#include <thread>

#include "FakeScanService.h"
#include "LogFixture.h"

namespace {

using scan_testing::InstallScanService;
using scan_testing::ScanScript;

// The second entry has another element name, another field order and no SerialNumber, and the
// first has an unknown Extra field. Neither the element name nor the order may matter to the
// reader.
const char kTwoInstruments[] =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
    "<HalvorInstruments>"
    "<Instrument kind=\"pump\"><Name>Pump A</Name><ShortName>Drevin</ShortName><ID>7</ID>"
    "<Address>192.168.1.20</Address><SerialNumber>SN-1</SerialNumber><Version>2.1</Version>"
    "<Extra>x</Extra></Instrument>"
    "<Other><Version>1.0</Version><Name>Organizer</Name><ShortName>Rivok</ShortName><ID>9</ID>"
    "<Address>192.168.1.21</Address></Other>"
    "</HalvorInstruments>";

class EthernetScanTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        LogSettings(4);
    }

    // The bars keep an empty field visible, and a null instrument becomes a text that fails the
    // comparison instead of being dereferenced.
    static std::string Fields(const EthernetInstrument* i) {
        if (!i) return "(none)";
        return i->m_strName + "|" + i->m_strShortName + "|" + i->m_strID + "|" + i->m_strAddress +
               "|" + i->m_strSerialNumber + "|" + i->m_strVersion;
    }
};

TEST_F(EthernetScanTest, ReadsEachInstrumentAndLeavesMissingFieldsEmpty) {
    InstallScanService({kTwoInstruments});
    EthernetScan scan;
    // Construction alone does not reach the service: until the first scan the flag is false and
    // the answer converts to a null BSTR.
    EXPECT_FALSE(scan.IsInitialized());
    EXPECT_EQ(static_cast<BSTR>(scan), nullptr);
    ASSERT_TRUE(scan.Scan());
    EXPECT_TRUE(scan.IsInitialized());
    ASSERT_EQ(scan.Count(), 2);
    EXPECT_EQ(Fields(scan.GetByIndex(0)), "Pump A|Drevin|7|192.168.1.20|SN-1|2.1");
    // Version stands first in this entry but comes out last, because fields are found by element
    // name; the missing serial number leaves two bars side by side.
    EXPECT_EQ(Fields(scan.GetByIndex(1)), "Organizer|Rivok|9|192.168.1.21||1.0");
    EXPECT_EQ(scan.GetID(1), "9");
    EXPECT_EQ(static_cast<const std::string&>(scan), kTwoInstruments);
    EXPECT_EQ(tolk::BstrToUtf8(scan), kTwoInstruments);
}

TEST_F(EthernetScanTest, IndexesOutsideTheListGiveNothing) {
    InstallScanService({kTwoInstruments});
    EthernetScan scan;
    // With two instruments the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, 2, 1000}) {
        EXPECT_EQ(scan.GetByIndex(index), nullptr) << index;
        EXPECT_EQ(scan.GetID(index), "") << index;
    }
}

TEST_F(EthernetScanTest, FilterKeepsTheShortNameWithItsCase) {
    const char* answer =
        "<HalvorInstruments>"
        "<I><ShortName>Drevin</ShortName></I><I><ShortName>Rivok</ShortName></I>"
        "<!-- found by broadcast --><I><ShortName>Tamber</ShortName></I>"
        "</HalvorInstruments>";
    InstallScanService({answer});
    struct Case {
        const char* filter;
        // Four is three elements plus the XML comment. A filter must equal the whole short name,
        // so neither "rivok" nor "Riv" matches "Rivok", while null and empty both mean no filter.
        int count;
    } cases[] = {{nullptr, 4}, {"", 4}, {"Rivok", 1}, {"rivok", 0}, {"Riv", 0}};
    for (const Case& c : cases) {
        EthernetScan scan(c.filter);
        EXPECT_EQ(scan.Count(), c.count) << (c.filter ? c.filter : "(null)");
    }
    // Without a filter the comment counts as an instrument with no fields.
    EthernetScan scan;
    EXPECT_EQ(Fields(scan.GetByIndex(2)), "|||||");
    EXPECT_EQ(scan.GetByIndex(3)->m_strShortName, "Tamber");
}

TEST_F(EthernetScanTest, ListScansOnceAndASecondScanAppendsFromAnotherThread) {
    std::shared_ptr<ScanScript> script = InstallScanService({kTwoInstruments});
    EthernetScan scan;
    EXPECT_EQ(scan.Count(), 2);
    EXPECT_EQ(scan.Count(), 2);
    EXPECT_NE(scan.GetByIndex(0), nullptr);
    EXPECT_EQ(script->scans, 1) << "once the service is reached, listing does not scan";

    bool scanned = false;
    // The join comes before the reads of the flag and the counter, so neither needs
    // synchronisation.
    std::thread([&] { scanned = scan.Scan(); }).join();
    EXPECT_TRUE(scanned);
    EXPECT_EQ(script->scans, 2);
    ASSERT_EQ(scan.Count(), 4);
    // The second scan appends the same two instruments at 2 and 3, so index 2 is Pump A with ID 7
    // again.
    EXPECT_EQ(scan.GetID(2), "7");
}

TEST_F(EthernetScanTest, WithoutTheServiceNothingIsFoundAndEachListingTriesAgain) {
    EthernetScan scan;
    EXPECT_FALSE(scan.Scan());
    EXPECT_EQ(scan.Count(), 0);
    EXPECT_FALSE(scan.IsInitialized());
    EXPECT_EQ(static_cast<const std::string&>(scan), "");

    InstallScanService({kTwoInstruments});
    // This is the same object that failed above, so a failed attempt must not be remembered as
    // final.
    EXPECT_EQ(scan.Count(), 2) << "the service installed since is reached by the next listing";
    EXPECT_TRUE(scan.IsInitialized());
}

TEST_F(EthernetScanTest, ServiceWithoutAnAnswerGivesFalse) {
    InstallScanService({nullptr});
    EthernetScan scan;
    EXPECT_FALSE(scan.Scan());
    // The service was reached and returned a null text: Scan reports the missing answer, the flag
    // the successful contact.
    EXPECT_TRUE(scan.IsInitialized());
    EXPECT_EQ(scan.Count(), 0);
}

// An answer that is not XML, or lacks its root, must neither throw nor
// add instruments; it is logged.
TEST_F(EthernetScanTest, UnreadableAnswerAddsNothingAndIsLogged) {
    for (const char* answer : {"<HalvorInstruments><I>", "not xml at all",
                               "<Instruments><I><ID>1</ID></I></Instruments>", ""}) {
        InstallScanService({answer});
        EthernetScan scan;
        // Scan is true as soon as a text arrives, even one that cannot be parsed; only the count
        // shows that nothing was read.
        EXPECT_TRUE(scan.Scan()) << answer;
        EXPECT_EQ(scan.Count(), 0) << answer;
    }
    // All the answers write to one log, so this proves that each message appeared at least once,
    // not which answer caused it.
    std::string log = LogText("log.txt");
    EXPECT_NE(log.find("Scan answer is not XML"), std::string::npos) << log;
    EXPECT_NE(log.find("Scan answer has no HalvorInstruments element"), std::string::npos) << log;
}

}  // namespace
