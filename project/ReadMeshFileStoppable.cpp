#include "project/ReadMeshFileStoppable.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// How often the wait asks whether to go on.
constexpr std::chrono::milliseconds kAskEvery{100};

// The reading's result and its end, shared by the waiting thread and the reading one.
struct CSharedRead
{
    explicit CSharedRead(int meshFlags) : result(std::make_shared<CMeshFileRead>(meshFlags)) {}

    std::shared_ptr<CMeshFileRead> result;
    std::mutex guard;
    std::condition_variable ended;
    bool done = false;
};
} // namespace

std::shared_ptr<CMeshFileRead> ReadMeshFileStoppable(int meshFlags, bool littleEndian,
                                                     std::function<void(CMeshFileRead&)> read,
                                                     const std::function<bool()>& keepGoing)
{
    auto shared = std::make_shared<CSharedRead>(meshFlags);
    shared->result->bytes.SetLittleEndian(littleEndian);
    std::thread reader(
        [shared, read = std::move(read)]()
        {
            try
            {
                read(*shared->result);
            }
            catch (const std::exception& error)
            {
                shared->result->ok = false;
                shared->result->error = std::string("The mesh could not be read: ") + error.what() + ".";
            }
            const std::lock_guard<std::mutex> lock(shared->guard);
            shared->done = true;
            shared->ended.notify_all();
        });
    std::unique_lock<std::mutex> lock(shared->guard);
    while (!shared->ended.wait_for(lock, kAskEvery, [&] { return shared->done; }))
    {
        lock.unlock();
        const bool goOn = !keepGoing || keepGoing();
        lock.lock();
        if (!goOn && !shared->done)
        {
            // The reading finishes alone; what it gives is dropped with the last reference.
            reader.detach();
            return nullptr;
        }
    }
    lock.unlock();
    reader.join();
    return shared->result;
}
