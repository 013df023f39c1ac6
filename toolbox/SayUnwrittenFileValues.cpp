/*
 * Works out which values of an opened mesh file a save would lose and puts that into words.
 * KeptBySave decides what survives, ListSaveLosses compares this with what was opened and gives
 * each loss a reason, and GroupByReason and JoinWhats merge the losses into the question before a
 * save or the report after it. SayOpenedFileValues describes the opening instead and works from
 * the opened file's record directly.
 */
#include "toolbox/SayUnwrittenFileValues.h"

#include "toolbox/CMesh.h"

namespace
{

// These reasons are placed after a colon and followed by a full stop, so they start in lower case
// and end without one. GroupByReason compares their text, so losses with equal wording share one
// sentence.
const char kNotHeld[] = "this file type does not hold them";
const char kVerticesChanged[] = "the mesh has changed since it was opened (its vertices moved or changed in "
                                "number), so they no longer fit it";
const char kTrianglesChanged[] = "the mesh's triangles have changed since it was opened (decimated, cut or "
                                 "added to), so they no longer fit it";
const char kColorsRemoved[] = "the mesh's colours were removed (Remove Mesh Color)";
const char kNeverKept[] = "the mesh does not keep them";
const char kKeptAsBytes[] = "the mesh keeps colours as whole numbers from 0 to 255, and a save writes those";

// "the a", "the a and b", "the a, b and c": the first item keeps its article, the others drop theirs.
std::string JoinWhats(const std::vector<std::string>& whats)
{
    std::string text;
    for (std::size_t i = 0; i < whats.size(); ++i)
    {
        std::string what = whats[i];
        // Only a leading "the " is dropped: "the normals" and "the face colours" become "the
        // normals and face colours". An item without the article is used whole.
        if (i > 0 && what.rfind("the ", 0) == 0)
            what.erase(0, 4);
        text += (i == 0 ? "" : i + 1 == whats.size() ? " and " : ", ") + what;
    }
    return text;
}

// The losses grouped by reason, reasons in the order they first come: (why, whats).
std::vector<std::pair<std::string, std::vector<std::string>>>
GroupByReason(const std::vector<CSaveLoss>& losses)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const CSaveLoss& loss : losses)
    {
        // A linear search keeps the reasons in the order they first appear, where a sorted map
        // would reorder the sentences.
        auto group = groups.begin();
        while (group != groups.end() && group->first != loss.why)
            ++group;
        if (group == groups.end())
            group = groups.insert(groups.end(), {loss.why, {}});
        group->second.push_back(loss.what);
    }
    return groups;
}

} // namespace

// A value counts as kept when three things hold: the opened file had it, the format can take it,
// and the mesh still has it. Vertex colours are refused only for Obj, normals and texture
// coordinates only for Stl, and face colours for everything but Ply. Missing attributes and empty
// arrays both count as no longer held.
COpenedMeshFile KeptBySave(const COpenedMeshFile& opened, const CMesh& mesh, SavedMeshKind kind)
{
    const CVertexFileAttributes* attributes = mesh.GetFileAttributes();
    COpenedMeshFile kept;
    kept.vertexColors = opened.vertexColors && kind != SavedMeshKind::Obj && mesh.IsColored();
    kept.normals =
        opened.normals && kind != SavedMeshKind::Stl && attributes != nullptr && !attributes->normals.empty();
    kept.textureCoordinates = opened.textureCoordinates && kind != SavedMeshKind::Stl &&
                              attributes != nullptr && !attributes->textureCoordinates.empty();
    kept.faceColors = opened.faceColors && kind == SavedMeshKind::Ply && mesh.GetFileFaceColors() != nullptr;
    return kept;
}

