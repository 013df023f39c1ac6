// The transfer plug-in's sparse least-squares solves: the anchored smoothing of one front of 2,000 to
// 1,000,000 vertices (5 % anchored) phase by phase, with a dense GSL Cholesky of the same normal equations
// at 2,000 unknowns beside it, and the textured fit and deform at 200,000 vertices; each on the linked BLAS
// and again on the reference BLAS (see BlasComparison.h). The 200,000-unknown anchored solve alone:
// --benchmark_filter=AnchoredTotal/200000. The normal matrix of the same equations, written row by row, both
// ways in one run: by the transpose-times-matrix product (the earlier fit's path) and assembled in place
// from the rows, first with its pattern and then with the pattern kept; the counter entries_differing
// compares the two matrices bit for bit.

#include "bench/BlasComparison.h"
#include "transfer/BlobLandmark.h"
#include "transfer/CholeskyFactor.h"
#include "transfer/NormalAssembler.h"
#include "transfer/SolveAnchoredLeastSquares.h"
#include "transfer/TexturedFitter.h"

#include "toolbox/CMesh.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <cmath>
#include <map>
#include <string>
#include <memory>

namespace
{

// A rippled square grid of about n vertices as a blob, with every 20th vertex anchored one unit up.
struct Front
{
    CMesh mesh;
    BlobLandmark blob;
    std::map<int, int> indexMap;
    std::vector<SmoothingAnchor> anchors;
    // Holds one weight per anchor in its second list, so it can only be filled once the anchors
    // are complete.
    AnchoredSolveWeights weights;

    // Reads front 0 without a check, so the blob must have been initialised first. The order of
    // this list is the one handed to every anchored build and solve here.
    const std::vector<int>& Vertices() const { return blob.GetFronts()[0].vertices; }
};

CMesh MakeGrid(int n)
{
    // The root is cut to a whole number, so the grid is at most n vertices: 2,000 gives side 44
    // and 1,936 vertices, 200,000 gives 447 and 199,809, and 1,000,000 gives exactly 1,000
    // squared.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
    CMesh mesh;
    // These counts must match the loops below: one vertex per grid point and two triangles per
    // cell, so side 44 needs 2 * 43 * 43 = 3,698 triangles.
    mesh.Allocate(side * side, 2 * (side - 1) * (side - 1));
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            mesh.GetVertex(j * side + i) =
                Toolbox::CPoint<float>(static_cast<float>(i), static_cast<float>(j),
                                       3.0f * std::sin(i * 0.05f) * std::cos(j * 0.07f));
    int t = 0;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i)
        {
            const int a = j * side + i;
            // Both triangles share the diagonal from a to a + side + 1 and turn the same way,
            // which keeps the normals on one side of the sheet. With side 44 the first cell gives
            // {0, 1, 45} and {0, 45, 44}.
            const int corners[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
            for (const auto& tri : corners)
            {
                for (int c = 0; c < 3; ++c)
                    mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(tri[c]));
                ++t;
            }
        }
    // The normals depend on positions and corners, so this comes after both loops.
    mesh.ComputeVertexNormals();
    return mesh;
}

// Builds a front on the first request for n and keeps it until the program ends, so benchmarks of
// the same size share one grid. They call it ahead of their timed loops, which keeps the building
// out of the figures.
Front& GetFront(int n)
{
    static std::map<int, std::unique_ptr<Front>> cache;
    // The lookup inserts an empty pointer for a new n; the reference lets the new front be stored
    // in that same slot. The key is the requested size, not the vertex count the grid ends up
    // with.
    auto& slot = cache[n];
    if (slot)
        return *slot;
    slot = std::make_unique<Front>();
    slot->mesh = MakeGrid(n);
    slot->blob.InitialiseFromMeshes(slot->mesh, slot->mesh, slot->indexMap, {1.0f});
    const int count = slot->mesh.GetVertexCount();
    for (int v = 0; v < count; v += 20)
    {
        const Toolbox::CPoint<float>& p = slot->mesh.GetVertex(v);
        slot->anchors.push_back({v, {p.x, p.y, p.z + 1.0}});
    }
    // Sized from the anchors just collected: 1,936 vertices give 97 of them, at 0, 20, up to
    // 1,920.
    slot->weights = {{1.0f}, std::vector<float>(slot->anchors.size(), 1.0f)};
    return *slot;
}

