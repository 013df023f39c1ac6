/*
 * Keeps the settings in memory and decides when they go to the attached store. A setter changes
 * the held value first and then writes the whole set, in most cases through SetAndSave, which
 * skips the write when nothing changed. A store has to be attached before Load for stored values
 * to be read.
 */
#include "views/CApplicationSettings.h"

#include "toolbox/gl/CMeshDetailLevels.h"
#include "views/CSettingsStoreInterface.h"

void CApplicationSettings::Load()
{
    if (m_store != nullptr)
        m_settings.Load(*m_store);
    // Done without a store as well, so that the meshes follow the held value in that case too.
    CMeshDetailLevels::SetEnabled(m_settings.coarseWhileMoving);
}

void CApplicationSettings::Save() const
{
    if (m_store == nullptr)
        return;
    m_settings.Save(*m_store);
    // On disk at once: a program ended by a signal (a logout, a shutdown) keeps what was set.
    m_store->Flush();
}

template <typename T> void CApplicationSettings::SetAndSave(T& held, const T& value)
{
    if (held == value)
        return;
    held = value;
    Save();
}

void CApplicationSettings::SetRetroBounds(const CRetroBounds& bounds)
{
    m_settings.retroBounds = bounds;
    Save();
}

void CApplicationSettings::SetUnits(int units)
{
    SetAndSave(m_settings.units, units);
}

void CApplicationSettings::SetUseTPSSliding(bool use)
{
    SetAndSave(m_settings.useTpsSliding, use);
}

void CApplicationSettings::SetAllowDuplicates(bool allow)
{
    SetAndSave(m_settings.allowDuplicates, allow);
}

void CApplicationSettings::SetExportPrimitives(int mask)
{
    SetAndSave(m_settings.exportPrimitives, mask);
}

void CApplicationSettings::SetUseCalibratedCoordinates(bool use)
{
    SetAndSave(m_settings.useCalibratedCoordinates, use);
}

void CApplicationSettings::SetMissingValue(const std::string& text)
{
    SetAndSave(m_settings.missingValue, text);
}

void CApplicationSettings::SetCoarseWhileMoving(bool coarse)
{
    SetAndSave(m_settings.coarseWhileMoving, coarse);
    // Applied even when the value is unchanged and SetAndSave wrote nothing, so the meshes cannot
    // drift from the setting.
    CMeshDetailLevels::SetEnabled(coarse);
}

std::string CApplicationSettings::GetExportFolder(const std::string& projectPath) const
{
    for (const auto& [project, folder] : m_settings.exportFolders)
        if (project == projectPath)
            return folder;
    return {};
}

// Edits a copy, so that SetAndSave can compare it with the held list. With A, B held, a new folder
// for B gives B, A and a write; repeating the same call gives an equal list and no write.
void CApplicationSettings::SetExportFolder(const std::string& projectPath, const std::string& folder)
{
    if (projectPath.empty() || folder.empty())
        return;
    auto list = m_settings.exportFolders;
    // Removing the old entry first keeps each project in the list once.
    std::erase_if(list, [&](const auto& entry) { return entry.first == projectPath; });
    list.insert(list.begin(), {projectPath, folder});
    // New entries go in at the front, so the cut at the end drops the project that was set longest
    // ago.
    if (list.size() > CTessorelSettings::kMaxExportFolders)
        list.resize(CTessorelSettings::kMaxExportFolders);
    SetAndSave(m_settings.exportFolders, list);
}

void CApplicationSettings::ToggleAutoApplyRefine()
{
    m_settings.autoApplyRefine = !m_settings.autoApplyRefine;
    Save();
}

void CApplicationSettings::ToggleRedRotatingDiscs()
{
    m_settings.redRotatingDiscs = !m_settings.redRotatingDiscs;
    Save();
}
