/*
 * Opens a mesh blob, checks that the step exists, then reads and saves its items one after another
 * as PLY files. Each failure goes through one helper that logs the reason and yields -1, so the
 * run ends at the first item that fails.
 */
#include "fields/ExtractBlobMeshFiles.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "blobs/CMeshBlob.h"

#include <cstdio>

namespace
{

int Fail(std::ostream* log, const std::string& text)
{
    if (log)
        *log << text << "\nExiting...\n";
    return -1;
}

} // namespace

int ExtractBlobMeshes(int step, const std::string& path, const std::string& folder, std::ostream* log)
{
    auto blob = CBlobBase::OpenBlob(path);
    if (!blob)
        return Fail(log, "Failed to open: " + path);
    // A view of the same object: blob keeps the ownership and must outlive it.
    auto* meshBlob = dynamic_cast<CMeshBlob*>(blob.get());
    if (!meshBlob)
        return Fail(log, "Can only extract items from a BLOB containing meshes.");
    if (step < 0 || step >= blob->GetStepCount())
        return Fail(log, "Step is invalid for this BLOB file.");
    if (log)
        *log << "Extracting meshes from step: " << step << "\n";
    for (int i = 0; i < meshBlob->GetItemCount(); ++i)
    {
        // One mesh at a time: a step of many large meshes never needs them all in memory.
        CMesh mesh(1);
        float weight = 0;
        if (!meshBlob->ReadMesh(step, i, mesh, weight))
            return Fail(log, "Could not read item " + std::to_string(i) + " of step " + std::to_string(step) +
                                 ".");
        char name[64];
        // Step and item keep names distinct when weights are equal: step 0, item 3, weight 0.25
        // gives 00_03(0.25).ply.
        std::snprintf(name, sizeof name, "%02d_%02d(%0.2f).ply", step, i, double(weight));
        if (log)
            *log << "    Saving: " << name << "   weight: " << weight << "\n";
        std::string error;
        // The name is appended as it is, so a non-empty folder must end in a separator.
        if (!CPlyFile().Save(folder + name, mesh, CProgressManager(), error))
            return Fail(log, error);
    }
    if (log)
        *log << "Done.\n\n";
    return 0;
}
