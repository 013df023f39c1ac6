#include "fields/CExtremalBlob.h"

#include <mutex>

std::unique_ptr<CBlobBase::CBlobItem> CExtremalBlob::CExtremalItem::Create() const
{
    return std::make_unique<CExtremalItem>();
}

void CExtremalBlob::CExtremalItem::SetTargets(FloatGrid* a, FloatGrid* b, VectorGrid* c, VectorGrid* d,
                                              ColorGrid* e)
{
    m_readA = a, m_readB = b, m_readC = c, m_readD = d, m_readE = e;
}

void CExtremalBlob::CExtremalItem::SetSources(const FloatGrid* a, const FloatGrid* b, const VectorGrid* c,
                                              const VectorGrid* d, const ColorGrid* e)
{
    m_writeA = a, m_writeB = b, m_writeC = c, m_writeD = d, m_writeE = e;
}

namespace
{
template <typename T, typename U> bool SameLattice(const SparseGridHash<T>& a, const SparseGridHash<U>& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.GetSize(k) != b.GetSize(k) || a.GetLower()[k] != b.GetLower()[k] ||
            a.GetUpper()[k] != b.GetUpper()[k])
            return false;
    return true;
}
} // namespace

// The five grids of one item describe one lattice: a stream whose grids differ in size or corners is
// damaged and fails.
bool CExtremalBlob::CExtremalItem::Read(Toolbox::CGenericFile& file)
{
    if (!m_readA || !m_readB || !m_readC || !m_readD || !m_readE)
        return false;
    return m_readA->Read(file) && m_readB->Read(file) && m_readC->Read(file) && m_readD->Read(file) &&
           m_readE->Read(file) && SameLattice(*m_readA, *m_readB) && SameLattice(*m_readA, *m_readC) &&
           SameLattice(*m_readA, *m_readD) && SameLattice(*m_readA, *m_readE);
}

bool CExtremalBlob::CExtremalItem::Write(Toolbox::CGenericFile& file)
{
    if (!m_writeA || !m_writeB || !m_writeC || !m_writeD || !m_writeE)
        return false;
    return m_writeA->Write(file) && m_writeB->Write(file) && m_writeC->Write(file) && m_writeD->Write(file) &&
           m_writeE->Write(file);
}

CExtremalBlob::CExtremalBlob(int kind) : CBlobBase(kind)
{
}

CExtremalBlob::~CExtremalBlob()
{
    Close();
}

std::unique_ptr<CBlobBase> CExtremalBlob::Create() const
{
    return std::make_unique<CExtremalBlob>(m_kind);
}

bool CExtremalBlob::ReadFields(CBlobBase& blob, int step, FloatGrid& a, FloatGrid& b, VectorGrid& c,
                               VectorGrid& d, ColorGrid& e)
{
    CExtremalItem item;
    item.SetTargets(&a, &b, &c, &d, &e);
    return blob.ReadItem(step, 0, item);
}

bool CExtremalBlob::WriteFields(CBlobBase& blob, int step, const FloatGrid& a, const FloatGrid& b,
                                const VectorGrid& c, const VectorGrid& d, const ColorGrid& e)
{
    CExtremalItem item;
    item.SetSources(&a, &b, &c, &d, &e);
    return blob.WriteItem(step, 0, item);
}

CExtremalSpanningBlob::~CExtremalSpanningBlob()
{
    Close();
}

std::unique_ptr<CBlobBase> CExtremalSpanningBlob::Create() const
{
    return std::make_unique<CExtremalSpanningBlob>(m_kind);
}

void RegisterExtremalBlobTypes()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       CBlobBase::RegisterBlobType(CBlobBase::kKindExtremal, false, CExtremalBlob());
                       CBlobBase::RegisterBlobType(CBlobBase::kKindExtremal, true, CExtremalSpanningBlob());
                   });
}
