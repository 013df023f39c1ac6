#pragma once

#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// Which primitives of one specimen (side A, the owner) match which primitives of another (side B), per
// primitive kind: single points, curves (with a reversal flag), patches (with a flip flag and a rotation
// in quarter turns) and flexible patches. A and B are indices into the primitive lists of the two
// specimens. The set operations keep every A index at most once per list.
class COneWayCurveCorrespondence
{
public:
    class CPairing
    {
    public:
        int a = -1;
        int b = -1;

        CPairing() = default;
        CPairing(int a_, int b_) : a(a_), b(b_) {}
        virtual ~CPairing() = default;
        CPairing(const CPairing&) = default;
        CPairing& operator=(const CPairing&) = default;

        // Record: A, B (int32 each). False when a transfer failed.
        virtual bool Write(Toolbox::CGenericFile& file) const;
        virtual bool Read(Toolbox::CGenericFile& file);
        static constexpr unsigned kRecordSize = 8;
    };

    class CCurvePairing : public CPairing
    {
    public:
        // The two curves run in opposite directions.
        bool reversed = false;

        CCurvePairing() = default;
        CCurvePairing(int a_, int b_, bool reversed_) : CPairing(a_, b_), reversed(reversed_) {}

        // Record: A, B, reversed (one byte).
        bool Write(Toolbox::CGenericFile& file) const override;
        bool Read(Toolbox::CGenericFile& file) override;
        static constexpr unsigned kRecordSize = 9;
    };

    class CPatchPairing : public CPairing
    {
    public:
        // How the two 3 x 3 grids are oriented against each other, in the terms of OrientPatchGrid: the
        // owner's grid A, mirrored (flip) and then turned (rotation), lies like grid B as stored. The other
        // specimen's record of the same pairing holds its inverse (TurnPatchPairingRound).
        bool flip = false;
        int rotation = 0;

        CPatchPairing() = default;
        CPatchPairing(int a_, int b_, bool flip_, int rotation_)
            : CPairing(a_, b_), flip(flip_), rotation(rotation_)
        {
        }

        // Record: A, B, flip (one byte), rotation (int32).
        bool Write(Toolbox::CGenericFile& file) const override;
        bool Read(Toolbox::CGenericFile& file) override;
        static constexpr unsigned kRecordSize = 13;
    };

    // Both flags false, empty lists and names.
    COneWayCurveCorrespondence() = default;
    // Back to the fresh state.
    void Init() { *this = COneWayCurveCorrespondence(); }

    const std::string& GetNameA() const { return m_nameA; }
    const std::string& GetNameB() const { return m_nameB; }
    // FileTitleKey of each name, kept with the name: an atlas holds a record per specimen, and finding
    // one among thousands compares these instead of making a key of every name on every search.
    const std::string& GetTitleKeyA() const { return m_keyA; }
    const std::string& GetTitleKeyB() const { return m_keyB; }
    // Store the name and set modified.
    void SetNameA(const std::string& name);
    void SetNameB(const std::string& name);

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // When set, the correspondence is written with no pairs.
    bool IsInvalid() const { return m_invalid; }
    void SetInvalid(bool invalid) { m_invalid = invalid; }
    // True when any of the four lists holds a pair.
    bool HasPairs() const;

    int GetNumberOfSinglePointPairs() const { return static_cast<int>(m_singlePointPairs.size()); }
    int GetNumberOfCurvePairs() const { return static_cast<int>(m_curvePairs.size()); }
    int GetNumberOfPatchPairs() const { return static_cast<int>(m_patchPairs.size()); }
    int GetNumberOfFlexiblePatchPairs() const { return static_cast<int>(m_flexiblePatchPairs.size()); }

    // Pair i of a kind. Precondition: 0 <= i < number of pairs of that kind.
    const CPairing& GetSinglePointPair(int i) const { return m_singlePointPairs.at(i); }
    const CCurvePairing& GetCurvePair(int i) const { return m_curvePairs.at(i); }
    const CPatchPairing& GetPatchPair(int i) const { return m_patchPairs.at(i); }
    const CPairing& GetFlexiblePatchPair(int i) const { return m_flexiblePatchPairs.at(i); }

    // Index of the first pair (a, b) of the kind, or -1.
    int FindSinglePointPair(int a, int b) const;
    int FindCurvePair(int a, int b) const;
    int FindPatchPair(int a, int b) const;
    int FindFlexiblePatchPair(int a, int b) const;

    // The first pair whose B is b: its A (and extras). Outputs unchanged and false when there is none.
    bool FindA(int b, int& a) const;
    bool FindCurveA(int b, int& a, bool& reversed) const;
    bool FindPatchA(int b, int& a, bool& flip, int& rotation) const;

    // The first pair whose A is a: its B (and extras). Outputs unchanged and false when there is none.
    bool FindB(int a, int& b) const;
    bool FindCurveB(int a, int& b, bool& reversed) const;
    bool FindPatchB(int a, int& b, bool& flip, int& rotation) const;
    bool FindFlexiblePatchB(int a, int& b) const;

    // Remove pair i, keeping the order of the rest, and set modified. An index out of range does nothing.
    void RemoveSinglePointPair(int i);
    void RemoveCurvePair(int i);
    void RemovePatchPair(int i);
    void RemoveFlexiblePatchPair(int i);

    // Set the pair of A primitive a: overwrite the pair whose A is a, else append; then clear invalid and
    // set modified.
    void SetSinglePointPair(int a, int b);
    void SetCurvePair(int a, int b, bool reversed);
    void SetPatchPair(int a, int b, bool flip, int rotation);
    void SetFlexiblePatchPair(int a, int b);
    // Takes over every pair of other whose A primitive has no pair of its kind here; the pairs held here
    // win. Used to fold a repeated correspondence to the same specimen into the first one.
    void MergeFrom(const COneWayCurveCorrespondence& other);

    // Record: name A, name B; when invalid three zero counts, else the single-point, curve and patch pair
    // counts each followed by its pairs. Flexible-patch pairs travel in a section of their own
    // (WriteFlexiblePatchPairs). False when a transfer failed.
    bool Write(Toolbox::CGenericFile& file) const;
    // Reads the record by the file's version word (single-point pairs from 513 on). Every count is checked
    // against the bytes left before anything is allocated. False when a value could not be read or a
    // count is damaged; the correspondence is then partly read.
    bool Read(Toolbox::CGenericFile& file);

    // Flexible-patch pair section of this correspondence: the count, then each pair (A, B); nothing but a
    // zero count when invalid. False when a transfer failed or (reading) the count is damaged.
    bool WriteFlexiblePatchPairs(Toolbox::CGenericFile& file) const;
    bool ReadFlexiblePatchPairs(Toolbox::CGenericFile& file);

private:
    bool m_invalid = false;
    bool m_modified = false;
    std::vector<CPairing> m_singlePointPairs;
    std::vector<CCurvePairing> m_curvePairs;
    std::vector<CPatchPairing> m_patchPairs;
    std::vector<CPairing> m_flexiblePatchPairs;
    std::string m_nameA;
    std::string m_nameB;
    std::string m_keyA;
    std::string m_keyB;
};
