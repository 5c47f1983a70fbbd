// The pump model and Pexin module dialogs' rules without a window: the
// model and head-size tables, what a stored head size offers, and the
// values the Pexin dialog hands back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TolkEditMgr/config/PexinModuleForm.h"
#include "TolkEditMgr/config/PumpModelForm.h"

namespace {

using Texts = std::vector<std::string>;

const Texts kAllTamber{"Pallin Pump", "Pinnet Pump", "Tamber Pump", "Delvorn", "Sallet", "Sallevo"};

TEST(PumpModelForm, TheTamberTablesOfferModelsBySizeAndSizesByModel) {
    struct Case {
        int stored;
        Texts models;
    } bySize[] = {
        {50, {"Pallin Pump", "Pinnet Pump"}},
        {100, {"Tamber Pump"}},
        {225, {"Tamber Pump"}},
        {500, {"Delvorn", "Sallet"}},
        {1000, {"Sallevo"}},
        {0, kAllTamber},
        {400, kAllTamber},
    };
    for (const Case& c : bySize) EXPECT_EQ(TamberModelsForHeadSize(c.stored), c.models) << c.stored;

    EXPECT_EQ(TamberHeadSizes("Tamber Pump"), (Texts{"100", "225"}));
    EXPECT_EQ(TamberHeadSizes("Pinnet Pump"), Texts{"50"});
    EXPECT_EQ(TamberHeadSizes("Sallet"), Texts{"500"});
    EXPECT_EQ(TamberHeadSizes("Sallevo"), Texts{"1000"});
    EXPECT_EQ(TamberHeadSizes("Other"), (Texts{"50", "100", "225", "400", "500", "1000"}));
}

TEST(PumpModelForm, ATamberPumpStartsFromItsStoredSize) {
    PumpModelForm form;
    form.Setup(1, 0, "Pallin");
    form.Initialise();
    EXPECT_EQ(form.Caption(), "Halvor Tamber Family Pump (2)");
    EXPECT_EQ(form.Models(), kAllTamber);
    EXPECT_EQ(form.ModelIndex(), 0);
    EXPECT_EQ(form.HeadSizes(), Texts{"50"});
    EXPECT_TRUE(form.HeadSizeEnabled());
    form.OnOK();
    EXPECT_EQ(form.HeadSize(), 50);
    EXPECT_EQ(form.ModelName(), "Pallin Pump");

    PumpModelForm tamber;
    tamber.Setup(0, 225, "Tamber");
    tamber.Initialise();
    EXPECT_EQ(tamber.Models(), Texts{"Tamber Pump"});
    EXPECT_EQ(tamber.HeadSizes(), (Texts{"100", "225"}));
    EXPECT_EQ(tamber.HeadSizeIndex(), 1);

    // Another model keeps the chosen size where it offers it, else its first.
    PumpModelForm any;
    any.Setup(2, 400, "Tamber");
    any.Initialise();
    any.OnModelChanged(2);  // Tamber Pump
    any.OnHeadSizeChanged(1);
    EXPECT_EQ(any.HeadSizes(), (Texts{"100", "225"}));
    any.OnModelChanged(5);  // Sallevo
    EXPECT_EQ(any.HeadSizes(), Texts{"1000"});
    EXPECT_EQ(any.HeadSizeIndex(), 0);
    any.OnOK();
    EXPECT_EQ(any.HeadSize(), 1000);
    EXPECT_EQ(any.ModelName(), "Sallevo");
}

TEST(PumpModelForm, AFennickPumpsSizeFollowsItsModel) {
    const Texts models{"FennickLite Binary HPLC Pump", "Fennick Binary HPLC Pump",
                       "FennickPlus Binary HPLC Pump"};
    struct Case {
        int stored;
        int index;
    } cases[] = {{50, 0}, {100, 1}, {225, 2}, {0, 1}, {400, 1}};
    for (const Case& c : cases) {
        PumpModelForm form;
        form.Setup(0, c.stored, "Fennick");
        form.Initialise();
        EXPECT_EQ(form.Caption(), "Halvor Fennick Binary HPLC Pump (1)");
        EXPECT_EQ(form.Models(), models);
        EXPECT_EQ(form.HeadSizes(), (Texts{"50", "100", "225"}));
        EXPECT_FALSE(form.HeadSizeEnabled());
        EXPECT_EQ(form.ModelIndex(), c.index) << c.stored;
        EXPECT_EQ(form.HeadSizeIndex(), c.index) << c.stored;
    }
    PumpModelForm form;
    form.Setup(0, 100, "Fennick");
    form.Initialise();
    form.OnModelChanged(2);
    form.OnOK();
    EXPECT_EQ(form.HeadSize(), 225);
    EXPECT_EQ(form.ModelName(), "FennickPlus Binary HPLC Pump");
}

TEST(PexinModuleForm, StoredValuesSelectTheirEntriesAndOthersSelectNothing) {
    PexinModuleForm form;
    form.Setup({true, true, false}, {100, 500, 225}, {"None", "%B", "%A"});
    form.Initialise();
    EXPECT_EQ(form.HeadSizeIndex(0), 1);
    EXPECT_EQ(form.HeadSizeIndex(1), -1);
    EXPECT_EQ(form.HeadSizeIndex(2), 2);
    EXPECT_EQ(form.ContributionIndex(1), 2);
    EXPECT_FALSE(form.Enabled(2));
    // OK without a change: 500 has no entry and comes back as 100; the
    // disabled pump keeps its values.
    EXPECT_EQ(form.GetHeadSize(0), 100);
    EXPECT_EQ(form.GetHeadSize(1), 100);
    EXPECT_EQ(form.GetHeadSize(2), 225);
    EXPECT_EQ(form.Contribution(2), "%A");

    // Sizes that look like indexes are sizes all the same; pumps outside
    // A to C answer 100.
    PexinModuleForm small;
    small.Setup({true, true, true}, {0, 1, 2}, {"", "%a", "other"});
    small.Initialise();
    for (int pump : {-1, 0, 1, 2, 3}) EXPECT_EQ(small.GetHeadSize(pump), 100) << pump;
    // An empty text shows the first entry, a prefix in any case its entry,
    // an unknown text none.
    EXPECT_EQ(small.Contribution(0), "None");
    EXPECT_EQ(small.Contribution(1), "%A");
    EXPECT_EQ(small.Contribution(2), "");

    small.SetHeadSizeIndex(0, 0);
    small.SetContribution(0, "%B");
    EXPECT_EQ(small.GetHeadSize(0), 50);
    EXPECT_EQ(small.Contribution(0), "%B");
}

}  // namespace
