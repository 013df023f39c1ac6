#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

class CSettingsStoreInterface;

// One (minimum, maximum) pair of retrodeformation search bounds.
struct CRetroBound
{
    int minimum = 0;
    int maximum = 0;

    bool operator==(const CRetroBound&) const = default;
};

// The five retrodeformation bound pairs, in the order of the variables I, J, K, A, B.
using CRetroBounds = std::array<CRetroBound, 5>;

// The application's analysis and export settings, kept in the "Settings" section of the configuration.
// A default-constructed block holds every default.
struct CTessorelSettings
{
    CRetroBounds retroBounds = DefaultRetroBounds();
    bool autoApplyRefine = false; // "AutoApplyRefine": moving a primitive adjusts unmoved auto-applied points
    bool redRotatingDiscs = false;        // "RedRotatingDiscs": discs around unmoved auto-applied points
    bool useTpsSliding = false;           // "UseTPSSliding": slide semi-landmarks with the thin-plate spline
    bool allowDuplicates = true;          // "AllowDuplicates": export dialog's "Allow duplicates"
    bool useCalibratedCoordinates = true; // "UseCalibratedCoordinates": export in calibrated units
    int units = 1;                        // "Units": 0 metres, 1 centimetres, 2 millimetres, 3 inches, 4 feet
    std::string missingValue = "9999";    // "MissingValue": text written for a missing point
    int exportPrimitives = 15; // "ExportPrimitives": 1 single points, 2 curves, 4 patches, 8 flexible patches
    bool coarseWhileMoving = true; // "CoarseWhileMoving": large meshes drawn simplified while a view moves
    // "ExportProject%d" and "ExportFolder%d" from 1: the folder each project file last exported into, the
    // most recent first, at most kMaxExportFolders.
    std::vector<std::pair<std::string, std::string>> exportFolders;
    static constexpr std::size_t kMaxExportFolders = 20;

    bool operator==(const CTessorelSettings&) const = default;

    // The letters of the retrodeformation variables, in the order of CRetroBounds.
    static constexpr std::array<char, 5> kRetroLetters = {'I', 'J', 'K', 'A', 'B'};

    // The default bounds: I 0..180, J -90..90, K 0..0, A 121..121, B 100..100.
    static CRetroBounds DefaultRetroBounds();

    // Reads every value from `store`, in the order bounds (each as minimum then maximum, names "RetroMin%c"
    // and "RetroMax%c"), AutoApplyRefine, RedRotatingDiscs, UseTPSSliding, Units, MissingValue,
    // AllowDuplicates, ExportPrimitives, UseCalibratedCoordinates, CoarseWhileMoving, then the export folders
    // up to the first number without both names. A missing value or one of the wrong type gives the
    // default; a boolean is true for any nonzero integer.
    void Load(const CSettingsStoreInterface& store);

    // Writes every value to `store` in the same order; booleans as 0 or 1.
    void Save(CSettingsStoreInterface& store) const;
};
