// Reads arbitrary bytes as a landmark data stream. A successful read must give a valid set that writes
// and reads back the same and survives editing; a failed read must leave the target as it was.

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Gives the set's written form, which the checks compare. The length comes from Tell(), since the
// buffer can be larger than what was written.
std::vector<unsigned char> StreamOf(const CLandmarkData& set)
{
    Toolbox::CMemoryFile file;
    if (!set.Write(file))
        std::abort();
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

void Check(bool condition, const char* what, const std::string& why = std::string())
{
    if (condition)
        return;
    std::fprintf(stderr, "%s %s\n", what, why.c_str());
    std::abort();
}

void CheckValid(const CLandmarkData& set, const char* after)
{
    std::string why;
    // Check binds why by reference, so it sees the text IsValid leaves there whatever order the
    // arguments are evaluated in.
    Check(set.IsValid(&why), after, why);
}

// Builds a set that is not empty, with points (0,1,2), (1,1,2) and (2,1,2), a curve and a group,
// so that a failed read which cleared or altered it shows up in its bytes.
CLandmarkData Target()
{
    CLandmarkData set;
    for (int i = 0; i < 3; ++i)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(float(i), 1, 2);
        set.FindOrAddPoint(point, -1.0f);
    }
    set.AddCurve(0, 1, 2);
    set.AddGroup();
    return set;
}

// Editing operations on whatever the stream held.
void Edit(CLandmarkData& set)
{
    const int n = set.GetNumberOfPoints();
    set.GetBounds();
    set.GetCalibrationFactor();
    set.SyncSelection();
    set.CollectUnsetFlexiblePoints();
    set.FlipBasePlane();
    // Fixed indices are passed here and below without asking for a count, so small sets also try
    // indices they do not have.
    set.RotatePatch(0, true);
    set.FlipCurve(0);
    CheckValid(set, "after orientation");
    // Three distinct indices need n of at least 3: n = 3 gives 2, 0, 1, while n = 2 would name
    // point 1 twice.
    if (n > 2)
    {
        set.MergePoints({n - 1, 0, 1});
        CheckValid(set, "after MergePoints");
    }
    std::vector<std::string> refusals;
    set.SplitPoints({0, 1}, refusals);
    CheckValid(set, "after SplitPoints");
    set.DeletePoint(0);
    CheckValid(set, "after DeletePoint");
    set.DeleteSelected();
    CheckValid(set, "after DeleteSelected");
    set.DeleteFlexiblePatch(0);
    set.DeleteCurve(0);
    set.MoveSinglePoint(1, true);
    CheckValid(set, "after deleting primitives");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile file;
    if (!file.Assign(data, size))
        return 0;
    CLandmarkData set = Target();
    // Taken before Read, which works on set in place.
    const std::vector<unsigned char> before = StreamOf(set);
    bool newer = false;
    if (!set.Read(file, newer))
    {
        Check(StreamOf(set) == before, "a failed read changed the target");
        return 0;
    }
    Check(!newer, "newer set on success");
    CheckValid(set, "after Read");

    const std::vector<unsigned char> written = StreamOf(set);
    CLandmarkData again;
    Toolbox::CMemoryFile copy;
    Check(copy.Assign(written.data(), written.size()), "copy");
    Check(again.Read(copy, newer), "the written stream does not read back");
    // Compares the two writings with each other, not with the input, which may hold the same set
    // in other bytes.
    Check(StreamOf(again) == written, "the stream read back writes differently");

    Edit(set);
    return 0;
}
