#pragma once

#include "trees/CTreeLoadingInterface.h"

// The tree loader that shows the shape at the cursor exactly: read on a worker from the edge's blob (all
// items of a step combined), blended between the stored steps either side of the cursor, into the next
// ring entry of an accurate mesh loader, together with the cursor's place. A blob that cannot be read
// leaves the shown shape as it was.
class CTreeLoaderAccurate : public CTreeLoadingInterface
{
public:
    ~CTreeLoaderAccurate() override;
    // Issues a load when the edge or the position under the cursor changed; true then and when nothing
    // changed.
    bool LoadMesh(bool alreadyLocked, bool inBackground) override;

private:
    void Load(const CRequest& request, const std::atomic<bool>& stop);
};
