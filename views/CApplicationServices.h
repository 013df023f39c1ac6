#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class CApplicationSettings;
class CHaptics;
class CPluginLibrary;
struct CHandPose;
class wxDocument;
class wxMenu;

// What windows below the application shell ask of the running application: its settings, plug-ins,
// haptic device, document templates and the glove's hand poses. The application object implements it;
// windows reach it through Get(), which is null when the running wxApp is not the program's own (a test's
// plain application), so that every caller keeps a behaviour of its own without the application.
class CApplicationServices
{
public:
    // The running application's services, or null.
    static CApplicationServices* Get();

    virtual CApplicationSettings& GetSettings() = 0;
    virtual const CApplicationSettings& GetSettings() const = 0;
    // The missing-value text of point files, as the settings hold it.
    virtual std::string GetMissingValue() const = 0;

    // The loaded plug-ins, in menu order.
    virtual const std::vector<std::unique_ptr<CPluginLibrary>>& GetPlugins() const = 0;
    // Appends the plug-ins' commands to menu.
    virtual void BuildPluginMenu(wxMenu& menu) const = 0;

    // The haptic device, made on the first call.
    virtual CHaptics& GetHaptics() = 0;

    // Opens a new empty document of the first template whose document name equals name (ignoring case);
    // null when there is none or the document could not be made.
    virtual wxDocument* OpenDocumentOfType(const std::string& name) = 0;

    // Leaves the program while a plug-in operation still has a worker that cannot be stopped: stores every
    // project's own edits and asks about every other changed document as closing would, writes the
    // settings, and ends the process without destroying a document or unloading a plug-in under the
    // worker. False when the user kept a document open (or the process end returned, in a test).
    virtual bool LeaveWithRunningWorkers() = 0;

    // The glove's pose of hand (0 left, 1 right) mapped into the box target (x0, x1, y0, y1, z0, z1);
    // false when no glove reports it.
    virtual bool GetHandPose(int hand, const std::array<float, 6>& target, CHandPose& pose) const = 0;

protected:
    ~CApplicationServices() = default;
};
