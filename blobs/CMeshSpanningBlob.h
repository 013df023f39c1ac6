#pragma once

#include "blobs/CMeshBlob.h"
#include "blobs/CSpanningBlob.h"

// A sequence of weighted meshes spread over mesh-blob part files.
class CMeshSpanningBlob : public CSpanningBlob<CMeshBlob>
{
public:
    using CSpanningBlob<CMeshBlob>::CSpanningBlob;
    ~CMeshSpanningBlob() override { Close(); }

    std::unique_ptr<CBlobBase> Create() const override { return std::make_unique<CMeshSpanningBlob>(m_kind); }
};
