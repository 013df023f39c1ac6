#pragma once

#include "platform/Guid.h"
#include "pluginhost/CPluginBundleEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The plug-in project bundle: a little-endian int32 entry count, then per entry three strings (relative
// folder, file name, contents), each a uint32 byte length and its bytes.

// Limits a bundle is held to, when written and when read.
inline constexpr std::int32_t kMaxPluginBundleEntries = 4096;
inline constexpr std::size_t kMaxPluginBundleBytes = 64u << 20;

// Project types of UnpackPluginBundle: every file ("CMake project"), or the .h and .cpp sources only.
inline constexpr int kPluginProjectAllFiles = 0;
inline constexpr int kPluginProjectSourcesOnly = 2;

// The bundle's bytes for entries. Returns false with a reason when the limits are exceeded.
bool EncodePluginBundle(const std::vector<CPluginBundleEntry>& entries, std::vector<std::uint8_t>& bytes,
                        std::string& error);

// Parses a whole bundle. Every count and length is checked against the bytes left and the limits above;
// each entry's folder must be "" or "res\". Bytes after the last entry are ignored.
// Returns false with a reason, entries then empty.
bool DecodePluginBundle(const std::vector<std::uint8_t>& bytes, std::vector<CPluginBundleEntry>& entries,
                        std::string& error);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal with fixed widths; the first 8
// bytes read big-endian as the 32-bit and the two 16-bit parts.
std::string GuidToString(const Platform::CGuid& guid);

// The project name with everything but ASCII letters and digits removed.
std::string SafePluginProjectName(const std::string& projectName);

// The renaming pairs for a new project: the typed name, the safe name's file, class and quoted project
// names, the template's four GUIDs to newGuids; for kPluginProjectSourcesOnly also the precompiled
// header include removed and AFX_MANAGE_STATE commented out.
PluginReplacementList MakePluginReplacementList(const std::string& projectName, int projectType,
                                                const std::vector<std::string>& newGuids);

// Packs folder's "*.h", "*.cpp", "*.def", "*.rc", "*.vcproj" and "CMakeLists.txt" files and its
// "res/*.rc2" files into bundlePath (through a temporary file, so a failure keeps an existing bundle).
// Returns false with a reason when no file matched, a file could not be read, the limits are exceeded or
// the bundle could not be written.
bool PackPluginBundle(const std::string& folder, const std::string& bundlePath, std::string& error);

// Writes a new plug-in project from the bundle at bundlePath into projectsFolder/<safe name>/, renaming
// with MakePluginReplacementList and four new GUIDs. The whole bundle is read and every target name
// checked (one plain file-name component after the replacements, no symbolic link in the way) before
// anything is created; each file is written through a temporary file and a rename.
// A file of the project that already exists is never replaced: nothing is written then. When a file
// cannot be written (a full disk), every file and folder made so far is removed again.
// Returns false with a reason when the bundle cannot be read or is damaged, the safe name is empty, a
// name is unsafe, a file of the project exists already (named in the reason) or a file cannot be written.
bool UnpackPluginBundle(const std::string& bundlePath, const std::string& projectsFolder,
                        const std::string& projectName, int projectType, std::string& error);
