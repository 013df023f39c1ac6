#pragma once

#include "editor/ui/ProjectWindowFixture.h"
#include "project/CMeshDatabase.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// The program started with a debug plug-in on a project the test fills, opened in the project window
// (m_view): the set-up of the tests that run a plug-in placing landmarks on targets. A test plug-in, given
// by its file name, is copied from the test plug-in folder into the test's folder and loaded there; a
// built plug-in, given by its path, is loaded where it is, with its working folder ("transfer") in the
// test's folder.
class CTransferProjectFixture : public CProjectWindowFixture
{
protected:
    explicit CTransferProjectFixture(std::string plugin) : m_plugin(std::move(plugin)) {}

    void SetUp() override
    {
        CProjectWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_view = Open();
        ASSERT_NE(nullptr, m_view);
    }

    // The project's title; its file in the test's folder is the title in lower case with ".tess".
    virtual std::string ProjectTitle() const = 0;

    // Adds the test's items to the new project, open in database (written to its file afterwards).
    virtual void FillProject(CModelDatabase& database) = 0;

    void MakeProject() override
    {
        namespace fs = std::filesystem;
        if (fs::path(m_plugin).has_parent_path())
        {
            fs::create_directories(m_folder / "transfer");
            SetEnvironment("TESSOREL_TRANSFER_DIR", (m_folder / "transfer").string());
            m_pluginPath = m_plugin;
        }
        else
        {
            fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / m_plugin, m_folder / m_plugin);
            m_pluginPath = (m_folder / m_plugin).string();
        }
        std::string file = ProjectTitle();
        for (char& c : file)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_path = (m_folder / (file + ".tess")).string();
        ASSERT_TRUE(CModelDatabase::CreateNewFile(ProjectTitle(), m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        FillProject(database);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(database.UpdateFile());
    }

    std::vector<std::string> StartArguments() const override { return {"debugplugin", m_pluginPath}; }

    // The landmarks of the named item as database (by default the open project) holds them.
    CLandmarkData StoredLandmarks(const std::string& name, CModelDatabase* database = nullptr)
    {
        CModelDatabase& from = database != nullptr ? *database : *Tree(*m_view).GetDatabase();
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(
            CMeshBlend::CMeshDatabase::Create(from.FindItem(name, 0, false), &from));
        CLandmarkData data;
        bool newer = false;
        EXPECT_TRUE(item != nullptr && item->ReadLandmarks(data, newer)) << name;
        return data;
    }

    CRegistrationView* m_view = nullptr;

private:
    std::string m_plugin;
    std::string m_pluginPath;
};

} // namespace
