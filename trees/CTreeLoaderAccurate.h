#pragma once

#include "trees/CTreeLoadingInterface.h"

// The tree loader that shows the exact blob step under the cursor: all items of the step combined, read
// on a worker into the next ring entry of an accurate mesh loader. A step that cannot be read leaves the
// shown shape as it was.
class CTreeLoaderAccurate : public CTreeLoadingInterface
{
public:
    ~CTreeLoaderAccurate() override;
    // Issues a load when the step or edge under the cursor changed; true then and when nothing changed.
    bool LoadMesh(bool alreadyLocked, bool inBackground) override;

private:
    static void Load(const CRequest& request, const std::atomic<bool>& stop);
};