void BM_AnchoredAssembly(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BuildAnchoredSystem(front.weights, front.blob, front.Vertices(), front.anchors));
    // Reports the front's real size, because the benchmark's argument is only the requested one.
    state.counters["unknowns"] = static_cast<double>(front.Vertices().size());
}

void BM_AnchoredNormalMatrix(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    // Built once outside the loop, so only the transpose and the product are timed.
    const auto m = BuildAnchoredSystem(front.weights, front.blob, front.Vertices(), front.anchors);
    for (auto _ : state)
    {
        const auto mt = TransposeSparse(*m);
        benchmark::DoNotOptimize(MultiplySparse(*mt, *m));
    }
}

// The anchored equations as the rows a fit writes.
SparseRows AnchoredRows(Front& front)
{
    // Takes the equations from the real anchored system, so both ways of forming the normal matrix
    // start from identical numbers.
    const auto m = BuildAnchoredSystem(front.weights, front.blob, front.Vertices(), front.anchors);
    const auto t = TransposeSparse(*m); // its columns are the equations
    SparseRows rows;
    for (int r = 0; r < t->columns; ++r)
    {
        // The entries of equation r lie from columnStarts[r] up to, but not including,
        // columnStarts[r + 1]. An equation without entries still reaches EndRow, which keeps the
        // row count right.
        for (int p = t->columnStarts[r]; p < t->columnStarts[r + 1]; ++p)
            rows.Add(t->rowIndices[p], t->values[p]);
        rows.EndRow();
    }
    return rows;
}

// Reads the rows as the columns of the transposed matrix, transposes that back, and multiplies the
// two. All three steps fall inside the time of BM_NormalByProduct.
std::unique_ptr<SparseMatrix> NormalByProduct(const SparseRows& rows, int columns)
{
    const auto at = TransposeFromRows(rows, columns);
    const auto a = TransposeSparse(*at);
    return MultiplySparse(*at, *a);
}

