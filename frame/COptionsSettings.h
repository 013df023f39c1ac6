#pragma once

#include <array>
#include <string>

class CApplicationSettings;

// What the options dialog edits: the units, the missing-data text, semi-landmark sliding with the
// thin-plate spline, and whether large meshes are drawn simplified while a view moves. The units are offered
// in the order Millimeters, Centimeters, Meters, Inches, Feet.
struct COptionsSettings
{
    struct CUnitChoice
    {
        const char* text;
        int units; // the "Units" code: 0 metres, 1 centimetres, 2 millimetres, 3 inches, 4 feet
    };
    static constexpr std::array<CUnitChoice, 5> kUnitChoices = {
        {{"Millimeters", 2}, {"Centimeters", 1}, {"Meters", 0}, {"Inches", 3}, {"Feet", 4}}};

    int units = 1;
    std::string missingValue = "9999";
    bool useTpsSliding = false;
    bool coarseWhileMoving = true;

    // The dialog's starting values: the application's current ones.
    static COptionsSettings FromApplication(const CApplicationSettings& settings);

    // The list row of the current units; -1 when the code is none of the five.
    int GetUnitChoiceIndex() const;

    // Takes the units of list row `index`; an index outside the list changes nothing.
    void SetUnitChoiceIndex(int index);

    // True when the values can be applied; otherwise `error` receives one sentence.
    bool Validate(std::string& error) const;

    // Hands the values to the application's setters (missing value, units, sliding, coarse drawing), each of
    // which writes the settings only when its value changed.
    void Apply(CApplicationSettings& settings) const;
};
