/*
 * Saves record sets through the virtual WriteItem, so one helper serves plain and spanning blobs.
 */
#include "blobs/CCompositionSpanningBlob.h"

CCompositionSpanningBlob::~CCompositionSpanningBlob()
{
    Close();
}

std::unique_ptr<CBlobBase> CCompositionSpanningBlob::Create() const
{
    return std::make_unique<CCompositionSpanningBlob>(m_kind);
}

bool CCompositionSpanningBlob::WriteRecordSet(CBlobBase& blob, int step, int item,
                                              const CLandmarkRecordSet& recordSet)
{
    // There is no target; the record only borrows recordSet during the call.
    CCompositionBlob::CCompItem record(nullptr, &recordSet);
    return blob.WriteItem(step, item, record);
}
