#pragma once

#include <string>

// What the new-project dialog edits: the project file's name and folder. The dialog shows the values
// after Initialize, writes the user's texts back before Validate, and shows them again afterwards (Validate
// adjusts them).
class CNewProjectSettings
{
public:
    // Default file name shown for an empty name.
    static constexpr const char* kDefaultName = "project.tess";

    // An empty name becomes "project.tess", an empty folder the given documents folder.
    void Initialize(const std::string& documentsFolder);

    // The OK step: a name that cannot name a project file (blank, only dots and spaces before the
    // extension, a '/' or '\', a control character, longer than a file name may be) is refused with a
    // message saying why, and nothing changes. Otherwise the name gets ".tess" unless it ends in it
    // (ignoring case), and a folder that is not empty gets a trailing '/' and its folders are created. When
    // a file exists at the resulting path, asks "Overwrite existing file?" (caption "File Exists", Yes and
    // No, question icon) through the platform reporter; a project open in this program or another copy of
    // it is refused instead, with CheckNotOpenProject's words. Returns false (the dialog stays open) when
    // refused or the answer is No.
    bool Validate();

    // Folder followed by name.
    std::string GetPath() const { return folder + name; }
    // The name without its extension: the new project's database name.
    std::string GetDatabaseName() const;

    std::string name;
    std::string folder;
};
