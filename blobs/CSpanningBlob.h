#pragma once

#include "blobs/CBlobBase.h"
#include "blobs/SpanningPartPath.h"

#include <filesystem>

// A long sequence spread over part files: the file named by the caller holds a 32-byte header (byte-order
// mark, version 258, kind 4, part kind, S, I, item size estimate, steps per part P), and part i
// ("00.name", "01.name", ...) is an ordinary blob of class T holding steps i*P .. i*P + P - 1. Reads and
// writes by (step, item) go to the part that holds the step. A missing or damaged part is recreated alone
// by OpenOrCreateParts while the others keep their entries.
template <typename T> class CSpanningBlob : public CBlobBase
{
public:
    explicit CSpanningBlob(int kind = kKindSpanning) : CBlobBase(kind), m_partKind(T().GetKind()) {}
    ~CSpanningBlob() override { Close(); }

    std::unique_ptr<CBlobBase> Create() const override { return std::make_unique<CSpanningBlob<T>>(m_kind); }

    // Reads the header and opens every part for reading. False (everything closed) when the header is
    // short or damaged (P must be at least 1 and match the item size), its kind or part kind differs, or
    // a part cannot be opened.
    bool Open(const std::string& path) override;
    // Not supported on a spanning blob: false.
    bool OpenOrCreate(const std::string&, int, int, MissingList* missing) override
    {
        if (missing)
            missing->clear();
        return false;
    }
    // Opens the header and every part for appending, or creates them. A header with other counts is
    // replaced; one of another kind or part kind is left untouched (false). itemSize: the estimated bytes
    // of one item; I * itemSize must lie in [1, 2^31].
    // Out: missing - every (step, item) of the whole sequence not yet stored.
    bool OpenOrCreateParts(const std::string& path, int steps, int items, std::uint32_t itemSize,
                           MissingList* missing);
    // Closes and deletes every part, then the header.
    void Close() override;
    bool IsOpen() const override { return m_file.IsOpen(); }

    bool ReadItem(int step, int item, CBlobItem& record) override
    {
        T* part = PartOf(step);
        return part && part->ReadItem(step % m_perPart, item, record);
    }
    bool WriteItem(int step, int item, CBlobItem& record) override
    {
        T* part = PartOf(step);
        return part && part->WriteItem(step % m_perPart, item, record);
    }
    bool ReadExtraInfo(int step, CExtraInfo& record) override
    {
        T* part = PartOf(step);
        return part && part->ReadExtraInfo(step % m_perPart, record);
    }
    bool WriteExtraInfo(int step, CExtraInfo& record) override
    {
        T* part = PartOf(step);
        return part && part->WriteExtraInfo(step % m_perPart, record);
    }
    // Missing entries are reported by OpenOrCreateParts; this lists nothing.
    void ListMissingEntries(MissingList& missing) override { missing.clear(); }
    bool SaveTable() override { return true; }
    bool WriteTable() override { return true; }
    bool ReadTable() override { return true; }
    void ResizeTable() override {}

    int GetPartKind() const { return m_partKind; }
    int GetStepsPerPart() const { return m_perPart; }
    std::size_t GetPartCount() const { return m_parts.size(); }

private:
    struct CHeader
    {
        int kind = 0;
        int partKind = 0;
        int steps = 0;
        int items = 0;
        std::uint32_t itemSize = 0;
        int perPart = 0;
    };

    bool ReadSpanningHeader(CHeader& header);
    bool CreateHeader(const std::string& path, int steps, int items, std::uint32_t itemSize);
    bool OpenParts(const std::string& path, bool create, MissingList* missing);
    T* PartOf(int step) const
    {
        if (m_perPart <= 0 || step < 0 || step >= m_steps)
            return nullptr;
        const std::size_t index = std::size_t(step / m_perPart);
        return index < m_parts.size() ? m_parts[index].get() : nullptr;
    }

    std::uint32_t m_itemSize = 0;
    int m_perPart = 0;
    int m_partKind;
    std::vector<std::unique_ptr<T>> m_parts;
};

