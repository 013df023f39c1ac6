/*
 * Builds one densely filled landmark set by hand: points first, then the primitives that refer to
 * them by index, then groups, correspondences and an atlas link on top.
 */
#include "LandmarkTestSupport.h"

namespace LandmarkTest
{

CLandmarkData FullSet()
{
    // Creates points 0 to 11, so the highest index used below, 11 in the base plane, is the last
    // one that exists.
    CLandmarkData set = SetWithPoints(12);
    set.SetModelName("skull.ply");
    set.AddSinglePoint(0);
    set.AddSinglePoint(1);
    set.SetSinglePointName(1, "nasion");
    set.AddCurve(2, 3, 4);
    set.SetCurveSemiLandmarkCount(0, 17);
    set.AddPatch({0, 1, 2, 3, 4, 5, 6, 7, 8});
    set.SetPatchDensity(0, 7, 9);
    set.AddEmptyFlexiblePatch();
    set.AddDimension(9, 10);
    set.SetDimensionMeasurement(0, 4.5f, CDimension::kUnitsInches);
    set.AddCurve(5, 6, 7);
    set.DeleteCurve(1); // leaves an empty slot behind
    set.SetBasePlanePoint(0, 8);
    set.SetBasePlanePoint(1, 9);
    set.SetBasePlanePoint(2, 10);
    set.SetBasePlanePoint(3, 11);
    const int group = set.AddGroup();
    // Labels count from one and slots from zero: "s1" is the single point in slot 0, "c1" the
    // curve in slot 0.
    set.AssignGroup({"s1", "c1"}, group);
    set.SelectCorrespondence("other.stl");
    COneWayCurveCorrespondence* c = set.GetActiveCorrespondence();
    c->SetSinglePointPair(0, 3);
    c->SetCurvePair(0, 2, true);
    c->SetPatchPair(0, 1, true, 3);
    c->SetFlexiblePatchPair(0, 4);
    set.SelectCorrespondence("third.ply");
    // Fetched anew because c was taken while "other.stl" was the active correspondence.
    set.GetActiveCorrespondence()->SetFlexiblePatchPair(0, 1);
    CLandmarkData atlas = SetWithPoints(3);
    atlas.AddSinglePoint(2);
    set.GetAtlasLink().SetAtlas(atlas, 0.25f);
    set.GetAtlasLink().GetPlacedPairs().push_back({0, 1});
    set.GetAtlasLink().GetFloatingPairs().push_back({2, 10});
    return set;
}

} // namespace LandmarkTest
