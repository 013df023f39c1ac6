/*
 * Carries the option values from the application's settings to the dialog and back, and translates
 * between units codes and list rows. Codes and rows differ, so neither may be used for the other:
 * code 2 is row 0, and code 0 is row 2.
 */
#include "frame/COptionsSettings.h"

#include "views/CApplicationSettings.h"

COptionsSettings COptionsSettings::FromApplication(const CApplicationSettings& settings)
{
    COptionsSettings options;
    options.units = settings.Get().units;
    options.missingValue = settings.Get().missingValue;
    options.useTpsSliding = settings.Get().useTpsSliding;
    options.coarseWhileMoving = settings.Get().coarseWhileMoving;
    return options;
}

int COptionsSettings::GetUnitChoiceIndex() const
{
    for (std::size_t i = 0; i < kUnitChoices.size(); ++i)
    {
        if (kUnitChoices[i].units == units)
            return static_cast<int>(i);
    }
    return -1;
}

void COptionsSettings::SetUnitChoiceIndex(int index)
{
    // A list without a selection reports -1, which must not be used as an index.
    if (index >= 0 && index < static_cast<int>(kUnitChoices.size()))
        units = kUnitChoices[static_cast<std::size_t>(index)].units;
}

bool COptionsSettings::Validate(std::string& error) const
{
    // Fails only for a units code outside the table; the missing-data text is not checked.
    if (GetUnitChoiceIndex() < 0)
    {
        error = "Choose the units of measurement.";
        return false;
    }
    return true;
}

void COptionsSettings::Apply(CApplicationSettings& settings) const
{
    settings.SetMissingValue(missingValue);
    settings.SetUnits(units);
    settings.SetUseTPSSliding(useTpsSliding);
    settings.SetCoarseWhileMoving(coarseWhileMoving);
}