template <typename T> bool CSpanningBlob<T>::ReadSpanningHeader(CHeader& h)
{
    if (!(m_file.ReadByteOrderMark() && m_file.ReadVersion() && m_file.ReadInt(&h.kind) &&
          m_file.ReadInt(&h.partKind) && m_file.ReadInt(&h.steps) && m_file.ReadInt(&h.items) &&
          m_file.ReadUInt(&h.itemSize) && m_file.ReadInt(&h.perPart)))
        return false;
    // P follows from the counts; a stored P that does not is damage (and would divide by zero).
    return h.steps >= 0 && h.items >= 0 && h.perPart >= 1 &&
           h.perPart == SpanningStepsPerPart(h.items, h.itemSize);
}

template <typename T> bool CSpanningBlob<T>::Open(const std::string& path)
{
    Close();
    if (!m_file.Open(path, Toolbox::CGenericFile::kAccessRead))
        return false;
    CHeader h;
    if (!ReadSpanningHeader(h) || h.kind != m_kind || h.partKind != m_partKind)
    {
        Close();
        return false;
    }
    m_steps = h.steps;
    m_items = h.items;
    m_itemSize = h.itemSize;
    m_perPart = h.perPart;
    if (!OpenParts(path, false, nullptr))
    {
        Close();
        return false;
    }
    return true;
}

template <typename T>
bool CSpanningBlob<T>::OpenOrCreateParts(const std::string& path, int steps, int items,
                                         std::uint32_t itemSize, MissingList* missing)
{
    if (missing)
        missing->clear();
    Close();
    if (steps < 0 || SpanningStepsPerPart(items, itemSize) < 1)
        return false;
    std::error_code code;
    if (std::filesystem::exists(path, code))
    {
        if (!m_file.Open(path, Toolbox::CGenericFile::kAccessReadWrite))
            return false;
        CHeader h;
        const bool read = ReadSpanningHeader(h);
        if (read && (h.kind != m_kind || h.partKind != m_partKind))
        {
            Close();
            return false;
        }
        if (read && h.steps == steps && h.items == items)
        {
            m_steps = steps;
            m_items = items;
            m_itemSize = h.itemSize;
            m_perPart = h.perPart;
            return OpenParts(path, true, missing);
        }
        Close();
    }
    return CreateHeader(path, steps, items, itemSize) && OpenParts(path, true, missing);
}

template <typename T>
bool CSpanningBlob<T>::CreateHeader(const std::string& path, int steps, int items, std::uint32_t itemSize)
{
    if (!m_file.Open(path, Toolbox::CGenericFile::kAccessWrite))
        return false;
    m_steps = steps;
    m_items = items;
    m_itemSize = itemSize;
    m_perPart = SpanningStepsPerPart(items, itemSize);
    return m_file.WriteByteOrderMark() && m_file.WriteVersion(kVersion) && m_file.WriteInt(&m_kind) &&
           m_file.WriteInt(&m_partKind) && m_file.WriteInt(&m_steps) && m_file.WriteInt(&m_items) &&
           m_file.WriteUInt(&m_itemSize) && m_file.WriteInt(&m_perPart) && m_file.Flush();
}

template <typename T>
bool CSpanningBlob<T>::OpenParts(const std::string& path, bool create, MissingList* missing)
{
    const int count = (m_steps + m_perPart - 1) / m_perPart;
    for (int i = 0; i < count; ++i)
    {
        auto part = std::make_unique<T>(m_partKind);
        const std::string partPath = SpanningPartPath(path, i);
        const int steps = std::min(m_perPart, m_steps - i * m_perPart);
        if (!create)
        {
            if (!part->Open(partPath) || part->GetStepCount() != steps || part->GetItemCount() != m_items)
                return false;
        }
        else
        {
            MissingList own;
            if (!part->OpenOrCreate(partPath, steps, m_items, &own))
                return false;
            if (missing)
            {
                for (const auto& [s, j] : own)
                    missing->emplace_back(s + i * m_perPart, j);
            }
        }
        m_parts.push_back(std::move(part));
    }
    return true;
}

template <typename T> void CSpanningBlob<T>::Close()
{
    for (auto& part : m_parts)
        part->Close();
    m_parts.clear();
    m_perPart = 0;
    m_itemSize = 0;
    CBlobBase::Close();
}