std::vector<CSaveLoss> ListSaveLosses(const COpenedMeshFile& opened, const CMesh& mesh, SavedMeshKind kind)
{
    const COpenedMeshFile kept = KeptBySave(opened, mesh, kind);
    std::vector<CSaveLoss> losses;
    // The reason follows from the format: apart from Obj, KeptBySave drops opened vertex colours
    // only when the mesh is no longer coloured.
    if (opened.vertexColors && !kept.vertexColors)
        losses.push_back({"the vertex colours", kind == SavedMeshKind::Obj ? kNotHeld : kColorsRemoved});
    // Shared by normals and texture coordinates, which KeptBySave judges by the same rules; if the
    // format is not to blame, the mesh no longer has them.
    const char* const attributeWhy = kind == SavedMeshKind::Stl ? kNotHeld : kVerticesChanged;
    if (opened.normals && !kept.normals)
        losses.push_back({"the normals", attributeWhy});
    if (opened.textureCoordinates && !kept.textureCoordinates)
        losses.push_back({"the texture coordinates", attributeWhy});
    if (opened.faceColors && !kept.faceColors)
        losses.push_back({"the face colours", kind != SavedMeshKind::Ply ? kNotHeld : kTrianglesChanged});
    else if (opened.floatFaceColors)
        losses.push_back({"the floating-point values of the face colours", kKeptAsBytes});
    for (const std::string& what : opened.unkept)
        losses.push_back({what, kNeverKept});
    return losses;
}

// Gives one line per reason, and an empty text when nothing was lost. Normals and texture
// coordinates lost to Stl make a single line: "... was written without the normals and texture
// coordinates of the file ...".
std::string SayUnwrittenFileValues(const std::vector<CSaveLoss>& losses, const std::string& fileName)
{
    std::string text;
    for (const auto& [why, whats] : GroupByReason(losses))
        text += (text.empty() ? "" : "\n") + fileName + " was written without " + JoinWhats(whats) +
                " of the file the mesh was opened from: " + why + ".";
    return text;
}

std::string SayOpenedFileValues(const COpenedMeshFile& opened, std::size_t faceColorCount,
                                const std::string& fileName)
{
    std::string text;
    if (!opened.unkept.empty())
    {
        // A single entry can itself be plural, so its wording is searched for "properties" to
        // choose between "are" and "is". The first entry is the only one when that test runs.
        const bool several =
            opened.unkept.size() > 1 || opened.unkept[0].find("properties") != std::string::npos;
        text = fileName + ": " + JoinWhats(opened.unkept) + " of the file " + (several ? "are" : "is") +
               " not kept: the mesh keeps positions, vertex colours, normals, texture coordinates, triangles "
               "and face colours, and a Save writes only those.";
    }
    // Independent of the part above: either sentence may appear alone, and the line break is added
    // only when both do.
    if (opened.faceColors)
        text +=
            (text.empty() ? "" : "\n") + fileName + ": the colours of its " + std::to_string(faceColorCount) +
            " triangles are kept, and a Save as PLY writes them again" +
            (opened.floatFaceColors ? " (as whole numbers from 0 to 255, not as the file's floating-point "
                                      "values)"
                                    : "") +
            ", but they are not drawn: the view draws vertex colours only.";
    return text;
}

// Uses the same grouping as SayUnwrittenFileValues, one dash per reason. The question is worded
// even for an empty list, so the caller decides whether to ask; its buttons must match the Yes, No
// and Cancel explained at the end.
std::string AskBeforeLossySave(const std::vector<CSaveLoss>& losses, const std::string& fileName)
{
    std::string text = "Saving over " + fileName + " leaves out what the file now holds:";
    for (const auto& [why, whats] : GroupByReason(losses))
        text += "\n- " + JoinWhats(whats) + ": " + why + ".";
    return text + "\n\nSave over " + fileName +
           " anyway?\n\nYes: save it without them. No: save under "
           "another name instead (Save As), keeping " +
           fileName + " as it is. Cancel: do not save.";
}

std::string SayUnwrittenFileValues(bool openedNormals, bool openedTexture, const CMesh& mesh,
                                   bool formatHoldsThem, const std::string& fileName)
{
    // Ply and Stl merely stand for a format that does or does not hold normals and texture
    // coordinates; for these two values KeptBySave asks only whether the kind is Stl. An Obj save
    // can thus pass formatHoldsThem as true and get the same text.
    COpenedMeshFile opened;
    opened.normals = openedNormals;
    opened.textureCoordinates = openedTexture;
    return SayUnwrittenFileValues(
        ListSaveLosses(opened, mesh, formatHoldsThem ? SavedMeshKind::Ply : SavedMeshKind::Stl), fileName);
}
