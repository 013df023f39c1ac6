#pragma once

// Gives a specimen's stored landmarks what a user adds after placing them: a pairing with the atlas (its
// first landmark paired), a measured dimension between its first two landmarks and, when asked, a curve.
#include "landmarks/CLandmarkData.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <string>

inline void PairAndMeasure(CModelDatabase& database, const std::string& name, bool withCurve)
{
    const int child = database.GetCorrespondenceItem(database.FindItem(name, 0, false), false);
    Toolbox::CMemoryFile stored;
    CLandmarkData data;
    bool newer = false;
    ASSERT_TRUE(database.GetFileData(child, stored)) << name;
    ASSERT_TRUE(data.Read(stored, newer)) << name;
    data.SetModelName(name);
    data.SelectCorrespondence("atlas");
    data.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    data.SetDimensionMeasurement(data.AddDimension(0, 1), 12.5f, 1);
    if (withCurve)
        data.AddCurve(0, 1, 2);
    Toolbox::CMemoryFile changed;
    ASSERT_TRUE(data.Write(changed));
    ASSERT_TRUE(database.SetFileData(child, changed)) << name;
}
