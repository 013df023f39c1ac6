#include "trees/CTreeEditor.h"

#include "trees/CEvolutionaryTree.h"

#include "project/CMeshInterface.h"
#include "project/CTreeInterface.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/EqualNoCase.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
// Ages read back from a file differ from those typed by float rounding of the branch lengths.
constexpr float kAgeTolerance = 1e-4f;

std::string Age(float time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(time));
    return text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

std::vector<std::string> CTreeEditor::ListModels() const
{
    std::vector<std::string> models;
    if (m_tree.GetStorage() != nullptr)
        m_tree.GetStorage()->ListMeshes(models);
    models.emplace_back(CEvolutionaryTree::kNoModel);
    return models;
}

bool CTreeEditor::HasNode(int id) const
{
    return id >= 0 && m_tree.GetNode(id).id == id;
}

CTreeEditor::CFields CTreeEditor::Describe(int id, const std::vector<std::string>& models) const
{
    CFields fields;
    if (!HasNode(id))
        return fields;
    fields.enabled = true;
    fields.canMoveUp = m_tree.CanMoveChildUp(id);
    fields.canMoveDown = m_tree.CanMoveChildDown(id);
    fields.name = m_tree.GetName(id);
    char text[64];
    std::snprintf(text, sizeof text, "%1.2f", double(m_tree.GetTime(id)));
    fields.time = text;
    const std::string model = m_tree.GetModel(id);
    const int last = static_cast<int>(models.size()) - 1;
    const int listed = FindListedModel(model, models);
    fields.modelIndex = listed >= 0 ? listed : last;
    // A model deleted or renamed in the project is named as the tree holds it, never shown as "none.ply".
    if (fields.modelIndex == last && model != CEvolutionaryTree::kNoModel)
    {
        fields.modelIndex = -1;
        fields.missingModel = model + " (missing)";
    }
    fields.compareIndex = last;
    return fields;
}

int CTreeEditor::FindListedModel(const std::string& model, const std::vector<std::string>& models) const
{
    // Whole names only: "feuille_e" is not "feuille_e_v2". The project finds a model ignoring case, so a
    // name of other case is the model when the storage finds it under the node's name.
    const int last = static_cast<int>(models.size()) - 1;
    for (int i = 0; i < last; ++i)
        if (models[static_cast<std::size_t>(i)] == model)
            return i;
    CMeshBlend::CTreeInterface* storage = m_tree.GetStorage();
    if (model == CEvolutionaryTree::kNoModel || storage == nullptr || storage->GetMesh(model) == nullptr)
        return -1;
    for (int i = 0; i < last; ++i)
        if (EqualNoCase(models[static_cast<std::size_t>(i)], model))
            return i;
    return -1;
}

int CTreeEditor::AddChild(int parent)
{
    const int id = m_tree.AddNode(parent);
    if (id < 0)
        return id;
    // A child of a node younger than two million years would lie in the future: it sits at the present
    // instead, for the user to set its age. No other node's time moves.
    CEvolutionaryTree::CNode& child = m_tree.GetNode(id);
    if (child.time < 0)
    {
        child.depth += child.time;
        child.time = 0;
    }
    // The new node is the last; storing gives it the id it will have when the tree is read again.
    Save();
    // A new edge has no blob, and a leaf that became a parent no longer enters the blends as a leaf.
    DropBlobs();
    return m_tree.GetNodes().back().id;
}

bool CTreeEditor::Delete(int id)
{
    const int before = m_tree.GetNodeCount();
    m_tree.DeleteSubtree(id);
    if (m_tree.GetNodeCount() == before)
        return false;
    Save();
    DropBlobs();
    return true;
}

std::string CTreeEditor::DescribeSubtreeDeletion(int id) const
{
    if (!HasNode(id) || id == 0 || m_tree.GetChildCount(id) == 0)
        return {};
    // The subtree in list order (parents stand before their children).
    std::vector<int> going;
    for (const auto& node : m_tree.GetNodes())
        if (m_tree.IsInSubtree(id, node.id))
            going.push_back(node.id);
    constexpr std::size_t kListed = 20;
    std::string words = "Delete " + Quoted(m_tree.GetName(id)) + " and the " + std::to_string(going.size() - 1) +
                        (going.size() == 2 ? " node" : " nodes") +
                        " under it? These nodes leave the tree (their models stay in the project):";
    for (std::size_t k = 0; k < going.size() && k < kListed; ++k)
    {
        const std::string model = m_tree.GetModel(going[k]);
        words += "\n    " + Quoted(m_tree.GetName(going[k])) +
                 (model == CEvolutionaryTree::kNoModel ? std::string(", no model") : ", model " + Quoted(model));
    }
    if (going.size() > kListed)
        words += "\n    ... and " + std::to_string(going.size() - kListed) + " more.";
    return words + "\nThe tree's edge blobs are dropped: ComputeBlob makes them again.";
}

bool CTreeEditor::MoveUp(int id)
{
    if (!m_tree.CanMoveChildUp(id))
        return false;
    m_tree.MoveChildUp(id);
    Save();
    return true;
}

