#pragma once

#include "blobs/CBlobBase.h"

class CLandmarkRecordSet;

// A blob (kind 5) whose entries are landmark record sets, each stored as one record-set stream; its
// steps carry no extra info.
class CCompositionBlob : public CBlobBase
{
public:
    // One record set: Read fills the target (created and owned when none is given), Write stores the
    // source (borrowed). The blob keeps its own version word across both.
    class CCompItem : public CBlobItem
    {
    public:
        CCompItem() = default;
        CCompItem(CLandmarkRecordSet* target, const CLandmarkRecordSet* source);
        ~CCompItem() override;

        std::unique_ptr<CBlobItem> Create() const override;
        // False, target unchanged, for a short or damaged record set.
        bool Read(Toolbox::CGenericFile& file) override;
        // False without a source.
        bool Write(Toolbox::CGenericFile& file) override;
        // Record sets of a step are not combined: false.
        bool Combine(const std::vector<CBlobItem*>& items) override;

        CLandmarkRecordSet* GetTarget() const { return m_target; }

    private:
        CLandmarkRecordSet* m_target = nullptr;
        const CLandmarkRecordSet* m_source = nullptr;
        bool m_owned = false;
    };

    explicit CCompositionBlob(int kind = kKindComposition);
    ~CCompositionBlob() override;

    std::unique_ptr<CBlobBase> Create() const override;
};
