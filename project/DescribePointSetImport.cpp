/*
 * Builds the messages shown after a point-set file was imported or stored as a document.
 * DescribePointSetImport collects paragraphs in a fixed order: the notes the set made while being
 * read, the caller's notes, then the one on suspect landmarks. That last paragraph combines what
 * FindSuspectLandmarks reports with the missing-data text the set holds.
 */
#include "project/DescribePointSetImport.h"

#include "project/CSpecimenSet.h"
#include "project/FindSuspectLandmarks.h"

namespace
{
// The paragraph on landmarks kept as written, or empty.
std::string DescribeSuspects(const CSpecimenSet& set)
{
    // The lines decide whether there is a paragraph at all; coincide and codes only add sentences
    // to it.
    const CSuspectLandmarks found = FindSuspectLandmarks(set);
    if (found.lines.empty())
        return {};
    std::string text = "These landmarks were imported as written.";
    if (found.coincide)
        text += " Landmarks at one position stay landmarks of their own.";
    if (!found.codes.empty())
    {
        const std::string& missing = set.GetMissingText();
        // Tells the user where the missing-data text was declared; it is used only when that text
        // is not empty, as otherwise the sentence says that nothing is declared.
        const std::string marker =
            set.IsMissingTextFromSetting() ? "the setting \"Missing value\"" : "the file";
        // Only the codes that occur are named.
        const bool both = found.codes.size() > 1;
        text += " " + (both ? found.codes[0] + " and " + found.codes[1] : found.codes[0]) +
                (both ? " were" : " was") + " read as coordinates, not as missing landmarks: " +
                (missing.empty() ? std::string("the file declares no missing-data value.")
                                 : marker + " marks missing landmarks with \"" + missing + "\".");
        // How to declare it, as a value that is no number is told (only one text can be declared).
        if (const std::string how = set.DescribeMissingDeclaration(found.codes[0]); !how.empty())
            text += " " + how;
    }
    // At most kMaxSpecimenLines lines are written out and the remainder is given as a count, which
    // keeps the message short for a large set.
    for (std::size_t i = 0; i < found.lines.size() && i < kMaxSpecimenLines; ++i)
        text += "\n" + found.lines[i];
    if (found.lines.size() > kMaxSpecimenLines)
        text += "\n... and " + std::to_string(found.lines.size() - kMaxSpecimenLines) + " more specimens.";
    return text;
}
} // namespace

std::string DescribePointSetImport(const std::string& fileName, const CSpecimenSet& set,
                                   const std::vector<std::string>& notes)
{
    // A copy, so appending the other paragraphs leaves the set's own notes as they were.
    std::vector<std::string> paragraphs = set.GetReadNotes();
    paragraphs.insert(paragraphs.end(), notes.begin(), notes.end());
    if (std::string suspects = DescribeSuspects(set); !suspects.empty())
        paragraphs.push_back(std::move(suspects));
    // Without paragraphs the result is empty, not a bare heading, so an import with nothing to
    // note yields no text.
    if (paragraphs.empty())
        return {};
    std::string text = fileName + " was imported. Please note:";
    for (const std::string& paragraph : paragraphs)
        text += "\n\n" + paragraph;
    return text;
}

// The wording is fixed apart from the name and nothing is checked here, so call it only for a file
// that really was stored unread.
std::string DescribeStoredAsDocument(const std::string& fileName)
{
    return fileName +
           " was stored in the project as a document: it was not read as landmarks, so it added no "
           "specimens.\n\nLandmarks are imported from \".pts\" files (one specimen each) and NTSys "
           "\".dta\" and \".nts\" files (many specimens); meshes from \".ply\", \".stl\" and \".obj\" "
           "files. Write the landmarks in one of these formats and import that file.";
}
