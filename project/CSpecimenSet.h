#pragma once

#include "toolbox/CSimplePointSet.h"

#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// Several specimens' point sets, and the NTSys landmark matrix (".dta") that holds them:
//   'title                          only when there is a title
//   '<note naming the program>
//   'Rows: <name> ...              only when the rows have names: one word per point row
//   1 <S>L <3P> 1 <missing> Dim=3  matrix type 1, S labelled rows, 3P columns, missing-data text
//   (an empty line)
//   <label>                        one line per specimen: its name, or "Set %d" from 0 when it has none
//                                  (a blank before a name that begins with an apostrophe or a double
//                                  quote, which would begin a comment)
//   then per specimen an empty line and P lines "  x  y  z" (numbers as "% 1.7e"; a missing point has
//   the missing-data text three times), and a closing empty line.
// Lines end in CR LF. Readers separate words by blanks, tabs and line ends.
class CSpecimenSet
{
public:
    struct CSpecimen
    {
        std::string name;
        CSimplePointSet points;
        // Per point, how far each coordinate may lie from a stored value and still be that value, as the
        // file's digits hold it (ParseNumber); empty when the points were not read from text.
        std::vector<Toolbox::CPoint<float>> within;
    };

    CSpecimenSet();
    ~CSpecimenSet();

    int GetSpecimenCount() const { return static_cast<int>(m_specimens.size()); }
    // Specimen i. Precondition: 0 <= i < GetSpecimenCount().
    const CSpecimen& GetSpecimen(int i) const { return m_specimens.at(static_cast<std::size_t>(i)); }
    // Replaces the specimens by copies of specimens.
    void SetSpecimens(const std::vector<CSpecimen>& specimens) { m_specimens = specimens; }
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }

    // The names of the point rows every specimen shares, as an export names them ("S001" a single point,
    // "C001-002" and "P001-003" samples of curves and patches; IsSampleRowName); empty when the file
    // gives none. Written by WriteNtsys when there is one name per row, read back by ReadNtsys and from a
    // ".pts" file's point names.
    const std::vector<std::string>& GetRowNames() const { return m_rowNames; }
    void SetRowNames(const std::vector<std::string>& names) { m_rowNames = names; }

    // True when there is at most one specimen or all have as many points as the first.
    bool HaveEqualCounts() const;

    // Writes the NTSys matrix at the stream's position ("9999" for an empty missingValue).
    // Returns false, writing nothing, when there is no specimen or the counts differ; false also when a
    // write failed.
    bool WriteNtsys(Toolbox::CGenericFile& stream, const std::string& missingValue) const;
    // Writes the matrix to path as a whole (a temporary file renamed over path). Out: error.
    bool WriteNtsysFile(const std::string& path, const std::string& missingValue, std::string& error) const;

    // Reads an NTSys matrix from the stream's position: the header line (the first comment line before it
    // gives the title, without outer blanks; a comment "Rows:" before it the row names when it holds one
    // word per point), the labels (without outer blanks and tabs) when the row count
    // ends in L, then rows x (columns / dimension) points. Rows without labels are named "<source> 1",
    // "<source> 2", ... by their row number ("1", "2", ... for an empty source), and the title is source
    // when no comment line gives one. A value equal to the declared missing-data text (ignoring case)
    // marks its point missing. Labels and title are UTF-8: when any of them is not, all are read as
    // Windows-1252 (a file saved as "ANSI" on Windows) and GetReadNotes says so.
    // In:  source - the title of the file read (name without folder and extension), or empty.
    // Out: the set - replaced on success, unchanged on failure; error - the line and what was expected.
    // Returns false for a header that does not begin with "1" (error names a UTF-16 file, a comment begun
    // with "#" and values separated by commas as such), a dimension outside 1..3, counts that are not
    // integers or exceed what the data can hold, a value that is not a number, or data that ends early.
    // Values after the declared matrix are not read; GetReadNotes says how many there were.
    bool ReadNtsys(Toolbox::CGenericFile& stream, std::string& error, const std::string& source = {});

    // True when path begins like an NTSys matrix whatever its extension: within its first
    // kNtsysSniffBytes, after empty and comment lines, a line whose words begin with the matrix type 1 and
    // two counts (the rows' or columns' "L" allowed). False for a file that cannot be read.
    static bool LooksLikeNtsys(const std::string& path);
    static constexpr std::size_t kNtsysSniffBytes = 65536;

    // Reads path by its extension: ".pts" (ignoring case) as a named point list (one specimen named after
    // the file title, its point names the row names, no title), anything else as an NTSys matrix. A file
    // title that is not UTF-8 is read as Windows-1252, and GetReadNotes says so where it names specimens.
    // Out: error - names the file. Returns false when the file cannot be opened or read.
    bool ReadFile(const std::string& path, const std::string& missingValue, std::string& error);

    // What the last successful read left out, one sentence each for the user (values after the declared
    // matrix or points); empty when it read everything.
    const std::vector<std::string>& GetReadNotes() const { return m_notes; }
    // The missing-data text that marked points missing in the last successful read; empty when the
    // matrix declared none.
    const std::string& GetMissingText() const { return m_missingText; }
    // True when the missing-data text came from the caller's setting (a ".pts" file declares none).
    bool IsMissingTextFromSetting() const { return m_missingFromSetting; }
    // How the user makes value mark missing landmarks in the file read last, as a sentence: in a matrix,
    // the header line that declares it (the file's own counts, "1 18L 24 1 9999 Dim=3"), in place of the
    // text it declares if any; for a ".pts" file, the setting "Missing value". Empty for a set not read.
    std::string DescribeMissingDeclaration(const std::string& value) const;

private:
    std::string m_title;
    std::vector<CSpecimen> m_specimens;
    std::vector<std::string> m_rowNames;
    std::vector<std::string> m_notes;
    std::string m_missingText;
    bool m_missingFromSetting = false;
    // The header line of the matrix read last with "%s" for the missing-data text; empty otherwise.
    std::string m_declaringHeader;
};
