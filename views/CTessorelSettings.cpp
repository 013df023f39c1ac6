/*
 * Copies the settings block to and from a store of named values. Load and Save have to agree on
 * names and numbering, since the name is what ties a stored value to its field. Booleans travel as
 * integers, and the export folders as numbered pairs of names.
 */
#include "views/CTessorelSettings.h"

#include "views/CSettingsStoreInterface.h"

namespace
{

// "RetroMin" and 'I' give "RetroMinI".
std::string RetroName(const char* prefix, char letter)
{
    return std::string(prefix) + letter;
}

std::string NumberedName(const char* prefix, std::size_t number)
{
    return prefix + std::to_string(number);
}

} // namespace

CRetroBounds CTessorelSettings::DefaultRetroBounds()
{
    return {CRetroBound{0, 180}, CRetroBound{-90, 90}, CRetroBound{0, 0}, CRetroBound{121, 121},
            CRetroBound{100, 100}};
}

void CTessorelSettings::Load(const CSettingsStoreInterface& store)
{
    // Fallbacks come from a fresh block, not from the current values, so loading over a changed
    // block puts missing entries back to their defaults.
    const CTessorelSettings defaults;
    for (std::size_t i = 0; i < kRetroLetters.size(); ++i)
    {
        retroBounds[i].minimum =
            store.ReadInt(RetroName("RetroMin", kRetroLetters[i]), defaults.retroBounds[i].minimum);
        retroBounds[i].maximum =
            store.ReadInt(RetroName("RetroMax", kRetroLetters[i]), defaults.retroBounds[i].maximum);
    }
    autoApplyRefine = store.ReadInt("AutoApplyRefine", defaults.autoApplyRefine) != 0;
    redRotatingDiscs = store.ReadInt("RedRotatingDiscs", defaults.redRotatingDiscs) != 0;
    useTpsSliding = store.ReadInt("UseTPSSliding", defaults.useTpsSliding) != 0;
    units = store.ReadInt("Units", defaults.units);
    missingValue = store.ReadString("MissingValue", defaults.missingValue);
    allowDuplicates = store.ReadInt("AllowDuplicates", defaults.allowDuplicates) != 0;
    exportPrimitives = store.ReadInt("ExportPrimitives", defaults.exportPrimitives);
    useCalibratedCoordinates =
        store.ReadInt("UseCalibratedCoordinates", defaults.useCalibratedCoordinates) != 0;
    coarseWhileMoving = store.ReadInt("CoarseWhileMoving", defaults.coarseWhileMoving) != 0;
    // Emptied first, so that a second Load does not append to the folders of the first.
    exportFolders.clear();
    for (std::size_t i = 1; i <= kMaxExportFolders; ++i)
    {
        std::string project = store.ReadString(NumberedName("ExportProject", i), {});
        std::string folder = store.ReadString(NumberedName("ExportFolder", i), {});
        // The numbers must run without a gap: with pairs 1, 2 and 4 stored, the list ends after 2.
        if (project.empty() || folder.empty())
            break;
        exportFolders.emplace_back(std::move(project), std::move(folder));
    }
}

void CTessorelSettings::Save(CSettingsStoreInterface& store) const
{
    for (std::size_t i = 0; i < kRetroLetters.size(); ++i)
    {
        store.WriteInt(RetroName("RetroMin", kRetroLetters[i]), retroBounds[i].minimum);
        store.WriteInt(RetroName("RetroMax", kRetroLetters[i]), retroBounds[i].maximum);
    }
    store.WriteInt("AutoApplyRefine", autoApplyRefine ? 1 : 0);
    store.WriteInt("RedRotatingDiscs", redRotatingDiscs ? 1 : 0);
    store.WriteInt("UseTPSSliding", useTpsSliding ? 1 : 0);
    store.WriteInt("Units", units);
    store.WriteString("MissingValue", missingValue);
    store.WriteInt("AllowDuplicates", allowDuplicates ? 1 : 0);
    store.WriteInt("ExportPrimitives", exportPrimitives);
    store.WriteInt("UseCalibratedCoordinates", useCalibratedCoordinates ? 1 : 0);
    store.WriteInt("CoarseWhileMoving", coarseWhileMoving ? 1 : 0);
    // Stored numbers start at 1, so entry 0 goes to "ExportProject1" and "ExportFolder1". Entries
    // beyond kMaxExportFolders are left out, the limit that Load reads up to.
    for (std::size_t i = 0; i < exportFolders.size() && i < kMaxExportFolders; ++i)
    {
        store.WriteString(NumberedName("ExportProject", i + 1), exportFolders[i].first);
        store.WriteString(NumberedName("ExportFolder", i + 1), exportFolders[i].second);
    }
}