bool CTreeEditor::MoveDown(int id)
{
    if (!m_tree.CanMoveChildDown(id))
        return false;
    m_tree.MoveChildDown(id);
    Save();
    return true;
}

bool CTreeEditor::Rename(int id, const std::string& name, std::string* refusal)
{
    if (refusal != nullptr)
        refusal->clear();
    if (!HasNode(id) || name == m_tree.GetName(id))
        return false;
    if (!m_tree.SetName(id, name))
    {
        if (refusal != nullptr)
            *refusal = DescribeNameRefusal(name);
        return false;
    }
    Save();
    return true;
}

std::string CTreeEditor::DescribeNameRefusal(const std::string& name) const
{
    std::string why = CEvolutionaryTree::DescribeUnwritableText(name);
    if (why.empty())
        if (const int holder = m_tree.FindNodeByName(name); holder >= 0)
            why = Quoted(m_tree.GetName(holder)) +
                  " has it already (names are told apart regardless of upper and lower case)";
    return "The name " + name + " was not taken: " + why + ".";
}

std::string CTreeEditor::CheckAge(int id, float& time, const std::string& typed) const
{
    const std::string refused = "The age " + typed + " was not taken: ";
    if (time < 0)
        return refused + "ages count millions of years back from the present, which is 0.";
    const std::string name = Quoted(m_tree.GetName(id));
    if (const int parent = m_tree.GetParent(id); parent >= 0 && time > m_tree.GetTime(parent))
    {
        const float limit = m_tree.GetTime(parent);
        const std::string parentName = Quoted(m_tree.GetName(parent));
        if (time > limit + kAgeTolerance)
            return refused + name + " would be older than its parent " + parentName + " (" + Age(limit) +
                   " million years ago). Give it " + Age(limit) + " or less, or make " + parentName +
                   " older first.";
        time = limit;
    }
    int oldest = -1;
    for (int i = 0; i < m_tree.GetChildCount(id); ++i)
    {
        const int child = m_tree.GetChild(id, i);
        if (oldest < 0 || m_tree.GetTime(child) > m_tree.GetTime(oldest))
            oldest = child;
    }
    if (oldest >= 0 && time < m_tree.GetTime(oldest))
    {
        const float limit = m_tree.GetTime(oldest);
        const std::string childName = Quoted(m_tree.GetName(oldest));
        if (time < limit - kAgeTolerance)
            return refused + name + " would be younger than its child " + childName + " (" + Age(limit) +
                   " million years ago). Give it " + Age(limit) + " or more, or make " + childName +
                   " younger first.";
        time = limit;
    }
    return {};
}

bool CTreeEditor::SetTimeText(int id, const std::string& text, std::string* refusal)
{
    if (refusal != nullptr)
        refusal->clear();
    float time = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, time);
    if (!HasNode(id))
        return false;
    if (text.empty() || error != std::errc() || last != end || !std::isfinite(time))
    {
        if (refusal != nullptr)
            *refusal = "The age " + text +
                       " was not taken: it is not a number of millions of years, such as 6 "
                       "or 2.5.";
        return false;
    }
    // An age that would make a branch of negative length is never stored: the file cannot hold it, and
    // the tree would come back with other ages.
    if (std::string why = CheckAge(id, time, text); !why.empty())
    {
        if (refusal != nullptr)
            *refusal = std::move(why);
        return false;
    }
    m_tree.SetTime(id, time);
    Save();
    // The blends are weighted by the branch lengths: blobs made before show old shapes.
    DropBlobs();
    return true;
}

bool CTreeEditor::SetModel(int id, const std::string& model, std::string* refusal)
{
    if (refusal != nullptr)
        refusal->clear();
    if (!HasNode(id) || model == m_tree.GetModel(id))
        return false;
    if (!m_tree.SetModel(id, model))
    {
        if (refusal != nullptr)
            *refusal = "The model " + model +
                       " was not taken: " + CEvolutionaryTree::DescribeUnwritableText(model) + ".";
        return false;
    }
    Save();
    DropBlobs();
    return true;
}

void CTreeEditor::DropBlobs()
{
    // A blob named for an edge would now show another edge's morph, or old shapes.
    CMeshBlend::CTreeInterface* storage = m_tree.GetStorage();
    if (storage == nullptr)
        return;
    m_droppedBlobs = m_droppedBlobs || storage->HasBlob("FullTree.blob");
    storage->ClearBlobs();
}

bool CTreeEditor::Save()
{
    CMeshBlend::CTreeInterface* storage = m_tree.GetStorage();
    if (storage == nullptr)
        return false;
    m_tree.RenumberIds();
    Toolbox::CMemoryFile written;
    if (!m_tree.WriteFile(written))
        return false;
    // A memory file may hold more than was written: store exactly the written bytes.
    Toolbox::CMemoryFile exact;
    exact.Assign(written.GetBuffer(), static_cast<std::size_t>(written.Tell()));
    return storage->WriteStructure(exact);
}
