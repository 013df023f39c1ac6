#pragma once

#include "views/CTessorelSettings.h"

#include <string>

class CSettingsStoreInterface;

// The application's settings with the rules for writing them: read once at start-up, written at exit,
// and written to disk at once by a setter whose value changed (the retrodeformation bounds always) and by
// the two menu toggles. Without a store nothing is read or written.
class CApplicationSettings
{
public:
    // In: store - borrowed, must outlive this object or be detached with null; null detaches.
    void AttachStore(CSettingsStoreInterface* store) { m_store = store; }

    // Reads every value from the store (defaults for missing or unreadable ones), and switches the meshes'
    // levels of detail as the settings say.
    void Load();

    // Writes every value to the store and flushes the store, so that the values are on disk on return.
    void Save() const;

    const CTessorelSettings& Get() const { return m_settings; }

    // The five default bound pairs and the current ones.
    static CRetroBounds GetDefaultRetroBounds() { return CTessorelSettings::DefaultRetroBounds(); }
    const CRetroBounds& GetRetroBounds() const { return m_settings.retroBounds; }

    // Stores the bounds and writes all settings, changed or not.
    void SetRetroBounds(const CRetroBounds& bounds);

    // Each stores its value and writes all settings only when the value differs from the held one (the
    // text compared exactly).
    void SetUnits(int units);
    void SetUseTPSSliding(bool use);
    void SetAllowDuplicates(bool allow);
    void SetExportPrimitives(int mask);
    void SetUseCalibratedCoordinates(bool use);
    void SetMissingValue(const std::string& text);
    // Also switches the meshes' levels of detail on or off at once (CMeshDetailLevels).
    void SetCoarseWhileMoving(bool coarse);

    const std::string& GetMissingValue() const { return m_settings.missingValue; }

    // The folder the project file at projectPath last exported into; empty when none is known.
    std::string GetExportFolder(const std::string& projectPath) const;
    // Remembers folder for the project file (first in the list, which keeps the kMaxExportFolders most
    // recent projects) and writes all settings when that changed the list. An empty path or folder is not
    // remembered.
    void SetExportFolder(const std::string& projectPath, const std::string& folder);

    // Menu toggles: flip the held value and write all settings, so that the change is on disk at once.
    void ToggleAutoApplyRefine();
    void ToggleRedRotatingDiscs();

private:
    template <typename T> void SetAndSave(T& held, const T& value);

    CTessorelSettings m_settings;
    CSettingsStoreInterface* m_store = nullptr;
};