void BM_NormalByProduct(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    const SparseRows rows = AnchoredRows(front);
    const int columns = static_cast<int>(front.Vertices().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(NormalByProduct(rows, columns));
}

// Arg 1: a new assembler for every matrix (pattern and values); arg 2: one kept (values only).
void BM_NormalAssembled(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    const SparseRows rows = AnchoredRows(front);
    const int columns = static_cast<int>(front.Vertices().size());
    const bool kept = state.range(1) == 2;
    NormalAssembler assembler;
    // This untimed first assembly means that with a kept assembler even the first timed pass finds
    // the pattern ready.
    const SparseMatrix* normal = assembler.Assemble(rows, columns);
    for (auto _ : state)
    {
        if (!kept)
            assembler.Release();
        // The pointer is taken anew on each pass because the assembler owns the matrix, and a
        // Release may have ended the earlier one.
        normal = assembler.Assemble(rows, columns);
        benchmark::DoNotOptimize(normal);
    }
    const auto product = NormalByProduct(rows, columns);
    double differing = 0;
    // If the row indices differ, position k no longer means the same entry in both matrices, so
    // every entry of the product counts as differing. Otherwise the values are compared exactly,
    // without a tolerance, and 0 means full agreement.
    if (normal == nullptr || normal->rowIndices != product->rowIndices)
        differing = static_cast<double>(product->GetEntryCount());
    else
        for (std::size_t k = 0; k < product->values.size(); ++k)
            differing += normal->values[k] != product->values[k] ? 1 : 0;
    state.counters["entries_differing"] = differing;
}

std::unique_ptr<SparseMatrix> NormalMatrix(Front& front)
{
    const auto m = BuildAnchoredSystem(front.weights, front.blob, front.Vertices(), front.anchors);
    // The transposed matrix is a temporary that lives until the end of this statement, long enough
    // for the product to read it.
    return MultiplySparse(*TransposeSparse(*m), *m);
}

void BM_AnchoredAnalysis(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    const auto n = NormalMatrix(front);
    double entries = 0;
    for (auto _ : state)
    {
        // A new factor on every pass, so no pass can profit from an earlier analysis.
        CholeskyFactor factor;
        if (!factor.Analyse(*n))
            state.SkipWithError("analysis failed");
        entries = factor.GetFactorEntries();
    }
    state.counters["factorEntries"] = entries;
    state.counters["matrixEntries"] = n->GetEntryCount();
}

void BM_AnchoredFactorisation(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    const auto n = NormalMatrix(front);
    CholeskyFactor factor;
    // The pattern is the same on every pass, so one analysis outside the loop serves all the
    // numeric factorisations.
    factor.Analyse(*n);
    for (auto _ : state)
        if (!factor.Factorise(*n))
            state.SkipWithError("factorisation failed");
}

void BM_AnchoredSolves(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    const auto n = NormalMatrix(front);
    CholeskyFactor factor;
    factor.Factor(*n);
    // Room for three right-hand sides of n->columns values each, solved in one call;
    // BM_AnchoredDenseGsl also solves three.
    std::vector<double> rhs(3 * n->columns, 1.0), solution(3 * n->columns);
    for (auto _ : state)
        benchmark::DoNotOptimize(factor.Solve(rhs.data(), 3, solution.data()));
}

void BM_AnchoredTotal(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    std::vector<double> output;
    for (auto _ : state)
        if (!SolveAnchoredLeastSquares(front.weights, front.blob, front.Vertices(), front.anchors, output))
            state.SkipWithError("solve failed");
    // Saves the output of the last pass, outside the timing. The size in the name, as in
    // AnchoredTotal_200000, keeps the results of different fronts apart.
    BlasComparison::SaveResult("AnchoredTotal_" + std::to_string(state.range(0)), output);
}

// The same normal equations solved densely: copy, Cholesky, three solves.
void BM_AnchoredDenseGsl(benchmark::State& state)
{
    Front& front = GetFront(static_cast<int>(state.range(0)));
    const auto n = NormalMatrix(front);
    const int size = n->columns;
    gsl_matrix* dense = gsl_matrix_alloc(size, size);
    gsl_vector* b = gsl_vector_alloc(size);
    gsl_vector* x = gsl_vector_alloc(size);
    gsl_vector_set_all(b, 1.0);
    for (auto _ : state)
    {
        // The decomposition overwrites the matrix with its factor, so every pass must clear and
        // refill it. Clearing also supplies the zeros that the sparse matrix doesn't store.
        gsl_matrix_set_zero(dense);
        for (int j = 0; j < size; ++j)
            for (int p = n->columnStarts[j]; p < n->columnStarts[j + 1]; ++p)
            {
                // Each entry is written to both mirrored places, which fills the whole symmetric
                // matrix even where only one triangle is stored. Setting rather than adding keeps
                // an entry stored in both from being doubled.
                gsl_matrix_set(dense, n->rowIndices[p], j, n->values[p]);
                gsl_matrix_set(dense, j, n->rowIndices[p], n->values[p]);
            }
        if (gsl_linalg_cholesky_decomp1(dense) != GSL_SUCCESS)
            state.SkipWithError("dense Cholesky failed");
        for (int c = 0; c < 3; ++c)
            gsl_linalg_cholesky_solve(dense, b, x);
    }
    gsl_vector_free(x);
    gsl_vector_free(b);
    gsl_matrix_free(dense);
}

// A fit of every vertex of a 200,000-vertex grid: every 10th an ordinary match one unit up, the
// boundary rows pinned, the rest riding along.
struct FitCase
{
    // Points into the cache of GetFront, which owns the front.
    Front* front;
    // The fitter is given this object's address, so it is declared ahead of the fitter and is
    // destroyed after it.
    TransferParameters parameters;
    std::unique_ptr<TexturedFitter> fitter;
    std::vector<TargetPoint> targets;
    std::vector<TargetOrientation> orientations;
    std::vector<float> weights;
};

FitCase& GetFit()
{
    // A static object stays at one address, which the fitter needs for its pointer to the
    // parameters. A set fitter also marks the case as built.
    static FitCase fit;
    if (fit.fitter)
        return fit;
    fit.front = &GetFront(200000);
    fit.fitter = std::make_unique<TexturedFitter>(&fit.parameters);
    fit.fitter->BuildFromBlob(fit.front->blob, 1.0f);
    const int count = fit.front->mesh.GetVertexCount();
    const int side = static_cast<int>(std::sqrt(static_cast<double>(count)));
    for (int v = 0; v < count; ++v)
    {
        const Toolbox::CPoint<float>& p = fit.front->mesh.GetVertex(v);
        // The boundary test comes first, so it wins over the multiple of ten. With side 447,
        // vertex 440 is pinned (-1), 450 is a match (0) and 451 rides along (1). Only the first
        // and last rows are pinned, not the side columns.
        const int kind = (v < side || v >= count - side) ? -1 : (v % 10 == 0 ? 0 : 1);
        fit.targets.push_back({v, {p.x, p.y, p.z + 1.0f}, kind});
        fit.orientations.push_back({v, Quaternion(), kind});
        // Vertices that ride along get no weight, so this list is shorter than the targets and
        // follows the order of the others: 894 pinned and 19,892 matched vertices make 20,786
        // weights.
        if (kind != 1)
            fit.weights.push_back(1.0f);
    }
    fit.parameters.smoothingScale = 0.75f;
    return fit;
}

void BM_TexturedFit(benchmark::State& state)
{
    FitCase& fit = GetFit();
    for (auto _ : state)
        if (!fit.fitter->Fit(fit.targets, fit.weights, fit.weights))
            state.SkipWithError("fit failed");
}

void BM_TexturedDeformToTargets(benchmark::State& state)
{
    FitCase& fit = GetFit();
    // The deform is timed on its own, so the fit it follows is made once before the loop.
    if (!fit.fitter->Fit(fit.targets, fit.weights, fit.weights))
        state.SkipWithError("fit failed");
    for (auto _ : state)
        fit.fitter->DeformToTargets(fit.targets, fit.orientations);
}

void Fronts(benchmark::internal::Benchmark* b)
{
    for (const int n : {2000, 20000, 200000, 1000000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_AnchoredAssembly)->Apply(Fronts);
BENCHMARK(BM_AnchoredNormalMatrix)->Apply(Fronts);
BENCHMARK(BM_NormalByProduct)->Apply(Fronts);
// Two arguments per run, so Fronts, which adds single ones, can't be used. The product gives eight
// runs, such as 200000/1 and 200000/2.
BENCHMARK(BM_NormalAssembled)
    ->ArgsProduct({{2000, 20000, 200000, 1000000}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchoredAnalysis)->Apply(Fronts);
BENCHMARK(BM_AnchoredFactorisation)->Apply(Fronts);
BENCHMARK(BM_AnchoredSolves)->Apply(Fronts);
BENCHMARK(BM_AnchoredTotal)->Apply(Fronts);
// The dense matrix grows with the square of the unknowns: 1,936 take about 30 MB, while 199,809
// would take about 319 GB.
BENCHMARK(BM_AnchoredDenseGsl)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedDeformToTargets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // GSL's default handler aborts the program on an error. With it off, the dense Cholesky
    // returns its status, and the benchmark can report the failure.
    gsl_set_error_handler_off();
    return BlasComparison::Main(argc, argv, TESSOREL_REFERENCE_BLAS);
}
