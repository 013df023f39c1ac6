/*
 * Passes each call a version-2 plug-in makes on to the inner host object, converting its arguments
 * first. Texts and records become optionals held in the forwarding method's locals, and the inner
 * call gets pointers into them, so a converted copy lives just until that method returns. A null
 * argument stays null all the way through, and the inner host's answers go back unchanged.
 */
#include "pluginhost/TempApp.h"

#include "pluginhost/PluginRecordConversion.h"

#include <optional>

namespace
{
// A text as a String; a null text stays null.
std::optional<TessorelPlugin::String> ToString(const std::string* text)
{
    if (text == nullptr)
        return std::nullopt;
    // Built from the bare character pointer, so a text holding a zero character ends there.
    return TessorelPlugin::String(text->c_str());
}

// The caller names the current record type; the version-2 type is deduced from the argument. An
// empty optional stands for a null record.
template <typename Record, typename Version2> std::optional<Record> Convert(const Version2* record)
{
    if (record == nullptr)
        return std::nullopt;
    return PluginRecordConversion::FromVersion2(*record);
}

// The pointer reaches into the optional itself, so the caller must keep that optional alive until
// the inner call has returned.
template <typename T> const T* Pointer(const std::optional<T>& value)
{
    return value ? &*value : nullptr;
}
} // namespace

void* TempApp::GetMainWindow()
{
    return m_inner->GetMainWindow();
}

bool TempApp::SetProgress(std::int32_t step, std::int32_t total)
{
    return m_inner->SetProgress(step, total);
}

bool TempApp::SetStatusText(const std::string* text)
{
    const auto converted = ToString(text);
    return m_inner->SetStatusText(Pointer(converted));
}

void TempApp::ShowMessage(const std::string* text)
{
    const auto converted = ToString(text);
    m_inner->ShowMessage(Pointer(converted));
}

bool TempApp::ShowResult(const TessorelPluginVersion2::MESH* mesh,
                         const TessorelPluginVersion2::LANDMARKPOINTS* points, bool resetView)
{
    // Mesh and points are converted separately, so either may be null while the other is passed
    // on.
    const auto convertedMesh = Convert<TessorelPlugin::MESH>(mesh);
    const auto convertedPoints = Convert<TessorelPlugin::LANDMARKPOINTS>(points);
    return m_inner->ShowResult(Pointer(convertedMesh), Pointer(convertedPoints), resetView);
}

bool TempApp::ImportFileToProject(const std::string* path)
{
    const auto converted = ToString(path);
    return m_inner->ImportFileToProject(Pointer(converted));
}

bool TempApp::AddResultToProject(const TessorelPluginVersion2::MESH* mesh,
                                 const TessorelPluginVersion2::LANDMARKPOINTS* points,
                                 const std::string* name)
{
    const auto convertedMesh = Convert<TessorelPlugin::MESH>(mesh);
    const auto convertedPoints = Convert<TessorelPlugin::LANDMARKPOINTS>(points);
    const auto convertedName = ToString(name);
    return m_inner->AddResultToProject(Pointer(convertedMesh), Pointer(convertedPoints),
                                       Pointer(convertedName));
}

bool TempApp::StoreNamedPointSet(std::int32_t itemId, const TessorelPluginVersion2::LANDMARKPOINTS* points)
{
    const auto converted = Convert<TessorelPlugin::LANDMARKPOINTS>(points);
    // The item id needs no conversion: both interfaces use the same number.
    return m_inner->StoreNamedPointSet(itemId, Pointer(converted));
}
