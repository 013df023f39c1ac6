#include "trees/CTreeEditor.h"

#include "trees/CEvolutionaryTree.h"

#include "project/CTreeInterface.h"
#include "toolbox/CMemoryFile.h"

#include <charconv>
#include <cstdio>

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
    fields.modelIndex = last;
    for (int i = 0; i < last; ++i)
        if (models[static_cast<std::size_t>(i)].rfind(model, 0) == 0)
        {
            fields.modelIndex = i;
            break;
        }
    fields.compareIndex = last;
    return fields;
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

bool CTreeEditor::Rename(int id, const std::string& name)
{
    if (!HasNode(id) || name == m_tree.GetName(id) || !m_tree.SetName(id, name))
        return false;
    Save();
    return true;
}

bool CTreeEditor::SetTimeText(int id, const std::string& text)
{
    float time = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, time);
    if (!HasNode(id) || text.empty() || error != std::errc() || last != end)
        return false;
    m_tree.SetTime(id, time);
    Save();
    return true;
}

bool CTreeEditor::SetModel(int id, const std::string& model)
{
    if (!HasNode(id) || model == m_tree.GetModel(id) || !m_tree.SetModel(id, model))
        return false;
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
