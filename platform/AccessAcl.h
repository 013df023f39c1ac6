#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform
{

// One entry of a file's access ACL (POSIX.1e, as Linux keeps it).
struct SAclEntry
{
    enum class Kind
    {
        Owner,       // user::   (the file's owner; the mode's user bits)
        User,        // user:id: (a named user)
        OwningGroup, // group::  (the file's group)
        Group,       // group:id: (a named group)
        Mask,        // mask::   (the most any named entry and the owning group get; the mode's group bits)
        Other        // other::
    };
    Kind kind = Kind::Other;
    std::uint32_t id = 0;          // the user's or group's id for User and Group; else unused
    std::uint32_t permissions = 0; // 4 read, 2 write, 1 execute
};

// Parses the binary form of an access ACL as the extended attribute "system.posix_acl_access" holds it:
// a little-endian 32-bit version 2, then 8-byte entries of a 16-bit tag, 16-bit permissions and 32-bit id.
// Out: entries - in the order stored. Returns false, with entries empty, for any other version, a size that
// is not the header plus whole entries, or an unknown tag.
bool ParseAccessAcl(std::span<const std::uint8_t> bytes, std::vector<SAclEntry>& entries);

// Reads the access ACL of path (links followed). A file without an extended ACL, or on a file system that
// keeps none, answers true with entries empty: its mode bits say it all.
// Out: error - why the ACL could not be read, or that it could not be parsed.
bool ReadAccessAcl(const std::string& path, std::vector<SAclEntry>& entries, std::string& error);

// The entry as setfacl writes it: "user:alice:rwx", "group:lab:rw-", "mask::r-x"; name is the user's or
// group's name (its id when empty).
std::string DescribeAclEntry(const SAclEntry& entry, const std::string& name);

} // namespace Platform
