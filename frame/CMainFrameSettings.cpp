/*
 * Moves the main frame's settings between memory and a store of named texts. Load and Save use the
 * same keys, so a key renamed in one must be renamed in the other. Numbers are parsed strictly: a
 * text counts only when it is a number from its first to its last character.
 */
#include "frame/CMainFrameSettings.h"

#include "views/CSettingsStoreInterface.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace
{

const std::array<const char*, 3> kMinNames = {"PgXMin", "PgYMin", "PgZMin"};
const std::array<const char*, 3> kMaxNames = {"PgXMax", "PgYMax", "PgZMax"};

float ReadFloat(const CSettingsStoreInterface& store, const char* name, float defaultValue)
{
    const std::string text = store.ReadString(name, std::string());
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    // A missing key reads as empty text and gives the default. So does "1.5 mm": parsing stops
    // after 1.5, so last is not end.
    if (text.empty() || error != std::errc() || last != end)
        return defaultValue;
    return value;
}

std::string FormatFloat(float value)
{
    // The longest finite value, FLT_MAX with a minus sign, takes 43 characters, so 64 bytes hold
    // it.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.2f", static_cast<double>(value));
    return buffer;
}

} // namespace

void CMainFrameSettings::Load(const CSettingsStoreInterface& store)
{
    // The defaults come from a fresh object, not from the current members, so loading again resets
    // values whose keys are gone.
    const CMainFrameSettings defaults;
    smtpServer = store.ReadString("SMTP Server", defaults.smtpServer);
    fromName = store.ReadString("From Name", defaults.fromName);
    fromAddress = store.ReadString("From Address", defaults.fromAddress);
    pinchServer = store.ReadString("Pinch Server", defaults.pinchServer);
    pinchPort = store.ReadString("Pinch Port", defaults.pinchPort);
    CGloveCalibration::CPosition minimum{};
    CGloveCalibration::CPosition maximum{};
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = ReadFloat(store, kMinNames[axis], defaults.box.GetMinimum()[axis]);
        maximum[axis] = ReadFloat(store, kMaxNames[axis], defaults.box.GetMaximum()[axis]);
    }
    box.SetBox(minimum, maximum);
}

void CMainFrameSettings::Save(CSettingsStoreInterface& store) const
{
    store.WriteString("SMTP Server", smtpServer);
    store.WriteString("From Name", fromName);
    store.WriteString("From Address", fromAddress);
    store.WriteString("Pinch Server", pinchServer);
    store.WriteString("Pinch Port", pinchPort);
    for (int axis = 0; axis < 3; ++axis)
        store.WriteString(kMinNames[axis], FormatFloat(box.GetMinimum()[axis]));
    for (int axis = 0; axis < 3; ++axis)
        store.WriteString(kMaxNames[axis], FormatFloat(box.GetMaximum()[axis]));
}

int CMainFrameSettings::GetPortNumber() const
{
    int port = 0;
    const char* end = pinchPort.data() + pinchPort.size();
    auto [last, error] = std::from_chars(pinchPort.data(), end, port);
    // "70000" parses but is out of range and gives 0. A stored "0" gives 0 too, so the result does
    // not tell it from bad text.
    if (pinchPort.empty() || error != std::errc() || last != end || port < 0 || port > 65535)
        return 0;
    return port;
}
