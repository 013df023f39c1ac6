/*
 * Fetches a file's access ACL from its extended attribute, decodes it into entries and formats
 * single entries as text. ReadAccessAcl gets the raw bytes and hands them to ParseAccessAcl, which
 * checks the layout before it decodes and gives up at the first tag KindOfTag does not know. Both
 * clear the caller's vector first, so a failure leaves no old or partial entries behind.
 */
#include "platform/AccessAcl.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace
{

constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;

// Puts the lowest byte first whatever the machine's byte order: 0x04 0x01 gives 0x0104. The caller
// ensures that width is at most 4 and that at + width stays within bytes, as span indexing is not
// required to check.
std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Leaves kind unchanged when it answers false.
bool KindOfTag(std::uint32_t tag, Platform::SAclEntry::Kind& kind)
{
    using Kind = Platform::SAclEntry::Kind;
    switch (tag)
    {
    case 0x01:
        kind = Kind::Owner;
        return true;
    case 0x02:
        kind = Kind::User;
        return true;
    case 0x04:
        kind = Kind::OwningGroup;
        return true;
    case 0x08:
        kind = Kind::Group;
        return true;
    case 0x10:
        kind = Kind::Mask;
        return true;
    case 0x20:
        kind = Kind::Other;
        return true;
    default:
        return false;
    }
}

} // namespace

namespace Platform
{

bool ParseAccessAcl(std::span<const std::uint8_t> bytes, std::vector<SAclEntry>& entries)
{
    entries.clear();
    // The size test comes first because the unsigned subtraction would wrap below 4 bytes. 28
    // bytes hold the header and three entries; 30 leave a remainder of 2 and fail. A bare header
    // is valid and yields no entries.
    if (bytes.size() < kHeaderSize || (bytes.size() - kHeaderSize) % kEntrySize != 0 ||
        ReadLittleEndian(bytes, 0, 4) != kAclVersion)
        return false;
    for (std::size_t at = kHeaderSize; at < bytes.size(); at += kEntrySize)
    {
        SAclEntry entry;
        if (!KindOfTag(ReadLittleEndian(bytes, at, 2), entry.kind))
        {
            entries.clear();
            return false;
        }
        entry.permissions = ReadLittleEndian(bytes, at + 2, 2) & 7u;
        entry.id = ReadLittleEndian(bytes, at + 4, 4);
        entries.push_back(entry);
    }
    return true;
}

bool ReadAccessAcl(const std::string& path, std::vector<SAclEntry>& entries, std::string& error)
{
    entries.clear();
    static const char kName[] = "system.posix_acl_access";
    std::vector<std::uint8_t> bytes;
    // The ACL may grow between asking its size and reading it: asked again then.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        // A size of 0 asks only how many bytes the attribute has.
        const ssize_t size = ::getxattr(path.c_str(), kName, nullptr, 0);
        if (size < 0)
        {
            if (errno == ENODATA || errno == ENOTSUP)
                return true;
            error = path + ": its access ACL cannot be read (" + std::strerror(errno) + ")";
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(path.c_str(), kName, bytes.data(), bytes.size());
        if (read >= 0)
        {
            // The attribute may also have shrunk since; without the cut, leftover zero bytes would
            // be parsed as entries.
            bytes.resize(static_cast<std::size_t>(read));
            if (ParseAccessAcl(bytes, entries))
                return true;
            error = path + ": its access ACL is in a form this program does not know";
            return false;
        }
        if (errno == ENODATA || errno == ENOTSUP)
            return true;
        // ERANGE means the value outgrew the buffer, so the loop asks for the size again. Other
        // errors would not be cured by repeating.
        if (errno != ERANGE)
            break;
    }
    error = path + ": its access ACL cannot be read (" + std::strerror(errno) + ")";
    return false;
}

std::string DescribeAclEntry(const SAclEntry& entry, const std::string& name)
{
    using Kind = SAclEntry::Kind;
    const bool named = entry.kind == Kind::User || entry.kind == Kind::Group;
    const char* tag = entry.kind == Kind::Owner || entry.kind == Kind::User          ? "user"
                      : entry.kind == Kind::OwningGroup || entry.kind == Kind::Group ? "group"
                      : entry.kind == Kind::Mask                                     ? "mask"
                                                                                     : "other";
    // Unnamed kinds leave this part empty, which gives the double colon of "mask::r-x". A named
    // user 1000 without a name gives "user:1000:".
    const std::string who = named ? (name.empty() ? std::to_string(entry.id) : name) : std::string();
    // Each set bit replaces one dash: 5 is 4 + 1 and gives "r-x".
    std::string rights = "---";
    if ((entry.permissions & 4u) != 0)
        rights[0] = 'r';
    if ((entry.permissions & 2u) != 0)
        rights[1] = 'w';
    if ((entry.permissions & 1u) != 0)
        rights[2] = 'x';
    return std::string(tag) + ":" + who + ":" + rights;
}

} // namespace Platform
