/*
 * Lets landmark record sets travel as blob entries. A record either fills a target or saves a
 * borrowed source, while the base blob handles offsets and locking.
 */
#include "blobs/CCompositionBlob.h"

#include "blobs/CLandmarkRecordSet.h"

CCompositionBlob::CCompItem::CCompItem(CLandmarkRecordSet* target, const CLandmarkRecordSet* source)
    : m_target(target), m_source(source)
{
}

CCompositionBlob::CCompItem::~CCompItem()
{
    // A target passed in by the caller stays the caller's; only one made by Read is deleted.
    if (m_owned)
        delete m_target;
}

std::unique_ptr<CBlobBase::CBlobItem> CCompositionBlob::CCompItem::Create() const
{
    return std::make_unique<CCompItem>();
}

bool CCompositionBlob::CCompItem::Read(Toolbox::CGenericFile& file)
{
    if (!m_target)
    {
        m_target = new CLandmarkRecordSet;
        m_owned = true;
    }
    // The record set has a version word of its own, so the blob's is put back afterwards, on
    // failure too.
    const unsigned version = file.GetVersion();
    const bool ok = m_target->Load(file);
    file.SetVersion(version);
    return ok;
}

bool CCompositionBlob::CCompItem::Write(Toolbox::CGenericFile& file)
{
    if (!m_source)
        return false;
    const unsigned version = file.GetVersion();
    const bool ok = m_source->Save(file);
    file.SetVersion(version);
    return ok;
}

bool CCompositionBlob::CCompItem::Combine(const std::vector<CBlobItem*>&)
{
    // Reading item -1 therefore fails unless the blob has exactly one item per step.
    return false;
}

CCompositionBlob::CCompositionBlob(int kind) : CBlobBase(kind)
{
}

CCompositionBlob::~CCompositionBlob()
{
    Close();
}

std::unique_ptr<CBlobBase> CCompositionBlob::Create() const
{
    return std::make_unique<CCompositionBlob>(m_kind);
}
