#pragma once

#include "toolbox/CMesh.h"

#include <functional>
#include <string>

class TransferEngineData;

// Runs one template-to-target deformation of a transfer operation on a freshly constructed
// TransferEngineData: the operation's set-up, then its passes in a fixed order with fixed parameters.
// - operation 10: the initial matching without warp (second-form wrapper), nothing else;
// - operation 9: the descriptor-guided set-up with two spin-image matchings, then sixteen
//   translation-error passes;
// - any other (6): the initial matching with warp (first-form wrapper), then six refinement passes.
// With TESSOREL_DIAGNOSTICS set, intermediate meshes and record sets are written into that folder.
class CDeformationEngine
{
public:
    // Called before each pass with a status text and the share of the pipeline done (0..1);
    // answering false stops the pipeline after the current pass.
    using Progress = std::function<bool(const std::string& status, float done)>;

    // Runs the whole pipeline before it returns. data must be freshly constructed and outlive the call.
    // folder - where operation 9 looks for the template's spin-image file.
    CDeformationEngine(TransferEngineData& data, int operation, const std::string& folder,
                       const Progress& progress = {});

    // True when the pipeline ran to its end; false when a set-up failed (GetError) or it was cancelled.
    bool Succeeded() const { return m_succeeded; }
    bool WasCancelled() const { return m_cancelled; }
    const std::string& GetError() const { return m_error; }
    int GetStepCounter() const { return stepCounter; }

private:
    bool RunInitialMatching(bool plainWrapper, bool warp);
    void RunRefinementPasses();
    bool PrepareBijectiveTransfer();
    void RunTranslationErrorPasses();
    void SaveSIMatchings(int k);
    void SaveTemplateMesh();
    void SaveTemplateMeshPass();
    void SaveSITemplateMesh();
    void SaveTemplateMeshForSide(int k);
    void SaveBothMeshes();
    void SaveComparisonFile(const std::string& prefix);
    void SavePly(const std::string& name, const CMesh& mesh) const;
    void SetPairWeights(float matchOrientation, float matchPosition, float landmarkOrientation,
                        float landmarkPosition);
    // False when the user asked to stop; remembered.
    bool Report(const std::string& status, float done);
    std::string TargetName() const;

    TransferEngineData& data;
    std::string m_folder;
    Progress m_progress;
    CMesh outputMeshA;
    CMesh outputMeshB;
    int stepCounter = 0;
    bool m_succeeded = false;
    bool m_cancelled = false;
    std::string m_error;
};
