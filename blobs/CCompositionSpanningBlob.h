#pragma once

#include "blobs/CCompositionBlob.h"
#include "blobs/CSpanningBlob.h"

class CLandmarkRecordSet;

// A sequence of record sets spread over composition part files.
class CCompositionSpanningBlob : public CSpanningBlob<CCompositionBlob>
{
public:
    using CSpanningBlob<CCompositionBlob>::CSpanningBlob;
    ~CCompositionSpanningBlob() override;

    std::unique_ptr<CBlobBase> Create() const override;

    // Stores recordSet as entry (step, item) of blob, a plain or a spanning composition blob.
    static bool WriteRecordSet(CBlobBase& blob, int step, int item, const CLandmarkRecordSet& recordSet);
    bool WriteRecordSet(int step, int item, const CLandmarkRecordSet& recordSet)
    {
        return WriteRecordSet(*this, step, item, recordSet);
    }
};
