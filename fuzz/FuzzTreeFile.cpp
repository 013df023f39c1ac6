// libFuzzer target for ".tree" files: a refused file must leave the tree as it was and say why; a read
// tree must write and read back to the same nodes, children and (within float precision) branch lengths.

#include "trees/CEvolutionaryTree.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (0)

// The cursor after writing marks the length of the text, so the string holds just what was
// written.
std::string Written(const CEvolutionaryTree& tree)
{
    Toolbox::CMemoryFile file;
    FUZZ_CHECK(tree.WriteFile(file));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), std::size_t(file.Tell()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Toolbox::CMemoryFile input;
    if (!input.Assign(data, size))
        return 0;
    CEvolutionaryTree tree;
    // The text of the untouched tree serves as a snapshot; comparing texts later shows whether a
    // refused read changed anything that gets written.
    const std::string before = Written(tree);
    std::string error;
    if (!tree.ReadFile(input, error))
    {
        FUZZ_CHECK(!error.empty() && Written(tree) == before);
        return 0;
    }
    const std::string text = Written(tree);
    Toolbox::CMemoryFile again;
    FUZZ_CHECK(again.Assign(text.data(), text.size()));
    CEvolutionaryTree back;
    FUZZ_CHECK(back.ReadFile(again, error));
    FUZZ_CHECK(back.GetNodeCount() == tree.GetNodeCount());
    // The tolerance grows with the root time, since float error does. A root time of -50 gives
    // scale 50 and allows 0.000501; below 1 the scale stays 1.
    const double scale = std::max(1.0, double(std::fabs(tree.GetRootTime())));
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const auto& a = tree.GetNodes()[std::size_t(i)];
        const auto& b = back.GetNodes()[std::size_t(i)];
        // Nodes are paired by index, which relies on the equal counts checked above and requires
        // the order to survive too.
        FUZZ_CHECK(a.name == b.name && a.model == b.model && a.childNames == b.childNames &&
                   a.childIds == b.childIds && a.parent == b.parent);
        for (std::size_t k = 0; k < a.childIds.size(); ++k)
        {
            const double x = tree.GetBranchLength(a.id, int(k));
            const double y = back.GetBranchLength(b.id, int(k));
            // Lengths that are not finite are skipped. If x is finite but y is NaN, the comparison
            // is false and the check aborts.
            FUZZ_CHECK(!std::isfinite(x) || std::fabs(x - y) <= 1e-5 * scale + 1e-6);
        }
    }
    return 0;
}
