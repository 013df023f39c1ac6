#pragma once

#include "views/CGloveCalibration.h"

#include <string>

class CSettingsStoreInterface;

// The main frame's values in the "Settings" section: the mail settings (stored and written back only),
// the glove server's address and the glove calibration box. All are kept as text.
struct CMainFrameSettings
{
    std::string smtpServer = "localhost";                    // "SMTP Server"
    std::string fromName = "Tessorel";                       // "From Name"
    std::string fromAddress = "tessorel@localhost";          // "From Address"
    std::string pinchServer = "localhost";                   // "Pinch Server"
    std::string pinchPort = "26000";                         // "Pinch Port", a decimal TCP port
    CGloveCalibration box = CGloveCalibration::DefaultBox(); // "PgXMin" .. "PgZMax"

    // Reads every value; missing values, and box values that are not numbers, give the defaults.
    void Load(const CSettingsStoreInterface& store);

    // Writes the five strings, then the six box values formatted "%1.2f".
    void Save(CSettingsStoreInterface& store) const;

    // The port as a number; 0 when the text is not a decimal integer from 0 to 65535.
    int GetPortNumber() const;
};
