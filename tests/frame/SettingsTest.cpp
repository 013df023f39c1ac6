// The settings blocks: defaults, round trips through a configuration file, wrong-typed values, and
// the rule that setters write only on change.
#include "views/CApplicationSettings.h"
#include "frame/CConfigSettingsStore.h"
#include "frame/CMainFrameSettings.h"
#include "frame/COptionsSettings.h"
#include "views/CSettingsStoreInterface.h"
#include "views/CTessorelSettings.h"
#include "toolbox/gl/CMeshDetailLevels.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/fileconf.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace
{

// A store in memory that counts writes.
class CMemoryStore : public CSettingsStoreInterface
{
public:
    // A name that is not stored gives the caller's default, which lets an empty store stand for a
    // first start of the program.
    int ReadInt(const std::string& name, int defaultValue) const override
    {
        auto found = ints.find(name);
        return found == ints.end() ? defaultValue : found->second;
    }
    std::string ReadString(const std::string& name, const std::string& defaultValue) const override
    {
        auto found = strings.find(name);
        return found == strings.end() ? defaultValue : found->second;
    }
    // Counts the call even if the value equals the stored one, so the counter shows whether the
    // settings tried to write and not whether anything changed.
    void WriteInt(const std::string& name, int value) override
    {
        ints[name] = value;
        ++writes;
    }
    void WriteString(const std::string& name, const std::string& value) override
    {
        strings[name] = value;
        ++writes;
    }

    // Open to the tests, which put values in directly without raising the counter and read them
    // with at(), which throws if a name was never written.
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    int writes = 0;
};

// A configuration file in a fresh temporary folder.
class ConfigFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name keeps the folders of different tests apart. Leftovers of an interrupted
        // run are removed first, since an old file would supply values where a test expects
        // defaults.
        m_folder = std::filesystem::temp_directory_path() /
                   ("tessorel-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "Tessorel.conf").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Each call makes a separate configuration object on the same path. A later one sees what an
    // earlier one has flushed to the file, not what that one still holds in memory, which is how
    // the tests imitate a restart.
    std::unique_ptr<wxFileConfig> OpenConfig() const
    {
        auto config = std::make_unique<wxFileConfig>("Tessorel", "Osvo", wxString::FromUTF8(m_path),
                                                     wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        // With expansion on, wxWidgets would replace $HOME in a stored text when reading it, and
        // the text would not come back as written.
        config->SetExpandEnvVars(false);
        return config;
    }

    std::filesystem::path m_folder;
    std::string m_path;
};

} // namespace

TEST(CTessorelSettingsTest, FreshStoreGivesEveryDefault)
{
    CMemoryStore empty;
    CTessorelSettings settings;
    // Both values are moved away from their defaults first, so the comparison shows that Load
    // resets members whose names are missing from the store.
    settings.units = 4;
    settings.missingValue = "x";
    settings.Load(empty);
    EXPECT_EQ(CTessorelSettings(), settings);
    const CRetroBounds expected = {CRetroBound{0, 180}, CRetroBound{-90, 90}, CRetroBound{0, 0},
                                   CRetroBound{121, 121}, CRetroBound{100, 100}};
    EXPECT_EQ(expected, settings.retroBounds);
    EXPECT_FALSE(settings.autoApplyRefine);
    EXPECT_FALSE(settings.redRotatingDiscs);
    EXPECT_FALSE(settings.useTpsSliding);
    EXPECT_TRUE(settings.allowDuplicates);
    EXPECT_TRUE(settings.useCalibratedCoordinates);
    EXPECT_EQ(1, settings.units);
    EXPECT_EQ("9999", settings.missingValue);
    EXPECT_EQ(15, settings.exportPrimitives);

    CMainFrameSettings frame;
    frame.Load(empty);
    EXPECT_EQ("26000", frame.pinchPort);
    // The port is held as text; this checks its conversion to a number.
    EXPECT_EQ(26000, frame.GetPortNumber());
    EXPECT_EQ(CGloveCalibration::DefaultBox(), frame.box);
}

TEST(CTessorelSettingsTest, SavesEveryValueUnderItsName)
{
    CMemoryStore store;
    CTessorelSettings settings;
    settings.autoApplyRefine = true;
    settings.Save(store);
    // The bounds are stored by letter: element 0 under I, element 1 under J, element 3 under A and
    // element 4 under B, with a Min and a Max name for each.
    EXPECT_EQ(180, store.ints.at("RetroMaxI"));
    EXPECT_EQ(-90, store.ints.at("RetroMinJ"));
    EXPECT_EQ(121, store.ints.at("RetroMinA"));
    EXPECT_EQ(100, store.ints.at("RetroMaxB"));
    EXPECT_EQ(1, store.ints.at("AutoApplyRefine"));
    EXPECT_EQ(0, store.ints.at("RedRotatingDiscs"));
    EXPECT_EQ(0, store.ints.at("UseTPSSliding"));
    EXPECT_EQ(1, store.ints.at("Units"));
    EXPECT_EQ("9999", store.strings.at("MissingValue"));
    EXPECT_EQ(1, store.ints.at("AllowDuplicates"));
    EXPECT_EQ(15, store.ints.at("ExportPrimitives"));
    EXPECT_EQ(1, store.ints.at("UseCalibratedCoordinates"));
    EXPECT_EQ(1, store.ints.at("CoarseWhileMoving"));
    // Five bounds with two ends make 10 values and the nine single settings bring it to 19. The
    // empty list of export folders adds none. Later tests count in steps of this number, so a new
    // setting changes them too.
    EXPECT_EQ(19, store.writes);
}

TEST_F(ConfigFileTest, ApplicationSettingsRoundTripThroughTheFile)
{
    // The single settings and one bound are all set to something other than their default, because
    // a value lost on the way would otherwise be replaced by an equal default and go unnoticed.
    CTessorelSettings written;
    written.retroBounds[1] = CRetroBound{-45, 45};
    written.autoApplyRefine = true;
    written.redRotatingDiscs = true;
    written.useTpsSliding = true;
    written.allowDuplicates = false;
    written.useCalibratedCoordinates = false;
    written.units = 3;
    // The dollar and percent signs would be damaged by variable expansion or by use as a format
    // string.
    written.missingValue = "NA $HOME %d";
    written.exportPrimitives = 5;
    written.coarseWhileMoving = false;
    {
        auto config = OpenConfig();
        CConfigSettingsStore store(*config, "Settings");
        written.Save(store);
        // Puts the values in the file before the second configuration object reads it.
        config->Flush();
    }
    auto config = OpenConfig();
    CConfigSettingsStore store(*config, "Settings");
    CTessorelSettings read;
    read.Load(store);
    EXPECT_EQ(written, read);
    EXPECT_TRUE(config->HasGroup("/Settings"));
}

TEST_F(ConfigFileTest, WrongTypedOrMissingValuesFallBackToTheirDefaults)
{
    {
        // Writes the entries past the settings classes, since those would not produce wrong types.
        // Reopening the file then makes the values arrive as text, as from a file edited by hand.
        auto config = OpenConfig();
        config->Write("/Settings/Units", "centimetres");
        config->Write("/Settings/RetroMaxJ", 45L);
        config->Write("/Settings/RetroMinI", "12abc");
        // Fits a 64-bit integer but not a 32-bit int, so it must not be cut down to some other
        // number.
        config->Write("/Settings/ExportPrimitives", "99999999999999");
        config->Write("/Settings/AllowDuplicates", 7L);
        config->Write("/Settings/MissingValue", "");
        config->Write("/Settings/PgXMin", "left");
        config->Write("/Settings/PgYMax", "-70.25");
        config->Flush();
    }
    auto config = OpenConfig();
    CConfigSettingsStore store(*config, "Settings");
    CTessorelSettings settings;
    settings.Load(store);
    EXPECT_EQ(1, settings.units) << "text in an integer value gives the default";
    EXPECT_EQ(45, settings.retroBounds[1].maximum) << "a stored bound is used";
    // The two ends fall back separately: the maximum of 45 comes from the file, the missing
    // minimum from the default.
    EXPECT_EQ(-90, settings.retroBounds[1].minimum);
    EXPECT_EQ(0, settings.retroBounds[0].minimum) << "trailing text makes the value unreadable";
    EXPECT_EQ(15, settings.exportPrimitives) << "an out-of-range integer gives the default";
    EXPECT_TRUE(settings.allowDuplicates) << "any nonzero integer is true";
    EXPECT_EQ("", settings.missingValue) << "an empty stored text is kept";

    CMainFrameSettings frame;
    frame.Load(store);
    // The unreadable "left" gives the default -7.5, while the valid text for the upper Y end is
    // used. One bad number does not discard the rest of the box.
    EXPECT_FLOAT_EQ(-7.5f, frame.box.GetMinimum()[0]);
    EXPECT_FLOAT_EQ(-70.25f, frame.box.GetMaximum()[1]);
}

TEST_F(ConfigFileTest, MainFrameSettingsWriteTheBoxWithTwoDecimals)
{
    CMainFrameSettings written;
    written.pinchServer = "gloves.local";
    // Reset gives a box other than the default one, with a lower X end of -3.96 instead of -7.5,
    // so falling back to the default would be noticed below.
    written.box.Reset();
    {
        auto config = OpenConfig();
        CConfigSettingsStore store(*config, "Settings");
        written.Save(store);
        config->Flush();
    }
    auto config = OpenConfig();
    // Reads the raw text, because the fixed two decimals, including the trailing zero of -72.50,
    // would be lost in a comparison of numbers.
    EXPECT_EQ("-3.96", config->Read("/Settings/PgXMin", ""));
    EXPECT_EQ("17.26", config->Read("/Settings/PgXMax", ""));
    EXPECT_EQ("-72.50", config->Read("/Settings/PgYMax", ""));
    // This name contains a space, and existing files depend on its exact spelling.
    EXPECT_EQ("gloves.local", config->Read("/Settings/Pinch Server", ""));
    CConfigSettingsStore store(*config, "Settings");
    CMainFrameSettings read;
    read.Load(store);
    EXPECT_FLOAT_EQ(-3.96f, read.box.GetMinimum()[0]);
    EXPECT_EQ("tessorel@localhost", read.fromAddress);
}

TEST(CApplicationSettingsTest, SettersWriteOnlyWhenTheValueChanges)
{
    CMemoryStore store;
    CApplicationSettings settings;
    // The settings write through this pointer in the setters below, so the store must outlive
    // their use. Load reads from the attached store and needs it first.
    settings.AttachStore(&store);
    settings.Load();

    settings.SetUnits(1);
    settings.SetMissingValue("9999");
    settings.SetUseTPSSliding(false);
    settings.SetAllowDuplicates(true);
    settings.SetExportPrimitives(15);
    settings.SetUseCalibratedCoordinates(true);
    settings.SetCoarseWhileMoving(true);
    EXPECT_EQ(0, store.writes) << "values equal to the held ones write nothing";

    settings.SetUnits(2);
    // One changed value writes the full set of 19 again, so the counter grows in steps of 19: 38,
    // 57, 76 and 95 further down.
    EXPECT_EQ(19, store.writes) << "a change writes every application value";
    EXPECT_EQ(2, store.ints.at("Units"));

    settings.ToggleAutoApplyRefine();
    EXPECT_EQ(38, store.writes) << "a menu toggle is written at once";
    EXPECT_TRUE(settings.Get().autoApplyRefine);
    EXPECT_EQ(1, store.ints.at("AutoApplyRefine"));
    settings.ToggleRedRotatingDiscs();
    EXPECT_EQ(57, store.writes);
    // Compares the store with the value now held, so the check does not depend on which state the
    // toggle started from.
    EXPECT_EQ(settings.Get().redRotatingDiscs ? 1 : 0, store.ints.at("RedRotatingDiscs"));

    // The exception among these setters: the bounds are not compared with the held ones, so
    // handing back the same values still costs a full write.
    settings.SetRetroBounds(settings.GetRetroBounds());
    EXPECT_EQ(76, store.writes) << "the bounds are written even when unchanged";

    settings.SetMissingValue("9999 ");
    EXPECT_EQ(95, store.writes) << "texts are compared exactly";
}

TEST(COptionsSettingsTest, UnitsMapToTheirListRows)
{
    struct Case
    {
        int units;
        int row;
    };
    // The list shows the units in an order of its own: 2, 1 and 0 take the rows 0, 1 and 2, while
    // 3 and 4 match their rows. The unknown unit 7 has no row, gives -1 and must fail validation.
    const Case cases[] = {{2, 0}, {1, 1}, {0, 2}, {3, 3}, {4, 4}, {7, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.units);
        COptionsSettings options;
        options.units = c.units;
        EXPECT_EQ(c.row, options.GetUnitChoiceIndex());
        std::string error;
        EXPECT_EQ(c.row >= 0, options.Validate(error));
    }
    COptionsSettings options;
    options.SetUnitChoiceIndex(4);
    EXPECT_EQ(4, options.units) << "Feet stores 4";
    // A row outside the list is ignored, so the 4 set before must remain.
    options.SetUnitChoiceIndex(9);
    EXPECT_EQ(4, options.units);
}

TEST(COptionsSettingsTest, ApplyWithoutChangesWritesNothing)
{
    CMemoryStore store;
    // Put into the map directly, so the write counter still stands at zero when Apply is checked.
    store.ints["Units"] = 0;
    CApplicationSettings settings;
    settings.AttachStore(&store);
    settings.Load();
    // Takes the values over into a separate object, as a dialog would edit them; the application
    // sees no change until Apply.
    COptionsSettings options = COptionsSettings::FromApplication(settings);
    EXPECT_EQ(2, options.GetUnitChoiceIndex()) << "Units 0 selects Meters";
    options.Apply(settings);
    EXPECT_EQ(0, store.writes);

    options.useTpsSliding = true;
    options.Apply(settings);
    // One changed option leads to one full write of 19 values, not to one write per option.
    EXPECT_EQ(19, store.writes);
    EXPECT_EQ(1, store.ints.at("UseTPSSliding"));
    EXPECT_EQ(1, store.ints.at("CoarseWhileMoving"))
        << "large meshes are drawn coarse while moving by default";
}

// The switch for coarse drawing while a view moves is stored and takes effect at once, and a stored "off"
// holds from the start.
TEST(COptionsSettingsTest, CoarseDrawingWhileMovingIsStoredAndSwitchedAtOnce)
{
    CMemoryStore store;
    CApplicationSettings settings;
    settings.AttachStore(&store);
    settings.Load();
    // The switch is shared by the whole program and not held by the settings object, so this fails
    // if an earlier test left it off.
    ASSERT_TRUE(CMeshDetailLevels::IsEnabled());
    COptionsSettings options = COptionsSettings::FromApplication(settings);
    options.coarseWhileMoving = false;
    options.Apply(settings);
    EXPECT_EQ(0, store.ints.at("CoarseWhileMoving"));
    EXPECT_FALSE(CMeshDetailLevels::IsEnabled());

    // Turned on again by hand, so that the "off" seen after the next Load can come from nowhere
    // but the stored value.
    CMeshDetailLevels::SetEnabled(true);
    CApplicationSettings restarted;
    restarted.AttachStore(&store);
    restarted.Load();
    EXPECT_FALSE(CMeshDetailLevels::IsEnabled());
    EXPECT_FALSE(COptionsSettings::FromApplication(restarted).coarseWhileMoving);
    // Also leaves the shared switch on for the tests that follow.
    restarted.SetCoarseWhileMoving(true);
    EXPECT_TRUE(CMeshDetailLevels::IsEnabled());
}

// The export folder of each project survives closing it and the program: kept per project file, the most
// recent first, the oldest forgotten beyond twenty projects.
TEST_F(ConfigFileTest, EachProjectsExportFolderIsKeptInTheFile)
{
    {
        auto config = OpenConfig();
        CConfigSettingsStore store(*config, "Settings");
        CApplicationSettings settings;
        settings.AttachStore(&store);
        settings.Load();
        settings.SetExportFolder("/data/skulls.tess", "/data/out/skulls");
        settings.SetExportFolder("/data/jaws.tess", "/data/out/jaws");
        // Setting a project a second time replaces its folder and moves it to the front, ahead of
        // the jaws project, instead of adding a second entry.
        settings.SetExportFolder("/data/skulls.tess", "/data/out/skulls again");
        // An empty folder takes no place at the front: the skulls project is still first after
        // reading back. Asking for the empty one gives the same empty text as for an unknown
        // project.
        settings.SetExportFolder("/data/empty.tess", "");
        config->Flush();
    }
    auto config = OpenConfig();
    CConfigSettingsStore store(*config, "Settings");
    CApplicationSettings settings;
    settings.AttachStore(&store);
    settings.Load();
    EXPECT_EQ("/data/out/skulls again", settings.GetExportFolder("/data/skulls.tess"));
    EXPECT_EQ("/data/out/jaws", settings.GetExportFolder("/data/jaws.tess"));
    EXPECT_EQ("", settings.GetExportFolder("/data/empty.tess"));
    EXPECT_EQ("/data/skulls.tess", settings.Get().exportFolders.at(0).first) << "the most recent first";

    // Two projects are already kept. The nineteenth new one would make 21, so jaws, the oldest,
    // drops out; the twentieth pushes out skulls. The new twenty fill the list exactly, which is
    // why p0 must still be found.
    for (int i = 0; i < 20; ++i)
        settings.SetExportFolder("/data/p" + std::to_string(i) + ".tess", "/out/" + std::to_string(i));
    EXPECT_EQ(CTessorelSettings::kMaxExportFolders, settings.Get().exportFolders.size());
    EXPECT_EQ("", settings.GetExportFolder("/data/jaws.tess")) << "the oldest is forgotten";
    EXPECT_EQ("/out/0", settings.GetExportFolder("/data/p0.tess"));
}

TEST_F(ConfigFileTest, EachSetterPutsItsValueOnDiskBeforeItReturns)
{
    // Pairs a change made through a setter with a check on settings read back from disk. The
    // change must lead away from the default, since a missing file gives defaults and would
    // satisfy the check. Switches are therefore inverted from a fresh object and not given fixed
    // values.
    struct Case
    {
        const char* name;
        std::function<void(CApplicationSettings&)> set;
        std::function<bool(const CTessorelSettings&)> stored;
    };
    const Case cases[] = {
        {"Units", [](auto& s) { s.SetUnits(3); }, [](const auto& r) { return r.units == 3; }},
        {"MissingValue", [](auto& s) { s.SetMissingValue("-999"); },
         [](const auto& r) { return r.missingValue == "-999"; }},
        {"UseTPSSliding", [](auto& s) { s.SetUseTPSSliding(!CTessorelSettings().useTpsSliding); },
         [](const auto& r) { return r.useTpsSliding != CTessorelSettings().useTpsSliding; }},
        {"AllowDuplicates", [](auto& s) { s.SetAllowDuplicates(!CTessorelSettings().allowDuplicates); },
         [](const auto& r) { return r.allowDuplicates != CTessorelSettings().allowDuplicates; }},
        {"ExportPrimitives", [](auto& s) { s.SetExportPrimitives(5); },
         [](const auto& r) { return r.exportPrimitives == 5; }},
        {"UseCalibratedCoordinates",
         [](auto& s) { s.SetUseCalibratedCoordinates(!CTessorelSettings().useCalibratedCoordinates); },
         [](const auto& r) { return r.useCalibratedCoordinates != CTessorelSettings().useCalibratedCoordinates; }},
        {"CoarseWhileMoving", [](auto& s) { s.SetCoarseWhileMoving(!CTessorelSettings().coarseWhileMoving); },
         [](const auto& r) { return r.coarseWhileMoving != CTessorelSettings().coarseWhileMoving; }},
        {"RetroBounds",
         [](auto& s)
         {
             // Starts from the held bounds and replaces one, as the setter takes the whole set.
             CRetroBounds bounds = s.GetRetroBounds();
             bounds[1] = CRetroBound{-45, 45};
             s.SetRetroBounds(bounds);
         },
         [](const auto& r) { return r.retroBounds[1] == CRetroBound{-45, 45}; }},
        {"ExportFolder", [](auto& s) { s.SetExportFolder("/data/skulls.tess", "/data/out"); },
         [](const auto& r) { return !r.exportFolders.empty() && r.exportFolders[0].second == "/data/out"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, so that its file cannot make this case pass.
        std::filesystem::remove(m_path);
        // The program's configuration stays open, as it does until the program ends (or is killed).
        auto config = OpenConfig();
        CConfigSettingsStore store(*config, "Settings");
        CApplicationSettings settings;
        settings.AttachStore(&store);
        settings.Load();
        c.set(settings);

        // Opened while the first configuration is still alive and without a Flush in the test,
        // unlike the tests above. The value can be found here only if the setter itself brought it
        // to the file.
        auto onDisk = OpenConfig();
        CConfigSettingsStore diskStore(*onDisk, "Settings");
        CTessorelSettings read;
        read.Load(diskStore);
        EXPECT_TRUE(c.stored(read));
        // The case that turns coarse drawing off also changes the program-wide switch; this
        // restores the default for later cases and tests.
        CMeshDetailLevels::SetEnabled(CTessorelSettings().coarseWhileMoving);
    }
}
