/*
 * One mutex guards the shared generator, so all threads draw from a single sequence and seeding
 * restarts it for everyone.
 */
#include "platform/Random.h"

#include <mutex>

namespace Platform
{
namespace
{
std::mutex g_randomMutex;
CRandom15 g_random;
} // namespace

int Rand15()
{
    std::lock_guard<std::mutex> guard(g_randomMutex);
    return g_random.Next();
}

void SeedRand15(unsigned seed)
{
    std::lock_guard<std::mutex> guard(g_randomMutex);
    g_random.Seed(seed);
}

} // namespace Platform
