#pragma once

#include "transfer/KdTree.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CMesh;
struct SpinImageFileContents;

// The spin images of the vertices of one mesh: per vertex a rows x columns histogram of its neighbours in
// the vertex's own frame (radial distance alpha along the rows, elevation beta along the columns).
// Images are computed on first use unless they were read from a file.
class SpinImageSet
{
public:
    // Lists every vertex of mesh; no image is computed yet. The mesh (with current vertex normals) must
    // outlive the set. binSize = edgeLength * edgeRatio, images width x width, supportAngle in degrees.
    SpinImageSet(const CMesh& mesh, int width, float edgeLength, float supportAngle, float edgeRatio);

    // A set whose images are the file's, every computed flag set. The file is checked (see
    // ParseSpinImageText): one width x width image per mesh vertex.
    // Out: why - the reason when the file cannot be used. Returns null then.
    static std::unique_ptr<SpinImageSet> FromFile(const CMesh& mesh, int width, float edgeLength,
                                                  float supportAngle, float edgeRatio,
                                                  const std::string& path, std::string& why);

    // The template's images: read from folder + "TemplateMeshSI_" + templateName (one file-name
    // component) + ".txt" when that file exists, else a set whose images are computed on first use.
    // Out: why - "<path>: <reason>" when the file exists but cannot be used. Returns null then.
    static std::unique_ptr<SpinImageSet> ForTemplate(const CMesh& mesh, int width, float edgeLength,
                                                     float supportAngle, float edgeRatio,
                                                     const std::string& folder,
                                                     const std::string& templateName, std::string& why);

    // Marks every listed vertex's image as valid (true) or to be recomputed on first use (false).
    void SetComputedFlags(bool computed);

    // The image of vertex i (rows x columns values, row after row); computed first when its flag is clear.
    const std::vector<float>& GetImage(int i);

    // Computes every image whose flag is clear, on all cores. Afterwards GetImage and Correlate change
    // nothing but the out-of-range count and may be called from several threads at once.
    void ComputeAll();

    // The linear correlation coefficient of vertex v's image with image (rows x columns values), over
    // binCount bins; v's image is computed first when its flag is clear. Values outside [-1.1, 1.1] are
    // returned as they are and counted (GetOutOfRangeCount). An image whose bins are all equal gives NaN.
    float Correlate(int v, const std::vector<float>& image);

    // Correlate(others[k], GetImage(v)) for every k: the same values, counted the same way, several
    // images at a time. Images not yet computed are computed first (on this thread).
    // Out: correlations - replaced, one per entry of others.
    void CorrelateWithImageOf(int v, const std::vector<int>& others, std::vector<float>& correlations);

    int GetCount() const { return static_cast<int>(m_images.size()); }
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    float GetBinSize() const { return m_binSize; }
    int GetOutOfRangeCount() const { return m_outOfRange; }

private:
    void Initialise(int width, float edgeLength, float supportAngle, float edgeRatio);
    // A neighbour's share of an image: its squared distance and index (which order the shares are added
    // in) and the bins it spreads over, with the fractions that place it between them.
    struct Contribution
    {
        float squaredDistance;
        int index;
        int a, b;
        float fq, fr;
    };
    void ComputeImage(int v);
    void ComputeImage(int v, std::vector<KdTree::Found>& found, std::vector<Contribution>& kept);
    void BuildKdTree();
    void StoreSums(int v);
    float Coefficient(float sumPQ, float sumQ, float sumQQ, float sumP, float sumPP);

    const CMesh& m_mesh;
    std::vector<std::vector<float>> m_images; // empty until computed or read
    std::vector<char> m_computed;             // one byte per flag, so threads may set different flags at once
    // Per image the sum of its bins and of their squares, added in bin order (as a correlation adds them).
    struct Sums
    {
        float values = 0;
        float squares = 0;
    };
    std::vector<Sums> m_sums;
    int m_rows = 0;
    int m_columns = 0;
    float m_supportCosine = 0;
    float m_binSize = 0;
    int m_binCount = 0;
    float m_edgeRatio = 0;
    std::unique_ptr<KdTree> m_kdTree; // built on the first computed image
    std::atomic<int> m_outOfRange{0};
    std::vector<KdTree::Found> m_found; // radius query buffers, reused
    std::vector<Contribution> m_kept;
};
